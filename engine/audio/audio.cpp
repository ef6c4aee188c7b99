/*
 * Turns clip names into voices on an audio device, and mixer levels in decibels into linear gains.
 * A source looks its clip up through the audio system, hands the data to the device and keeps the
 * returned voice id for later stop, volume and status calls; 0 means no voice. The default device
 * is a recorder with its own clock, which the system moves on in LateFrame and which decides when
 * a voice has ended. Mixer levels and the clip table stay with the system, so they survive a
 * change of device.
 */
#include "engine/audio/audio.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "engine/log.h"

namespace engine {

// ---------------------------------------------------------------------------------------
// Clips and the mixer

float AudioClipData::Length() const {
    if (!file.empty()) return 1;
    // Two notes of 0.12 s last 0.24 s; a tone without notes lasts 0 s, so the recorder drops its
    // voice at the next Advance.
    return static_cast<float>(tone.notes.size()) * tone.noteSeconds;
}

// The first of several equal ids wins. The pointer leads into `clips`, so changing that vector can
// invalidate it.
const AudioClipData* AudioClipTable::Find(const std::string& id) const {
    for (const auto& c : clips) {
        if (c.id == id) return &c;
    }
    return nullptr;
}

std::vector<std::string> AudioClipTable::Ids() const {
    std::vector<std::string> ids;
    for (const auto& c : clips) ids.push_back(c.id);
    return ids;
}

float DecibelsToGain(float db) {
    // The formula alone would leave a gain of 0.0001 at -80 dB, hence the explicit zero. 0 dB
    // gives 1 and 20 dB gives 10.
    return db <= -80.0f ? 0.0f : std::pow(10.0f, db / 20.0f);
}

bool AudioMixer::SetFloat(const std::string& name, float db) {
    db = std::clamp(db, -80.0f, 20.0f);
    if (name == "musicVol")
        musicDb_ = db;
    else if (name == "sfxVol")
        sfxDb_ = db;
    else
        return false;
    return true;
}

bool AudioMixer::GetFloat(const std::string& name, float& db) const {
    if (name == "musicVol")
        db = musicDb_;
    else if (name == "sfxVol")
        db = sfxDb_;
    else
        return false;
    return true;
}

// ---------------------------------------------------------------------------------------
// The recorder

VoiceId AudioRecorder::Play(const AudioClipData& clip, float volume, bool loop, MixerGroup group) {
    history_.push_back({clip.id, group, volume, loop, now_});
    // Incrementing first makes the first id 1, which keeps 0 free for "no voice".
    const VoiceId id = ++lastId_;
    // A 0.24 s clip started at 3 s ends at 3.24 s; a loop gets -1 instead of an end time.
    voices_.push_back({id, clip.id, loop ? -1.0 : now_ + clip.Length(), volume});
    return id;
}

void AudioRecorder::Stop(VoiceId voice) {
    // An id whose voice has already ended matches nothing, so a late Stop does no harm.
    std::erase_if(voices_, [&](const Voice& v) { return v.id == voice; });
}

bool AudioRecorder::IsPlaying(VoiceId voice) const {
    return std::any_of(voices_.begin(), voices_.end(),
                       [&](const Voice& v) { return v.id == voice; });
}

void AudioRecorder::SetVolume(VoiceId voice, float volume) {
    for (auto& v : voices_) {
        if (v.id == voice) v.volume = volume;
    }
}

void AudioRecorder::SetGroupGain(MixerGroup group, float gain) {
    gains_[static_cast<int>(group)] = gain;
}

void AudioRecorder::Advance(float seconds) {
    now_ += seconds;
    // Without the check for a negative end, -1 would count as past and every loop would end here.
    std::erase_if(voices_, [&](const Voice& v) { return v.endsAt >= 0 && v.endsAt <= now_; });
}

int AudioRecorder::PlayCount(const std::string& clip) const {
    return static_cast<int>(std::count_if(history_.begin(), history_.end(),
                                          [&](const Played& p) { return p.clip == clip; }));
}

std::vector<std::string> AudioRecorder::Playing() const {
    std::vector<std::string> clips;
    for (const auto& v : voices_) clips.push_back(v.clip);
    return clips;
}

// ---------------------------------------------------------------------------------------
// The system

AudioSystem::AudioSystem() : device_(std::make_unique<AudioRecorder>()) {}

void AudioSystem::LateFrame(Engine& engine) {
    device_->Advance(engine.GetTime().unscaledDeltaTime);
}

bool AudioSystem::SetMixerFloat(const std::string& name, float db) {
    // An unknown name leaves the device untouched.
    if (!mixer_.SetFloat(name, db)) return false;
    device_->SetGroupGain(MixerGroup::Music, mixer_.GroupGain(MixerGroup::Music));
    device_->SetGroupGain(MixerGroup::SFX, mixer_.GroupGain(MixerGroup::SFX));
    return true;
}

void AudioSystem::SetDevice(std::unique_ptr<AudioDevice> device) {
    // `device` must not be null, as it is used at once. The new device knows neither gains nor
    // clips, so both are passed on again.
    device_ = std::move(device);
    device_->SetGroupGain(MixerGroup::Music, mixer_.GroupGain(MixerGroup::Music));
    device_->SetGroupGain(MixerGroup::SFX, mixer_.GroupGain(MixerGroup::SFX));
    SetClips(clips_);
}

void AudioSystem::SetClips(const AudioClipTable* clips) {
    // Only the pointer is kept, so the table must outlive its use here; null makes every lookup
    // fail.
    clips_ = clips;
    if (clips_) {
        for (const auto& c : clips_->clips) device_->Preload(c);
    }
}

const AudioClipData* AudioSystem::FindClip(const std::string& id) const {
    return clips_ ? clips_->Find(id) : nullptr;
}

AudioSystem& GetAudio() {
    auto* audio = Engine::Current().GetSystem<AudioSystem>();
    assert(audio && "No AudioSystem: the engine was made without its built-in systems");
    return *audio;
}

// ---------------------------------------------------------------------------------------
// Sources

MixerGroup AudioSource::Group() const {
    // A group is named by its name or its path in the mixer ("Master/Music").
    const auto slash = outputAudioMixerGroup.rfind('/');
    const std::string_view name = slash == std::string::npos
                                      ? std::string_view(outputAudioMixerGroup)
                                      : std::string_view(outputAudioMixerGroup).substr(slash + 1);
    // "Master/Music" is cut to "Music"; any other name, even an empty one, falls to SFX.
    return name == "Music" ? MixerGroup::Music : MixerGroup::SFX;
}

void AudioSource::OnEnable() {
    if (playOnAwake) Play();
}

void AudioSource::Play() {
    AudioSystem& audio = GetAudio();
    if (voice_) audio.Device().Stop(voice_);
    // Cleared before the early returns, so a failed start leaves no old id behind.
    voice_ = 0;
    if (!clip.Valid()) return;
    const AudioClipData* data = audio.FindClip(clip.name);
    if (!data) {
        Log::Error("No audio clip named {0}", clip.name);
        return;
    }
    voice_ = audio.Device().Play(*data, volume, loop, Group());
}

void AudioSource::Stop() {
    // Without a current engine there is no device to reach, so the voice is only forgotten.
    if (voice_ && Engine::HasCurrent()) GetAudio().Device().Stop(voice_);
    voice_ = 0;
}

bool AudioSource::IsPlaying() const {
    // The id stays set after a clip runs out, so the device has the last word.
    return voice_ && GetAudio().Device().IsPlaying(voice_);
}

void AudioSource::SetVolume(float value) {
    volume = value;
    if (voice_) GetAudio().Device().SetVolume(voice_, volume);
}

void AudioSource::PlayOneShot(const AudioClipRef& other, float volumeScale) {
    AudioSystem& audio = GetAudio();
    const AudioClipData* data = audio.FindClip(other.name);
    if (!data) {
        Log::Error("No audio clip named {0}", other.name);
        return;
    }
    // The id is not kept, so Stop, SetVolume and disabling the source do not reach this voice. A
    // volume of 0.5 with a scale of 0.5 plays at 0.25.
    audio.Device().Play(*data, volume * volumeScale, false, Group());
}

void AudioSource::OnDisable() {
    Stop();
}

}  // namespace engine
