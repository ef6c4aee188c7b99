// Audio: sources into mixer groups through the recorder, the exposed parameters in decibels,
// and the sound card with SDL's dummy driver.
#include "engine/audio.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/internal/sdl_audio.h"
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

}  // namespace
