#pragma once
// The sound card through SDL2_mixer: clips from files or synthesised from their tones, one
// mixer channel per voice, the group gains applied to every voice of the group.
//
// MIDI clips (".mid") are music: SDL2_mixer renders them through FluidSynth with a General MIDI
// soundfont (SDL_SOUNDFONTS, else Debian's TimGM6mb). One piece sounds at a time: a new one
// takes over, and when it stops the one it took over from plays again (the menu theme comes
// back when a level's track ends with its scene). A change of piece fades the old one out and
// the new one in, never a cut. A piece is loaded (on a worker, so no frame waits for the file
// and the soundfont) when it is first wanted, and let go once no voice wants it: each loaded
// piece holds a synthesiser and its own copy of the soundfont's samples, about 10 MB.
//
// Every voice is mixed with headroom and the whole mix goes through a peak limiter, so nothing
// clips, not even a chime and a fanfare over the music.
#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/internal/peak_limiter.h"

struct Mix_Chunk;
struct SDL_Thread;
typedef struct _Mix_Music Mix_Music;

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
    /// Loads a sound effect now; a MIDI piece waits until it is played.
    void Preload(const AudioClipData& clip) override { ClipOf(clip); }
    /// Starts the piece wanted now once the one before has faded out.
    void Advance(float seconds) override;
    /// True while the piece wanted now is still loading.
    bool MusicLoading() const { return waitingForLoad_; }

    /// Samples of a synthesised tone: interleaved signed 16-bit, `channels` per frame.
    static std::vector<int16_t> Synthesize(const ToneData& tone, int frequency, int channels,
                                           uint64_t seed);

private:
    struct Voice {
        VoiceId id = 0;
        float volume = 1;
        MixerGroup group = MixerGroup::SFX;
    };
    /// A piece on its way in, on an SDL thread of its own (SDL frees what it keeps per thread
    /// only for its own threads).
    struct MusicLoad {
        std::string path;
        Mix_Music* music = nullptr;
        std::string error;
        std::atomic<bool> done{false};
        SDL_Thread* thread = nullptr;
        /// The piece once loaded (the thread joined), else nullptr; `error` says why.
        bool Finished();
        Mix_Music* Wait();
    };
    struct Clip {
        Mix_Chunk* chunk = nullptr;
        std::string midi;                    ///< a MIDI piece's file, loaded while wanted
        Mix_Music* music = nullptr;          ///< the piece, while loaded
        std::unique_ptr<MusicLoad> loading;  ///< on its way in
        std::vector<int16_t> samples;        ///< owns a synthesised chunk's memory
    };
    struct MusicVoice {
        VoiceId id;
        std::string clip;
        float volume;
        bool loop;
    };
    SdlAudioDevice() = default;
    Clip& ClipOf(const AudioClipData& clip);
    void ApplyVolume(int channel);
    VoiceId PlayMusic(const std::string& id, Clip& clip, float volume, bool loop);
    /// True once the piece is loaded; false while it is on its way or failed to load.
    bool Loaded(const std::string& id, Clip& clip);
    /// Frees every loaded piece no voice wants (nothing sounds when this is called).
    void ReleaseUnwanted();
    /// Moves towards the newest piece still wanted (or silence): fades out the one sounding,
    /// or, when nothing sounds any more, fades the wanted one in.
    void SwitchMusic();
    void StartTopMusic();
    void ApplyMusicVolume();
    static void LimitMix(void* device, uint8_t* stream, int bytes);

    std::filesystem::path assets_;
    int frequency_ = 44100, channels_ = 2;
    std::map<std::string, Clip> clips_;
    std::vector<Voice> channels_by_index_;
    std::vector<MusicVoice> music_;  ///< newest last; only the last one is wanted
    VoiceId soundingMusic_ = 0;      ///< the piece the mixer plays (or fades out), 0 for none
    float soundingVolume_ = 1;
    bool musicFadingOut_ = false;
    bool waitingForLoad_ = false;           ///< the wanted piece starts once it is loaded (Advance)
    std::unique_ptr<PeakLimiter> limiter_;  ///< used on the sound thread only
    VoiceId lastId_ = 0;
    float gains_[2] = {1, 1};
};

}  // namespace engine
