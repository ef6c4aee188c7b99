#pragma once
// The master limiter of the sound card's mix: a makeup gain, then whatever would go past the
// ceiling is turned down just enough, so a chime, a fanfare and the music at once never clip.
//
// It looks ahead: the gain a loud frame needs is reached smoothly over the frames before it
// (the output is that many frames late, about 2 ms), and comes back up over the release time.
// The voices are mixed with headroom (`1 / makeupGain`), so the mix itself never reaches full
// scale before the limiter sees it.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class PeakLimiter {
public:
    /// `ceiling` and `makeupGain` are linear (1 is full scale); times are seconds.
    PeakLimiter(int sampleRate, int channels, float ceiling, float makeupGain,
                float lookaheadSeconds = 0.002f, float releaseSeconds = 0.08f);

    /// Limits interleaved signed 16-bit samples in place (`frames` frames of `channels`).
    void Process(int16_t* samples, size_t frames);
    /// Frames the output lags the input by.
    size_t Latency() const { return window_ - 1; }
    /// The gain applied to the last frame put out (1: untouched beyond the makeup gain).
    float Gain() const { return lastGain_; }

private:
    float ProcessFrame(const float* in, float* out);

    int channels_;
    float ceiling_, makeup_, release_;
    size_t window_;
    size_t pos_ = 0;
    std::vector<float> delay_;     ///< the last `window_` frames in, made up
    std::vector<float> needs_;     ///< the gain each of them needs to stay under the ceiling
    std::vector<float> envs_;      ///< the held, released gain over the same frames
    std::vector<float> in_, out_;  ///< one frame, kept so the sound thread never allocates
    float env_ = 1;
    float lastGain_ = 1;
};

}  // namespace engine
