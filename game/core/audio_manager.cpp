/*
 * Plays sounds by id and switches the mixer volumes. PlayAudio looks for a voice that already
 * carries the id and restarts it; failing that, it copies the table row into a new AudioObject on
 * the manager's own object. Clip volume belongs to each source, while the sound and music switches
 * act on the mixer, so neither overwrites the other.
 */
#include "game/core/audio_manager.h"

#include <algorithm>

#include "engine/audio/audio_content.h"
#include "engine/content/reflect.h"

namespace game {
namespace {

constexpr float kFullDb = 0;
constexpr float kSilentDb = -80;

}  // namespace

void AudioObject::Initialize(const AudioFile& fileToLoad) {
    // The row is copied, and its id is what TrackId returns when PlayAudio searches for this
    // voice.
    aFile = fileToLoad;
    engine::AudioSource* source = GetObject().AddComponent<engine::AudioSource>();
    aSource = source;
    source->clip = aFile.audioClip;
    source->outputAudioMixerGroup = aFile.mixerGroup;
    source->volume = aFile.volume;
    source->loop = aFile.isLooping;
    // Initialize already starts the sound, so PlayAudio does not call Play on a new voice.
    source->Play();
}

void AudioObject::Play() {
    if (engine::AudioSource* source = aSource.Get()) source->Play();
}

void AudioManager::PlayAudio(const std::string& id) {
    for (const auto& ref : audioObjects) {
        AudioObject* voice = ref.Get();
        // A voice that has been destroyed reads as null and is passed over, so its id gets a new
        // voice at the next play.
        if (voice && voice->TrackId() == id) {
            voice->Play();
            return;
        }
    }
    const AudioFile* row = audioDatabase ? audioDatabase->GetFile(id) : nullptr;
    // An id missing from the table, or a missing table, plays nothing and logs nothing.
    if (!row) return;
    auto* voice = GetObject().AddComponent<AudioObject>();
    voice->Initialize(*row);
    audioObjects.emplace_back(voice);
}

void AudioManager::ButtonSFX(const std::string& sfxId) {
    if (AudioManager* audio = Instance()) audio->PlayAudio(sfxId);
}

void AudioManager::ToggleMixVolume(const std::string& mixName, int volState) {
    // Any value other than 0 means on: 1 sets 0 dB, which leaves the group's level unchanged.
    engine::GetAudio().SetMixerFloat(mixName, volState != 0 ? kFullDb : kSilentDb);
}

engine::AudioMixer& AudioManager::Mixer() const {
    return engine::GetAudio().Mixer();
}

void AudioFile::Register(engine::Registry& r) {
    engine::RegisterRecord<AudioFile>(r, "AudioFile")
        .Field("id", &BaseData::id)
        .Field("audioClip", &AudioFile::audioClip)
        .Field("isLooping", &AudioFile::isLooping)
        .Field("mixerGroup", &AudioFile::mixerGroup)
        .Field("volume", &AudioFile::volume);
    engine::RegisterAsset<AudioDatabase>(r, "AudioDatabase").Field("data", &AudioDatabase::data);
}

void AudioObject::Register(engine::Registry& r) {
    engine::RegisterComponent<AudioObject>(r, "AudioObject");
}

void AudioManager::Register(engine::Registry& r) {
    engine::RegisterComponent<AudioManager>(r, "AudioManager")
        .Field("audioDatabase", &AudioManager::audioDatabase);
}

}  // namespace game
