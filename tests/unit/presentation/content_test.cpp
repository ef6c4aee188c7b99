// Sprite and clip names in content are checked against their tables.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/audio/audio.h"
#include "tests/support/test_world.h"

namespace {

namespace fs = std::filesystem;

// Writes a small asset folder to disk, loads it through the engine and compares the reported
// errors with the exact list expected. One scene names only entries that the tables hold, the
// other names a sprite and a clip that they lack.
void Write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

TEST(PresentationContentTest, UnknownSpriteOrClipNamesAreContentErrors) {
    // The process id keeps test processes running at the same time out of each other's folders.
    const fs::path top =
        fs::temp_directory_path() / ("galerun_content_" + std::to_string(::getpid()));
    // The folder name matters: the expected messages begin with "assets/".
    const fs::path root = top / "assets";
    Write(root / "tables/sprites.json",
          R"({ "type": "SpriteTable", "sprites": [ { "id": "coin", "file": "art/coin.svg" } ] })");
    Write(root / "tables/audioClips.json",
          R"({ "type": "AudioClipTable", "clips": [ { "id": "ding" } ] })");
    Write(root / "scenes/Good.json", R"({ "objects": [ { "name": "A", "components": [
        { "type": "SpriteRenderer", "sprite": "coin" }, { "type": "AudioSource", "clip": "ding" } ] } ] })");
    Write(root / "scenes/Bad.json", R"({ "objects": [ { "name": "B", "components": [
        { "type": "Image", "sprite": "coins" }, { "type": "AudioSource", "clip": "dong" } ] } ] })");
    engine::EngineConfig config;
    config.assetsFolder = root;
    testing_support::TestWorld world(config);
    const auto errors = world.GetEngine().LoadContent();
    // The whole vector is compared, so order counts and Good.json must add no error of its own.
    EXPECT_EQ(errors,
              (std::vector<std::string>{
                  "assets/scenes/Bad.json: B > Image.sprite: no sprite named \"coins\"",
                  "assets/scenes/Bad.json: B > AudioSource.clip: no audio clip named \"dong\""}));
    EXPECT_NE(world.GetEngine().GetSystem<engine::AudioSystem>()->FindClip("ding"), nullptr);
    // The checks above are EXPECTs, which do not return on failure, so a failed one still reaches
    // this removal.
    fs::remove_all(top);
}

}  // namespace
