#pragma once
// The sound card through SDL2_mixer: clips from files or synthesised from their tones, one
// mixer channel per voice, the group gains applied to every voice of the group.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio.h"

struct Mix_Chunk;

namespace engine {

class SdlAudioDevice : public AudioDevice {
public:
    /// Opens the default audio device; nullptr and a reason when there is none.
    static std::unique_ptr<SdlAudioDevice> Open(std::filesystem::path assetsFolder,
                                                std::string* error);
    ~SdlAudioDevice() override;

    VoiceId Play(const AudioClipData& clip, float volume, bool loop, MixerGroup group) override;
    void Stop(VoiceId voice) override;
    bool IsPlaying(VoiceId voice) const override;
    void SetVolume(VoiceId voice, float volume) override;
    void SetGroupGain(MixerGroup group, float gain) override;
    void Preload(const AudioClipData& clip) override { ChunkOf(clip); }

    /// Samples of a synthesised tone: interleaved signed 16-bit, `channels` per frame.
    static std::vector<int16_t> Synthesize(const ToneData& tone, int frequency, int channels,
                                           uint64_t seed);

private:
    struct Voice {
        VoiceId id = 0;
        float volume = 1;
        MixerGroup group = MixerGroup::SFX;
    };
    struct Clip {
        Mix_Chunk* chunk = nullptr;
        std::vector<int16_t> samples;  ///< owns a synthesised chunk's memory
    };
    SdlAudioDevice() = default;
    Mix_Chunk* ChunkOf(const AudioClipData& clip);
    void ApplyVolume(int channel);

    std::filesystem::path assets_;
    int frequency_ = 44100, channels_ = 2;
    std::map<std::string, Clip> clips_;
    std::vector<Voice> channels_by_index_;
    VoiceId lastId_ = 0;
    float gains_[2] = {1, 1};
};

}  // namespace engine
