/*
 * Plays sounds and music through SDL_mixer. Play takes its clip from a cache that loads a sound
 * file, synthesizes a tone or notes a MIDI path; sounds then get a mixer channel, while MIDI
 * pieces go on a stack whose last entry is the one to be heard. SwitchMusic fades out the old
 * piece, and Advance, which has to be called regularly, starts the next once the fade has ended
 * and its loading thread is done. Sounds and music share one counter for voice ids, and 0 means no
 * voice.
 */
#include "engine/internal/sdl_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <vector>

#include "engine/core/random.h"
#include "engine/log.h"

namespace engine {
namespace {

constexpr int kChannels = 32;
constexpr const char* kSoundfont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
// Each voice is mixed at a quarter of its level, which the limiter makes up: the mix has 12 dB of
// room before it could clip inside the mixer, and the limiter keeps the peak under -1 dBFS.
constexpr float kHeadroom = 0.25f;
// -1.2 dB as a linear factor: 10 to the power -0.06, about 0.87 of full scale.
const float kCeiling = std::pow(10.0f, -1.2f / 20.0f);
constexpr int kMusicFadeOutMs = 700;
constexpr int kMusicFadeInMs = 400;
constexpr int kVoiceStopFadeMs = 30;  // a voice stopped mid-sound ends without a click

// With MIX_MAX_VOLUME at 128, a gain of 1 gives 32 and 0.5 gives 16; gains outside 0 to 1 are
// clamped.
int MixerVolume(float gain) {
    return static_cast<int>(std::lround(std::clamp(gain, 0.0f, 1.0f) * kHeadroom * MIX_MAX_VOLUME));
}

bool IsMidi(const std::string& file) {
    return file.size() > 4 && (file.ends_with(".mid") || file.ends_with(".midi"));
}
constexpr float kAttackSeconds = 0.005f;

// The phase is the position within one cycle, from 0 up to 1. The triangle starts at 1, crosses 0
// at 0.25 and reaches -1 at 0.5; noise ignores the phase and draws a new value for each sample.
float Wave(Waveform w, float phase, Random& noise) {
    switch (w) {
        case Waveform::Square:
            return phase < 0.5f ? 1.0f : -1.0f;
        case Waveform::Triangle:
            return 4.0f * std::abs(phase - 0.5f) - 1.0f;
        case Waveform::Noise:
            return noise.Range(-1.0f, 1.0f);
        case Waveform::Sine:
        default:
            return std::sin(2.0f * std::numbers::pi_v<float> * phase);
    }
}

// Without a sound card or a sound server, ALSA writes a dozen lines of its own about the
// missing card on the terminal before SDL gives up: the game says so once instead. A driver
// the user names (SDL_AUDIODRIVER=disk, dummy, ...) is always tried.
bool NothingToPlayOn() {
    namespace fs = std::filesystem;
    if (std::getenv("SDL_AUDIODRIVER") || std::getenv("PULSE_SERVER")) return false;
    std::error_code ec;
    // With the error code given, a missing /dev/snd yields an empty loop rather than an exception,
    // and the server sockets below decide.
    for (const auto& entry : fs::directory_iterator("/dev/snd", ec)) {
        if (entry.path().filename().string().starts_with("pcm")) return false;
    }
    std::vector<fs::path> servers = {"/run/pulse/native"};
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime)
        servers.insert(servers.end(),
                       {fs::path(runtime) / "pulse" / "native", fs::path(runtime) / "pipewire-0"});
    return std::none_of(servers.begin(), servers.end(),
                        [&ec](const fs::path& socket) { return fs::exists(socket, ec); });
}

}  // namespace

