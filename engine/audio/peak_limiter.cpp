#include "engine/internal/peak_limiter.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace engine {

PeakLimiter::PeakLimiter(int sampleRate, int channels, float ceiling, float makeupGain,
                         float lookaheadSeconds, float releaseSeconds)
    : channels_(std::max(1, channels)),
      ceiling_(ceiling),
      makeup_(makeupGain),
      release_(1.0f - std::exp(-1.0f / std::max(1.0f, releaseSeconds * sampleRate))),
      window_(std::max<size_t>(1, static_cast<size_t>(lookaheadSeconds * sampleRate))),
      delay_(window_ * static_cast<size_t>(channels_), 0.0f),
      needs_(window_, 1.0f),
      envs_(window_, 1.0f),
      in_(static_cast<size_t>(channels_)),
      out_(static_cast<size_t>(channels_)) {}

// A frame's gain is at most the least any frame still in the window needs (held, then let back
// up at the release rate), averaged over the window: the average ramps down across the whole
// look-ahead, and every term of it is already low enough by the time the loud frame comes out.
float PeakLimiter::ProcessFrame(const float* in, float* out) {
    const size_t ch = static_cast<size_t>(channels_);
    float peak = 0;
    for (size_t c = 0; c < ch; ++c) {
        delay_[pos_ * ch + c] = in[c] * makeup_;
        peak = std::max(peak, std::abs(delay_[pos_ * ch + c]));
    }
    needs_[pos_] = peak > ceiling_ ? ceiling_ / peak : 1.0f;
    const float held = *std::min_element(needs_.begin(), needs_.end());
    env_ = held < env_ ? held : env_ + (held - env_) * release_;
    envs_[pos_] = env_;
    const float gain =
        std::accumulate(envs_.begin(), envs_.end(), 0.0f) / static_cast<float>(window_);
    pos_ = (pos_ + 1) % window_;
    // The oldest frame of the window, about to be overwritten, is the one that leaves now.
    for (size_t c = 0; c < ch; ++c) out[c] = delay_[pos_ * ch + c] * gain;
    return gain;
}

void PeakLimiter::Process(int16_t* samples, size_t frames) {
    const size_t ch = static_cast<size_t>(channels_);
    for (size_t f = 0; f < frames; ++f) {
        int16_t* frame = samples + f * ch;
        for (size_t c = 0; c < ch; ++c) in_[c] = static_cast<float>(frame[c]) / 32768.0f;
        lastGain_ = ProcessFrame(in_.data(), out_.data());
        for (size_t c = 0; c < ch; ++c)
            frame[c] =
                static_cast<int16_t>(std::clamp(std::lround(out_[c] * 32768.0f), -32768L, 32767L));
    }
}

}  // namespace engine
