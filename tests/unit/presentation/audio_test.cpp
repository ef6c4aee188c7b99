// Audio: sources into mixer groups through the recorder, the exposed parameters in decibels,
// the master limiter, and the sound card with SDL's dummy and disk drivers.
#include "engine/audio/audio.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include "engine/internal/peak_limiter.h"
#include "engine/internal/sdl_audio.h"
#include "platform/files.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_world.h"

namespace {

// BGM lasts one second (two notes of 0.5 s) and ding 0.25 s; the times the tests run the world for
// depend on these lengths.
constexpr const char* kClips = R"({ "type": "AudioClipTable", "clips": [
    { "id": "BGM", "tone": { "notes": [262, 330], "noteSeconds": 0.5 } },
    { "id": "ding", "tone": { "notes": [1319], "noteSeconds": 0.25 } } ] })";

class AudioTest : public ::testing::Test {
protected:
    AudioTest() {
        world.AddAsset("audioClips", kClips);
        // The clips must be in place before the scene loads, because the Music source plays on
        // awake and looks up its clip then.
        audio().SetClips(
            world.GetEngine().Content().GetAsset<engine::AudioClipTable>("audioClips"));
        world.AddScene("Sound", R"({ "objects": [
            { "name": "Music", "components": [ { "type": "AudioSource", "clip": "BGM", "loop": true, "playOnAwake": true,
                                                 "outputAudioMixerGroup": "Master/Music", "volume": 0.5 } ] },
            { "name": "Sfx", "components": [ { "type": "AudioSource", "clip": "ding" } ] } ] })");
        // Loading starts BGM, so each test of this fixture begins with one entry in the recorder's
        // history.
        scene = &world.LoadScene("Sound");
    }
    engine::AudioSystem& audio() { return *world.GetEngine().GetSystem<engine::AudioSystem>(); }
    engine::AudioRecorder& recorder() { return *audio().Recorder(); }
    // The name must be that of an object in the scene with an AudioSource; neither pointer is
    // checked.
    engine::AudioSource& Source(const char* name) {
        return *scene->Find(name)->GetComponent<engine::AudioSource>();
    }

    // The world holds the scene, and the pointer below is only borrowed from it.
    testing_support::TestWorld world;
    engine::Scene* scene = nullptr;
};

TEST_F(AudioTest, SourcesPlayIntoTheirGroupsAndRestartFromTheBeginning) {
    ASSERT_EQ(recorder().History().size(), 1u);
    EXPECT_EQ(recorder().History()[0].clip, "BGM");
    EXPECT_EQ(recorder().History()[0].group, engine::MixerGroup::Music);
    EXPECT_TRUE(recorder().History()[0].loop);

    engine::AudioSource& sfx = Source("Sfx");
    sfx.Play();
    world.RunFor(0.1);
    sfx.Play();  // restarts: one voice, from the start
    EXPECT_EQ(recorder().PlayCount("ding"), 2);
    // Two plays were counted but ding is listed once: the second play replaced the first voice
    // instead of adding one.
    EXPECT_EQ(recorder().Playing(), (std::vector<std::string>{"BGM", "ding"}));
    world.RunFor(0.3);  // past the clip's 0.25 s
    EXPECT_FALSE(sfx.IsPlaying());
    EXPECT_TRUE(Source("Music").IsPlaying());  // a loop goes on

    scene->Find("Music")->SetActive(false);  // a disabled source falls silent
    EXPECT_TRUE(recorder().Playing().empty());
}

TEST_F(AudioTest, ExposedParametersAreDecibels) {
    // Starts at a value other than the expected 0, so the check shows that GetFloat really wrote
    // to it.
    float db = 1;
    EXPECT_TRUE(audio().Mixer().GetFloat("musicVol", db));
    EXPECT_EQ(db, 0.0f);
    EXPECT_TRUE(audio().SetMixerFloat("musicVol", -80));
    // The lowest level, -80 dB, gives a gain of exactly 0, where the plain formula would leave
    // 0.0001. The other group keeps its own gain.
    EXPECT_EQ(recorder().GroupGain(engine::MixerGroup::Music), 0.0f);
    EXPECT_EQ(recorder().GroupGain(engine::MixerGroup::SFX), 1.0f);
    EXPECT_TRUE(audio().SetMixerFloat("sfxVol", -200));  // clamped to silence
    audio().Mixer().GetFloat("sfxVol", db);
    EXPECT_EQ(db, -80.0f);
    EXPECT_TRUE(audio().SetMixerFloat("sfxVol", -6));
    // Gain is 10^(dB / 20), so -6 dB gives 10^-0.3, about 0.501.
    EXPECT_NEAR(recorder().GroupGain(engine::MixerGroup::SFX), 0.501f, 1e-3f);
    // A parameter that is not exposed can be neither set nor read, and both calls say so by
    // returning false.
    EXPECT_FALSE(audio().SetMixerFloat("masterVol", 0));
    EXPECT_FALSE(audio().Mixer().GetFloat("masterVol", db));
}

