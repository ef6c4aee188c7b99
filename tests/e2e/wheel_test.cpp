// The spin wheel as a player meets it: the game started from the command line, the menu's
// wheel button and the spin button tapped by an input script, the result read from the state
// dump; and in the real window, pictures of the wheel at rest and of a reward.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/files.h"
#include "platform/json.h"
#include "tests/support/run_game.h"

namespace {

namespace fs = std::filesystem;

constexpr int kStartingCoins = 250;
constexpr int kStartingSpins = 5;

// Opens the wheel from the menu and, unless `spin` is false, spins it once.
std::string Script(bool spin) {
    std::string s = R"([ { "do": "waitScene", "scene": "MainMenu", "timeout": 30 },
      { "at": 0.5, "do": "tap", "target": "MainMenu/Canvas/Buttons/WheelButton" },
      { "do": "waitScene", "scene": "SpinWheel", "timeout": 30 })";
    if (spin) s += R"(, { "at": 0.5, "do": "tap", "target": "SpinWheel/Canvas/SpinButton" })";
    return s + " ]";
}

struct WheelE2eTest : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("galerun-wheel-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path WriteScript(bool spin) {
        const fs::path file = dir / "script.json";
        std::ofstream(file) << Script(spin);
        return file;
    }
};

TEST_F(WheelE2eTest, ASpinFromTheMenuPaysTheSlicesRewardIntoTheBalances) {
    const fs::path state = dir / "state.json";
    const auto r = testing_support::RunGameExecutable(
        GALERUN_EXE, "--headless --seed 7 --seconds 16 --data-dir " + (dir / "data").string() +
                         " --script " + WriteScript(true).string() + " --dump-state " +
                         state.string());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const auto text = platform::ReadFile(state);
    ASSERT_TRUE(text);
    const platform::Json j = platform::Json::parse(*text, nullptr, false);
    EXPECT_EQ(j["currScene"], "SpinWheel") << j.dump(2);
    EXPECT_EQ(j["spinsThisSession"], 1);
    EXPECT_EQ(j["wheelSpinning"], false);
    const platform::Json& reward = j["lastWheelReward"];
    ASSERT_TRUE(reward.is_object()) << j.dump(2);
    const std::string key = reward["key"];
    const int value = reward["value"];
    EXPECT_EQ(j["coins"], kStartingCoins + (key == "Coins" ? value : 0)) << reward.dump();
    EXPECT_EQ(j["spins"], kStartingSpins - 1 + (key == "spins" ? value : 0)) << reward.dump();
}

class Screenshot {
public:
    explicit Screenshot(const fs::path& file) {
        if (SDL_Surface* loaded = IMG_Load(file.string().c_str())) {
            surface_ = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(loaded);
        }
    }
    ~Screenshot() {
        if (surface_) SDL_FreeSurface(surface_);
    }
    bool Loaded() const { return surface_ != nullptr; }
    /// Pixels in the box within `tolerance` of the colour 0xRRGGBB.
    int Count(SDL_Rect box, int rgb, int tolerance) const {
        int n = 0;
        for (int y = box.y; y < box.y + box.h; ++y) {
            for (int x = box.x; x < box.x + box.w; ++x) {
                const auto* p =
                    static_cast<const Uint8*>(surface_->pixels) + y * surface_->pitch + x * 4;
                n += std::abs(p[0] - (rgb >> 16 & 255)) <= tolerance &&
                     std::abs(p[1] - (rgb >> 8 & 255)) <= tolerance &&
                     std::abs(p[2] - (rgb & 255)) <= tolerance;
            }
        }
        return n;
    }

private:
    SDL_Surface* surface_ = nullptr;
};

// The window at 540 x 960 shows the canvas at half size; the wheel's centre is near (270, 447).
TEST_F(WheelE2eTest, TheWindowShowsTheWheelAtRestAndThenAReward) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xvfb-run is not installed (scripts/setup)";
    auto shoot = [&](bool spin, double at, const std::string& name) {
        const fs::path png = fs::path(GALERUN_SHOTS_DIR) / name;
        fs::create_directories(png.parent_path());
        const std::string command =
            std::string("xvfb-run -a -s '-screen 0 1280x1024x24' env SDL_AUDIODRIVER=dummy ") +
            "ASAN_OPTIONS=detect_leaks=0 " + GALERUN_EXE + " --seed 7 --seconds " +
            std::to_string(at + 0.5) + " --screenshot " + png.string() + " --screenshot-at " +
            std::to_string(at) + " --script " + WriteScript(spin).string() + " --data-dir " +
            (dir / (name + "-data")).string() + " > " + (dir / "log.txt").string() + " 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << "see " << (dir / "log.txt");
        return png;
    };
    const Screenshot rest(shoot(false, 6, "wheel_rest.png"));
    ASSERT_TRUE(rest.Loaded()) << IMG_GetError();
    const SDL_Rect wheel{60, 237, 420, 420};
    EXPECT_GT(rest.Count(wheel, 0xFFD23F, 40), 2000) << "the yellow slice";
    EXPECT_GT(rest.Count(wheel, 0x4A90D9, 40), 2000) << "the blue slices";
    EXPECT_GT(rest.Count(wheel, 0x1D3557, 40), 1500) << "the dark rim";
    EXPECT_GT(rest.Count({250, 180, 40, 50}, 0xE63946, 60), 150) << "the red pointer";
    EXPECT_GT(rest.Count({160, 760, 220, 80}, 0x3DBE5A, 40), 4000) << "the green Spin button";

    const Screenshot reward(shoot(true, 14, "wheel_reward.png"));
    ASSERT_TRUE(reward.Loaded()) << IMG_GetError();
    EXPECT_GT(reward.Count({40, 650, 460, 40}, 0xFFFFFF, 20), 10000) << "the reward panel";
    EXPECT_GT(reward.Count({180, 665, 180, 45}, 0x1D3557, 50), 300) << "its dark header";
    EXPECT_GT(reward.Count(wheel, 0xFFD23F, 40), 2000) << "the wheel stays in view";
}

}  // namespace
