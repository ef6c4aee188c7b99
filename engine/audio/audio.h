#pragma once
// Audio: clips named in the audio table (assets/tables/audioClips.json), sources that play
// them into the mixer groups "Music" and "SFX", and the mixer's exposed volume parameters
// "musicVol" and "sfxVol" in decibels (0 full, -80 silent).
//
//   { "type": "AudioClipTable", "clips": [
//       { "id": "ding", "tone": { "notes": [1318, 1760], "noteSeconds": 0.12, "waveform": "sine" }
//       }, { "id": "voice", "file": "audio/voice.wav" } ] }
//
// The sound itself comes from an AudioDevice: the recorder (headless runs and tests: it keeps
// what played and the mixer values) or the sound card in a window run.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/content/asset.h"
#include "engine/core/component.h"
#include "engine/core/engine.h"

namespace engine {

/// A named clip from the audio table, set from content.
struct AudioClipRef {
    std::string name;
    bool Valid() const { return !name.empty(); }
    bool operator==(const AudioClipRef&) const = default;
};

enum class Waveform { Sine, Square, Triangle, Noise };

/// A procedural clip: notes one after another, each with a soft attack and a decay.
struct ToneData {
    std::vector<float> notes;  ///< Hz; 0 is a rest
    float noteSeconds = 0.2f;
    Waveform waveform = Waveform::Sine;
    float volume = 0.5f;
    float decay = 4;  ///< how fast each note fades (per second)
};

struct AudioClipData {
    std::string id;
    std::string file;  ///< a WAV or OGG file under assets/; overrides the tone when set
    ToneData tone;
    /// Seconds the clip lasts (a file's length is known only to the device: 1 s is assumed).
    float Length() const;
};

class AudioClipTable : public Asset {
public:
    std::vector<AudioClipData> clips;
    const AudioClipData* Find(const std::string& id) const;
    std::vector<std::string> Ids() const;
};

enum class MixerGroup { Music, SFX };

/// Linear gain of a level in decibels (-80 and below are silence).
float DecibelsToGain(float db);

/// The two groups and their exposed parameters.
class AudioMixer {
public:
    /// Sets an exposed parameter ("musicVol", "sfxVol"); false for unknown names. Clamped to [-80,
    /// 20].
    bool SetFloat(const std::string& name, float db);
    /// Reads an exposed parameter; false for unknown names.
    bool GetFloat(const std::string& name, float& db) const;
    float GroupDecibels(MixerGroup group) const {
        return group == MixerGroup::Music ? musicDb_ : sfxDb_;
    }
    float GroupGain(MixerGroup group) const { return DecibelsToGain(GroupDecibels(group)); }

private:
    float musicDb_ = 0, sfxDb_ = 0;
};

using VoiceId = uint64_t;

/// Where sound goes. Calls come from the main thread.
class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    /// Starts a clip from its beginning on a new voice.
    virtual VoiceId Play(const AudioClipData& clip, float volume, bool loop, MixerGroup group) = 0;
    virtual void Stop(VoiceId voice) = 0;
    virtual bool IsPlaying(VoiceId voice) const = 0;
    virtual void SetVolume(VoiceId voice, float volume) = 0;
    /// The group's gain changed (linear, 0..10).
    virtual void SetGroupGain(MixerGroup group, float gain) = 0;
    /// Once per frame with the frame's unscaled seconds.
    virtual void Advance(float /*seconds*/) {}
    /// Prepares a clip ahead of its first play, so that playing never stalls a frame.
    virtual void Preload(const AudioClipData& /*clip*/) {}
};

/// The device of headless runs: plays nothing, remembers everything.
class AudioRecorder : public AudioDevice {
public:
    struct Played {
        std::string clip;
        MixerGroup group;
        float volume;
        bool loop;
        double at;  ///< seconds since the recorder started
    };
    VoiceId Play(const AudioClipData& clip, float volume, bool loop, MixerGroup group) override;
    void Stop(VoiceId voice) override;
    bool IsPlaying(VoiceId voice) const override;
    void SetVolume(VoiceId voice, float volume) override;
    void SetGroupGain(MixerGroup group, float gain) override;
    void Advance(float seconds) override;

    const std::vector<Played>& History() const { return history_; }
    /// How many times a clip started.
    int PlayCount(const std::string& clip) const;
    /// Clips sounding now.
    std::vector<std::string> Playing() const;
    float GroupGain(MixerGroup group) const { return gains_[static_cast<int>(group)]; }
    void Clear() { history_.clear(); }

private:
    struct Voice {
        VoiceId id;
        std::string clip;
        double endsAt;  ///< negative: loops until stopped
        float volume;
    };
    std::vector<Played> history_;
    std::vector<Voice> voices_;
    double now_ = 0;
    VoiceId lastId_ = 0;
    float gains_[2] = {1, 1};
};

/// The engine's audio: the mixer, the clip table and the device.
class AudioSystem : public EngineSystem {
public:
    AudioSystem();
    void LateFrame(Engine& engine) override;

    AudioMixer& Mixer() { return mixer_; }
    /// Sets an exposed mixer parameter and passes the new gain to the device.
    bool SetMixerFloat(const std::string& name, float db);
    AudioDevice& Device() { return *device_; }
    /// The recorder, when it is the device (headless runs).
    AudioRecorder* Recorder() { return dynamic_cast<AudioRecorder*>(device_.get()); }
    void SetDevice(std::unique_ptr<AudioDevice> device);
    /// The clip table; unset until content is loaded.
    void SetClips(const AudioClipTable* clips);
    const AudioClipData* FindClip(const std::string& id) const;

private:
    AudioMixer mixer_;
    std::unique_ptr<AudioDevice> device_;
    const AudioClipTable* clips_ = nullptr;
};

/// The current engine's audio system.
AudioSystem& GetAudio();

/// Plays a clip into a mixer group. Play() always starts from the beginning.
class AudioSource : public Component {
public:
    AudioClipRef clip;
    float volume = 1;
    bool loop = false;
    bool playOnAwake = false;
    std::string outputAudioMixerGroup = "SFX";  ///< "Music" or "SFX", or a path ending in one

    void Play();
    void Stop();
    bool IsPlaying() const;
    void SetVolume(float value);
    /// Plays another clip once on its own voice, leaving the source's clip alone.
    void PlayOneShot(const AudioClipRef& other, float volumeScale = 1);

    /// With playOnAwake, starts playing whenever the source becomes enabled.
    void OnEnable() override;
    void OnDisable() override;

private:
    MixerGroup Group() const;
    VoiceId voice_ = 0;
};

}  // namespace engine