std::unique_ptr<SdlAudioDevice> SdlAudioDevice::Open(std::filesystem::path assetsFolder,
                                                     std::string* error) {
    if (NothingToPlayOn()) {
        if (error) *error = "no sound card or sound server found";
        return nullptr;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 ||
        Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        if (error) *error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    // The soundfont must be named before the first piece loads; a user's SDL_SOUNDFONTS wins.
    if (!std::getenv("SDL_SOUNDFONTS") && std::filesystem::exists(kSoundfont))
        Mix_SetSoundFonts(kSoundfont);
    Mix_Init(MIX_INIT_MID);
    std::unique_ptr<SdlAudioDevice> device(new SdlAudioDevice());
    device->assets_ = std::move(assetsFolder);
    Uint16 format = 0;
    // The device may open with another rate or channel count than asked for, and both the tones
    // and the limiter must match what it really uses.
    Mix_QuerySpec(&device->frequency_, &format, &device->channels_);
    Mix_AllocateChannels(kChannels);
    device->channels_by_index_.resize(kChannels);
    if (format == AUDIO_S16SYS) {
        device->limiter_ = std::make_unique<PeakLimiter>(device->frequency_, device->channels_,
                                                         kCeiling, 1.0f / kHeadroom);
        // Hooked up only once the limiter exists, as the audio thread may call LimitMix straight
        // away. The raw pointer outlives this function because the object is on the heap, and the
        // destructor unhooks it.
        Mix_SetPostMix(&SdlAudioDevice::LimitMix, device.get());
    } else {
        Log::Warning("The sound card's format is not 16-bit: the mix is not limited");
    }
    return device;
}

// Runs on SDL's audio thread. With 2 channels a frame is 4 bytes, so a block of 4096 bytes is 1024
// frames.
void SdlAudioDevice::LimitMix(void* device, uint8_t* stream, int bytes) {
    auto* self = static_cast<SdlAudioDevice*>(device);
    const size_t frameBytes = sizeof(int16_t) * static_cast<size_t>(self->channels_);
    self->limiter_->Process(reinterpret_cast<int16_t*>(stream),
                            static_cast<size_t>(bytes) / frameBytes);
}

SdlAudioDevice::~SdlAudioDevice() {
    // The order matters: the limiter is unhooked before it is destroyed, and playback halts before
    // the chunks and music it reads are freed.
    Mix_SetPostMix(nullptr, nullptr);
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    for (auto& [id, clip] : clips_) {
        if (clip.chunk) Mix_FreeChunk(clip.chunk);
        // A load still running writes into its MusicLoad, so its thread is joined before that
        // memory and the mixer go away.
        if (clip.loading) clip.music = clip.loading->Wait();
        if (clip.music) Mix_FreeMusic(clip.music);
    }
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Notes are joined end to end, each perNote frames long, as interleaved samples with the same
// value in each channel. A frequency of 0 or less makes a rest of the same length.
std::vector<int16_t> SdlAudioDevice::Synthesize(const ToneData& tone, int frequency, int channels,
                                                uint64_t seed) {
    Random noise(seed);
    const int perNote =
        std::max(1, static_cast<int>(tone.noteSeconds * static_cast<float>(frequency)));
    std::vector<int16_t> samples;
    samples.reserve(static_cast<size_t>(perNote) * tone.notes.size() *
                    static_cast<size_t>(channels));
    for (float hz : tone.notes) {
        float phase = 0;
        for (int i = 0; i < perNote; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(frequency);
            // Three factors: a 5 ms rise, an exponential decay and a 5 ms fall at the note's end,
            // about 220 frames each way at 44100 Hz. Starting and ending near zero avoids clicks
            // between notes.
            const float envelope =
                std::min(1.0f, t / kAttackSeconds) * std::exp(-tone.decay * t) *
                std::min(1.0f, static_cast<float>(perNote - i) /
                                   (kAttackSeconds * static_cast<float>(frequency)));
            const float value = hz > 0 ? Wave(tone.waveform, phase, noise) * envelope *
                                             std::clamp(tone.volume, 0.0f, 1.0f)
                                       : 0.0f;
            // Advanced by the share of a cycle one frame covers, about 0.01 for 440 Hz at 44100
            // Hz, and wrapped so that Wave gets a value below 1.
            phase = std::fmod(phase + hz / static_cast<float>(frequency), 1.0f);
            const auto sample =
                static_cast<int16_t>(std::lround(std::clamp(value, -1.0f, 1.0f) * 32767.0f));
            for (int c = 0; c < channels; ++c) samples.push_back(sample);
        }
    }
    return samples;
}

// Failed sound loads are cached too, so the error is logged once and later plays return 0. For a
// MIDI file only the path is kept; PlayMusic loads it.
SdlAudioDevice::Clip& SdlAudioDevice::ClipOf(const AudioClipData& data) {
    if (auto it = clips_.find(data.id); it != clips_.end()) return it->second;
    Clip clip;
    const std::string path = (assets_ / data.file).string();
    if (IsMidi(data.file)) {
        clip.midi = path;
    } else if (!data.file.empty()) {
        clip.chunk = Mix_LoadWAV(path.c_str());
        if (!clip.chunk)
            Log::Error("The audio clip {0} cannot load {1}: {2}", data.id, data.file,
                       Mix_GetError());
    } else {
        clip.samples =
            Synthesize(data.tone, frequency_, channels_, std::hash<std::string>{}(data.id));
        // Mix_QuickLoad_RAW does not copy: the chunk points into clip.samples, which must not
        // change while the chunk lives. Moving the clip into the map keeps the vector's buffer; a
        // copy would leave the chunk pointing at freed memory.
        if (!clip.samples.empty())
            clip.chunk =
                Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(clip.samples.data()),
                                  static_cast<Uint32>(clip.samples.size() * sizeof(int16_t)));
    }
    return clips_[data.id] = std::move(clip);
}

// Loads the piece on a thread of its own so the caller does not stall, and returns the voice's id
// before anything need sound. A clip already loaded or loading is not loaded again.
VoiceId SdlAudioDevice::PlayMusic(const std::string& id, Clip& clip, float volume, bool loop) {
    if (!clip.music && !clip.loading) {
        clip.loading = std::make_unique<MusicLoad>();
        clip.loading->path = clip.midi;
        clip.loading->thread = SDL_CreateThread(
            [](void* data) {
                auto* load = static_cast<MusicLoad*>(data);
                load->music = Mix_LoadMUS(load->path.c_str());
                if (!load->music) load->error = Mix_GetError();  // the error is the loader's own
                // Pairs with the acquire in Finished: whoever sees done set also sees music and
                // error.
                load->done.store(true, std::memory_order_release);
                return 0;
            },
            "musicLoad", clip.loading.get());
        if (!clip.loading->thread) {
            // Without a thread the load counts as finished at once, so Loaded reports the error
            // and nothing waits forever.
            clip.loading->error = SDL_GetError();
            clip.loading->done.store(true, std::memory_order_release);
        }
    }
    music_.push_back({++lastId_, id, volume, loop});
    SwitchMusic();
    return lastId_;
}

// Collects a finished load without blocking on a running one. After a failure both music and
// loading are empty, which is how StartTopMusic tells it from a load in progress, and the next
// PlayMusic of the clip tries again.
bool SdlAudioDevice::Loaded(const std::string& id, Clip& clip) {
    if (clip.loading && clip.loading->Finished()) {
        clip.music = clip.loading->Wait();
        if (!clip.music)
            Log::Error("The audio clip {0} cannot load {1}: {2}", id, clip.midi,
                       clip.loading->error);
        clip.loading.reset();
    }
    return clip.music != nullptr;
}

bool SdlAudioDevice::MusicLoad::Finished() {
    return done.load(std::memory_order_acquire);
}

Mix_Music* SdlAudioDevice::MusicLoad::Wait() {
    if (thread) SDL_WaitThread(thread, nullptr);
    thread = nullptr;
    return music;
}

// Frees pieces that are no longer on the stack. One covered by a newer piece is still listed, so
// it stays loaded and can start again without a wait.
void SdlAudioDevice::ReleaseUnwanted() {
    for (auto& [id, clip] : clips_) {
        if (!clip.music) continue;
        const bool wanted = std::any_of(music_.begin(), music_.end(),
                                        [&id](const MusicVoice& m) { return m.clip == id; });
        if (wanted) continue;
        Mix_FreeMusic(clip.music);
        clip.music = nullptr;
    }
}

void SdlAudioDevice::SwitchMusic() {
    const VoiceId wanted = music_.empty() ? 0 : music_.back().id;
    // During a fade a matching id is not enough: if B covers A and is stopped before A has faded
    // out, A is wanted again but is dying away, so Advance has to start it afresh.
    if (wanted == soundingMusic_ && !musicFadingOut_) return;
    if (Mix_PlayingMusic()) {
        // The new piece starts when this fade ends (Advance).
        if (!musicFadingOut_) musicFadingOut_ = Mix_FadeOutMusic(kMusicFadeOutMs) != 0;
        if (musicFadingOut_) return;
    }
    StartTopMusic();
}

void SdlAudioDevice::StartTopMusic() {
    musicFadingOut_ = false;
    waitingForLoad_ = false;
    if (music_.empty()) {
        Mix_HaltMusic();
        soundingMusic_ = 0;
        ReleaseUnwanted();
        return;
    }
    const MusicVoice& top = music_.back();
    Clip& clip = clips_[top.clip];
    // Still loading: Advance tries again on its next call. A failed load goes on instead and
    // becomes the sounding piece, in silence, so it is not retried at each call.
    if (!Loaded(top.clip, clip) && clip.loading) {
        waitingForLoad_ = true;
        return;
    }
    ReleaseUnwanted();
    soundingMusic_ = top.id;
    soundingVolume_ = top.volume;
    ApplyMusicVolume();
    // For music the number counts plays, so 1 means once; for the channels in Play it counts
    // repeats, so there 0 means once.
    if (clip.music) Mix_FadeInMusic(clip.music, top.loop ? -1 : 1, kMusicFadeInMs);
}

void SdlAudioDevice::Advance(float /*seconds*/) {
    if ((musicFadingOut_ && !Mix_PlayingMusic()) || waitingForLoad_) StartTopMusic();
}

// Uses soundingVolume_ and not the top entry's volume, because the top piece may still be waiting
// for the old one to fade.
void SdlAudioDevice::ApplyMusicVolume() {
    Mix_VolumeMusic(MixerVolume(soundingVolume_ * gains_[static_cast<int>(MixerGroup::Music)]));
}

void SdlAudioDevice::ApplyVolume(int channel) {
    const Voice& v = channels_by_index_[static_cast<size_t>(channel)];
    Mix_Volume(channel, MixerVolume(v.volume * gains_[static_cast<int>(v.group)]));
}

VoiceId SdlAudioDevice::Play(const AudioClipData& clip, float volume, bool loop, MixerGroup group) {
    Clip& loaded = ClipOf(clip);
    if (!loaded.midi.empty()) return PlayMusic(clip.id, loaded, volume, loop);
    Mix_Chunk* chunk = loaded.chunk;
    if (!chunk) return 0;
    const int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (channel < 0 || channel >= kChannels) return 0;  // every channel busy: the sound is skipped
    channels_by_index_[static_cast<size_t>(channel)] = {++lastId_, volume, group};
    // A channel keeps the volume of its last sound, so it is set anew for each one.
    ApplyVolume(channel);
    return lastId_;
}

void SdlAudioDevice::Stop(VoiceId voice) {
    if (auto it = std::find_if(music_.begin(), music_.end(),
                               [voice](const MusicVoice& m) { return m.id == voice; });
        it != music_.end()) {
        music_.erase(it);
        SwitchMusic();
        return;
    }
    for (int c = 0; c < kChannels; ++c) {
        if (channels_by_index_[static_cast<size_t>(c)].id == voice) {
            Mix_FadeOutChannel(c, kVoiceStopFadeMs);
            // Clearing the id ends the voice for callers at once, while the channel still fades
            // for 30 ms.
            channels_by_index_[static_cast<size_t>(c)].id = 0;
        }
    }
}

bool SdlAudioDevice::IsPlaying(VoiceId voice) const {
    for (size_t i = 0; voice && i < music_.size(); ++i) {
        // A piece that was taken over from is still wanted: it plays again later.
        if (music_[i].id == voice)
            return i + 1 < music_.size() || waitingForLoad_ || Mix_PlayingMusic() != 0;
    }
    // A sound that has ended leaves its id on the channel until the channel is reused, so the
    // mixer is asked as well.
    for (int c = 0; c < kChannels; ++c) {
        if (voice && channels_by_index_[static_cast<size_t>(c)].id == voice)
            return Mix_Playing(c) != 0;
    }
    return false;
}

void SdlAudioDevice::SetVolume(VoiceId voice, float volume) {
    for (MusicVoice& m : music_) {
        if (voice && m.id == voice) {
            m.volume = volume;
            // For a piece that is not sounding the volume is only stored; StartTopMusic applies it
            // when its turn comes.
            if (voice == soundingMusic_) {
                soundingVolume_ = volume;
                ApplyMusicVolume();
            }
            return;
        }
    }
    for (int c = 0; c < kChannels; ++c) {
        if (voice && channels_by_index_[static_cast<size_t>(c)].id == voice) {
            channels_by_index_[static_cast<size_t>(c)].volume = volume;
            ApplyVolume(c);
        }
    }
}

void SdlAudioDevice::SetGroupGain(MixerGroup group, float gain) {
    gains_[static_cast<int>(group)] = gain;
    if (group == MixerGroup::Music) ApplyMusicVolume();
    // Channels of other groups are recomputed too, but from an unchanged gain, so they keep their
    // level.
    for (int c = 0; c < kChannels; ++c) {
        if (channels_by_index_[static_cast<size_t>(c)].id) ApplyVolume(c);
    }
}

}  // namespace engine