TEST_F(AudioTest, UnknownClipIsAnErrorAndPlaysNothing) {
    engine::AudioSource& sfx = Source("Sfx");
    sfx.clip.name = "missing";
    // The error is announced before Play, which is the call that logs it.
    world.ExpectError("No audio clip named missing");
    sfx.Play();
    EXPECT_FALSE(sfx.IsPlaying());
    // The one entry is the BGM that started with the scene.
    EXPECT_EQ(recorder().History().size(), 1u);
}

TEST(SdlAudioDeviceTest, PlaysThroughTheDummyDriver) {
    // Set before the device is opened, since SDL reads the variable when it picks its driver. The
    // dummy driver needs no sound card.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string error;
    auto device = engine::SdlAudioDevice::Open({}, &error);
    ASSERT_TRUE(device) << error;
    engine::AudioClipData clip;
    clip.id = "ding";
    clip.tone.notes = {880, 0, 440};
    clip.tone.noteSeconds = 0.5f;
    const engine::VoiceId voice = device->Play(clip, 1, true, engine::MixerGroup::SFX);
    ASSERT_NE(voice, 0u);
    EXPECT_TRUE(device->IsPlaying(voice));
    device->SetGroupGain(engine::MixerGroup::SFX, 0);
    device->Stop(voice);
    EXPECT_FALSE(device->IsPlaying(voice));
    // Three half-second notes at 22050 Hz in stereo; the rest is silence.
    const auto samples = engine::SdlAudioDevice::Synthesize(clip.tone, 22050, 2, 1);
    // A note of 0.5 s has 11025 frames at 22050 Hz; three notes in two channels make 66150
    // samples.
    EXPECT_EQ(samples.size(), 3u * 11025u * 2u);
    // Frame 16025 lies inside the second note, which covers frames 11025 to 22049, and is doubled
    // because the two channels are interleaved.
    EXPECT_EQ(samples[(11025 + 5000) * 2], 0);
}

// -1 dBFS in 16-bit samples.
constexpr int kMinus1Dbfs = 29204;

std::vector<int16_t> Sine(float amplitude, size_t frames, float hz = 440) {
    std::vector<int16_t> out;
    for (size_t i = 0; i < frames; ++i) {
        const auto v = static_cast<int16_t>(
            std::lround(amplitude * 32767.0f *
                        std::sin(2.0f * 3.14159265f * hz * static_cast<float>(i) / 44100)));
        out.insert(out.end(), {v, v});
    }
    return out;
}

int Peak(const int16_t* begin, const int16_t* end) {
    int peak = 0;
    for (const int16_t* s = begin; s != end; ++s) peak = std::max(peak, std::abs(int{*s}));
    return peak;
}

TEST(PeakLimiterTest, QuietSoundPassesMadeUpAndLoudSoundStaysUnderTheCeiling) {
    engine::PeakLimiter limiter(44100, 2, 0.85f, 2.0f);
    const size_t lag = limiter.Latency();
    // Quiet (0.2, made up to 0.4), a burst that would reach 1.8, then quiet again.
    std::vector<int16_t> in = Sine(0.2f, 4410);
    const std::vector<int16_t> loud = Sine(0.9f, 4410), after = Sine(0.2f, 22050);
    in.insert(in.end(), loud.begin(), loud.end());
    in.insert(in.end(), after.begin(), after.end());
    std::vector<int16_t> out = in;
    limiter.Process(out.data(), out.size() / 2);

    for (size_t f = 0; f + lag < 4410; ++f)
        EXPECT_NEAR(out[2 * (f + lag)], 2 * in[2 * f], 2) << "frame " << f;
    EXPECT_LE(Peak(out.data(), out.data() + out.size()), static_cast<int>(0.85f * 32768) + 1);
    EXPECT_GT(Peak(out.data() + 2 * 4410, out.data() + 2 * 8820), static_cast<int>(0.8f * 32768))
        << "the burst is turned down to the ceiling, not below it";
    // Half a second later the gain is back: the quiet tone is made up in full again.
    EXPECT_NEAR(limiter.Gain(), 1.0f, 0.01f);
    const int16_t* tail = out.data() + out.size() - 2 * 2205;
    EXPECT_NEAR(Peak(tail, out.data() + out.size()), 0.4f * 32767, 40);
}

