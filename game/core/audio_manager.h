#pragma once
// All sound is played by id: each id gets one voice, created at its first play and restarted
// by every later play. Voices play into the mixer groups whose exposed volumes carry the
// player's sound and music switches.
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/fwd.h"
#include "game/foundations/base_data.h"
#include "game/foundations/base_manager.h"

namespace game {

class AudioFile : public BaseData {
public:
    engine::AudioClipRef audioClip;
    bool isLooping = false;
    std::string mixerGroup;  ///< "Music" or "SFX"
    float volume = 1;

    /// The sound record and its table.
    static void Register(engine::Registry& r);
};

class AudioDatabase : public BaseDatabase<AudioFile> {};

/// One voice: an audio source on the audio manager's object, playing one row of the table.
class AudioObject : public engine::Component {
public:
    engine::Ref<engine::AudioSource> aSource;
    AudioFile aFile;

    const std::string& TrackId() const { return aFile.id; }
    void Initialize(const AudioFile& fileToLoad);
    /// Starts the clip again from the beginning.
    void Play();

    static void Register(engine::Registry& r);
};

class AudioManager : public BaseManager<AudioManager> {
public:
    AudioDatabase* audioDatabase = nullptr;
    std::vector<engine::Ref<AudioObject>> audioObjects;

    void PlayAudio(const std::string& id);
    /// The form buttons use.
    static void ButtonSFX(const std::string& sfxId);
    /// 0 dB when volState is not 0, -80 dB when it is.
    void ToggleMixVolume(const std::string& mixName, int volState);
    engine::AudioMixer& Mixer() const;

    static void Register(engine::Registry& r);
};

}  // namespace game
