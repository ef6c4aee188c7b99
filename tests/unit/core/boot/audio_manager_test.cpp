// Sounds by id: one voice per id, restarted by each play, into the mixer's groups.
#include "game/core/audio_manager.h"

#include <gtest/gtest.h>

#include "engine/audio/audio.h"
#include "tests/support/test_world.h"

namespace {

// Each test gets its own world. The clips and the database must be in place before the Boot scene
// loads, because AudioManager names the database in its fields; audio and recorder are borrowed
// pointers.
struct AudioManagerTest : ::testing::Test {
    testing_support::TestWorld world;
    game::AudioManager* audio = nullptr;
    engine::AudioRecorder* recorder = nullptr;
    void SetUp() override {
        world.AddAsset("audioClips", R"({ "type": "AudioClipTable", "clips": [
            { "id": "BGM", "tone": { "notes": [440, 550], "noteSeconds": 0.5 } },
            { "id": "test", "tone": { "notes": [880], "noteSeconds": 0.1 } } ] })");
        engine::GetAudio().SetClips(
            world.GetEngine().Content().GetAsset<engine::AudioClipTable>("audioClips"));
        world.AddAsset("audio", R"({ "type": "AudioDatabase", "data": [
            { "id": "BGM", "audioClip": "BGM", "isLooping": true, "mixerGroup": "Music", "volume": 0.6 },
            { "id": "test", "audioClip": "test", "mixerGroup": "SFX", "volume": 1 } ] })");
        world.AddScene("Boot", R"({ "objects": [ { "name": "Audio", "components": [
            { "type": "AudioManager", "audioDatabase": "audio" } ] } ] })");
        world.LoadScene("Boot");
        audio = game::AudioManager::Instance();
        recorder = engine::GetAudio().Recorder();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests use recorder
        // without checking it.
        ASSERT_NE(recorder, nullptr);
    }
};

TEST_F(AudioManagerTest, OneVoicePerIdRestartedByEachPlay) {
    audio->PlayAudio("test");
    audio->PlayAudio("test");
    // Two plays of one id share a voice but count as two plays; the second id below brings the
    // voices to 2.
    EXPECT_EQ(audio->audioObjects.size(), 1u);
    EXPECT_EQ(recorder->PlayCount("test"), 2);

    game::AudioManager::ButtonSFX("BGM");
    // One pass of the BGM tone lasts 2 x 0.5 = 1 s, and its entry loops, so the music can run on
    // through these frames.
    world.Step(120);
    audio->PlayAudio("test");
    EXPECT_EQ(audio->audioObjects.size(), 2u);
    const auto playing = recorder->Playing();
    EXPECT_NE(std::find(playing.begin(), playing.end(), "BGM"), playing.end())
        << "the music keeps playing";
    // The first and last plays are both "test", hence SFX and volume 1 and not the 0.6 of BGM.
    EXPECT_EQ(recorder->History().front().group, engine::MixerGroup::SFX);
    EXPECT_EQ(recorder->History().back().volume, 1.0f);
}

TEST_F(AudioManagerTest, AnUnknownIdPlaysNothing) {
    audio->PlayAudio("nope");
    // The id is refused before a voice is made for it, so no empty entry stays behind.
    EXPECT_TRUE(audio->audioObjects.empty());
    EXPECT_TRUE(recorder->History().empty());
}

TEST_F(AudioManagerTest, MixVolumeSilencesWithoutStopping) {
    audio->PlayAudio("BGM");
    audio->ToggleMixVolume("musicVol", 0);
    float db = 0;
    ASSERT_TRUE(audio->Mixer().GetFloat("musicVol", db));
    EXPECT_EQ(db, -80.0f);
    // The gain at -80 dB is exactly 0, where the plain formula would give 10^(-80/20) = 0.0001.
    // The voice stays in Playing, so the music can be heard again without a new play.
    EXPECT_EQ(recorder->GroupGain(engine::MixerGroup::Music), 0.0f);
    EXPECT_EQ(recorder->Playing(), std::vector<std::string>{"BGM"});
    audio->ToggleMixVolume("musicVol", 1);
    ASSERT_TRUE(audio->Mixer().GetFloat("musicVol", db));
    EXPECT_EQ(db, 0.0f);
    // The group gain returns to 1 and leaves out the clip's own volume of 0.6.
    EXPECT_EQ(recorder->GroupGain(engine::MixerGroup::Music), 1.0f);
}

}  // namespace