// Whole seconds of real time: the disk driver writes the mix at the pace of a sound card.
void Wait(engine::SdlAudioDevice& device, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        device.Advance(0.01f);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

double Rms(const std::vector<int16_t>& s, size_t from, size_t to, int sign = 0) {
    double sum = 0;
    for (size_t f = from; f < to; ++f) {
        const double l = s[2 * f], r = s[2 * f + 1];
        const double v = sign == 0 ? (l + r) / 2 : (l - r) / 2;  // mid, or side
        sum += v * v;
    }
    return std::sqrt(sum / static_cast<double>(std::max<size_t>(1, to - from)));
}

// The shipped menu theme, a fanfare and three chimes at full volume at once, rendered to a file
// by SDL's disk driver: the mix never reaches -1 dBFS, the music is in stereo, and stopping it
// fades it out instead of cutting it.
TEST(SdlAudioDeviceTest, ADiskRenderNeverClipsAndStoppedMusicFadesOut) {
    const testing_support::TempFolder folder;
    const std::filesystem::path file = folder.Path() / "render.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    std::string error;
    auto device = engine::SdlAudioDevice::Open(GALERUN_ASSETS_DIR, &error);
    unsetenv("SDL_DISKAUDIOFILE");
    ASSERT_TRUE(device) << error;
    auto clip = [](const char* id, const char* path) {
        engine::AudioClipData c;
        c.id = id;
        c.file = path;
        return c;
    };
    const engine::VoiceId music =
        device->Play(clip("BGM", "music/menuTheme.mid"), 1, true, engine::MixerGroup::Music);
    // The piece loads on a thread of its own (slowly on a busy machine); it sounds from then on.
    for (int i = 0; i < 1000 && device->MusicLoading(); ++i) Wait(*device, 0.01);
    ASSERT_FALSE(device->MusicLoading());
    Wait(*device, 1.0);
    for (const auto& [id, path] : {std::pair{"bonus", "sfx/bonus.wav"},
                                   {"collectStar", "sfx/collectStar.wav"},
                                   {"streak8", "sfx/streak8.wav"},
                                   {"collect", "sfx/collect.wav"}})
        ASSERT_NE(device->Play(clip(id, path), 1, false, engine::MixerGroup::SFX), 0u) << id;
    Wait(*device, 1.4);  // the effects are over: the music plays on alone
    device->Stop(music);
    EXPECT_FALSE(device->IsPlaying(music));
    Wait(*device, 1.2);
    device.reset();

    const auto bytes = platform::ReadFile(file);
    ASSERT_TRUE(bytes) << file;
    std::vector<int16_t> s(bytes->size() / sizeof(int16_t));
    std::memcpy(s.data(), bytes->data(), s.size() * sizeof(int16_t));
    const size_t frames = s.size() / 2;
    ASSERT_GT(frames, 44100u * 2) << "two seconds and more were rendered";
    const int peak = Peak(s.data(), s.data() + s.size());
    EXPECT_LT(peak, kMinus1Dbfs);
    // Up at the ceiling: the stack is loud, and the limiter turns it down only as far as needed.
    EXPECT_GT(peak, static_cast<int>(0.8 * 32768)) << "the effects sound, made up to full level";

    // The last frame above -50 dBFS is the end of the fade.
    size_t end = frames;
    while (end > 0 && std::abs(s[2 * (end - 1)]) < 100 && std::abs(s[2 * end - 1]) < 100) --end;
    ASSERT_GT(end, 44100u) << "the music sounded";
    const size_t ms = 44;
    // Linear from full to nothing over 0.7 s: the last 80 ms are at a tenth or less of the
    // level of the 300 ms before the fade was half way.
    const double fading = Rms(s, end - 80 * ms, end),
                 before = Rms(s, end - 700 * ms, end - 400 * ms);
    EXPECT_LT(fading, before / 3) << "the last 80 ms are the quiet end of a fade, not a cut";
    // The music alone, once faded in and before the effects: its parts spread across the sides.
    size_t start = 0;
    while (start < frames && std::abs(s[2 * start]) < 100) ++start;
    const size_t from = start + 400 * ms, to = start + 600 * ms;
    EXPECT_GT(Rms(s, from, to, 1), Rms(s, from, to) * 0.05) << "the music has stereo width";
}

}  // namespace
