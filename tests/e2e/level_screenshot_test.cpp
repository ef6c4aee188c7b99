// A level in the real window: its screenshot in colour and in grey scale, and the art of the
// falling things, which must stay apart without colour (round and starred against spiky and
// striped).
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "tests/support/screenshot.h"
#include "tests/support/scripted_run.h"

namespace {

namespace fs = std::filesystem;

/// An image as grey levels 0..1 and its alpha, by the usual luma weights.
class GreyImage {
public:
    explicit GreyImage(const fs::path& file) {
        SDL_Surface* loaded = IMG_Load(file.string().c_str());
        if (!loaded) return;
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
        width_ = rgba->w;
        height_ = rgba->h;
        grey_.resize(static_cast<size_t>(width_ * height_));
        alpha_.resize(grey_.size());
        for (int y = 0; y < height_; ++y) {
            for (int x = 0; x < width_; ++x) {
                const auto* p = static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch + x * 4;
                grey_[Index(x, y)] = (0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2]) / 255.0f;
                alpha_[Index(x, y)] = p[3] / 255.0f;
            }
        }
        SDL_FreeSurface(rgba);
    }
    bool Loaded() const { return width_ > 0; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    float Grey(int x, int y) const { return grey_[Index(x, y)]; }
    float Alpha(int x, int y) const { return alpha_[Index(x, y)]; }
    /// Share of the picture the shape covers: a round thing fills more than a spiky one.
    float Coverage() const {
        float sum = 0;
        for (float a : alpha_) sum += a > 0.5f;
        return sum / static_cast<float>(alpha_.size());
    }
    /// Mean and spread of grey over the shape.
    std::pair<float, float> GreyStats() const {
        double sum = 0, squares = 0, n = 0;
        for (size_t i = 0; i < grey_.size(); ++i) {
            if (alpha_[i] <= 0.5f) continue;
            sum += grey_[i];
            squares += grey_[i] * grey_[i];
            ++n;
        }
        const double mean = sum / n;
        return {static_cast<float>(mean), static_cast<float>(std::sqrt(squares / n - mean * mean))};
    }
    /// Writes the grey picture as a PNG.
    bool SaveGrey(const fs::path& file) const {
        SDL_Surface* out =
            SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_RGBA32);
        for (int y = 0; y < height_; ++y) {
            for (int x = 0; x < width_; ++x) {
                auto* p = static_cast<Uint8*>(out->pixels) + y * out->pitch + x * 4;
                p[0] = p[1] = p[2] = static_cast<Uint8>(Grey(x, y) * 255);
                p[3] = 255;
            }
        }
        const bool ok = IMG_SavePNG(out, file.string().c_str()) == 0;
        SDL_FreeSurface(out);
        return ok;
    }

private:
    size_t Index(int x, int y) const { return static_cast<size_t>(y * width_ + x); }
    int width_ = 0, height_ = 0;
    std::vector<float> grey_, alpha_;
};

fs::path Art(const char* name) {
    return fs::path(GALERUN_ASSETS_DIR) / "art" / (std::string(name) + ".svg");
}

TEST(LevelArtTest, GoodAndHarmfulThingsDifferInGreyByShapeAndPattern) {
    struct Piece {
        const char* name;
        bool good;
    };
    const Piece pieces[] = {{"goodOrb", true},   {"goodStar", true},     {"badSpike", false},
                            {"badShard", false}, {"variantEmber", true}, {"growSeed", true}};
    float brightestBad = 0, dimmestGood = 1;
    for (const Piece& p : pieces) {
        GreyImage image(Art(p.name));
        ASSERT_TRUE(image.Loaded()) << p.name << ": " << IMG_GetError();
        const auto [mean, spread] = image.GreyStats();
        if (p.good) {
            dimmestGood = std::min(dimmestGood, mean);
        } else {
            brightestBad = std::max(brightestBad, mean);
            // Hazard stripes: a strong pattern of light and dark inside the shape.
            EXPECT_GT(spread, 0.12f) << p.name;
        }
    }
    EXPECT_GT(dimmestGood - brightestBad, 0.15f) << "good things are lighter than harmful ones";
    // The silhouettes: a spike covers much less of its square than an orb.
    EXPECT_GT(GreyImage(Art("goodOrb")).Coverage() - GreyImage(Art("badSpike")).Coverage(), 0.15f);
}

TEST(LevelScreenshotTest, ALevelInColourAndInGrey) {
    if (!testing_support::HaveVirtualDisplay())
        GTEST_SKIP() << "xvfb-run is not installed (scripts/setup)";
    // Kept after the run, for anyone who wants to look at the level.
    const fs::path dir = fs::path(GALERUN_SHOTS_DIR);
    fs::create_directories(dir);
    const fs::path png = dir / "level0.png";
    testing_support::ScriptedRun run;
    ASSERT_EQ(run.InWindow("--level 0 --autoplay --seed 7 --seconds 9.5 --screenshot " +
                           png.string() + " --screenshot-at 9"),
              0)
        << run.Output();
    GreyImage shot(png);
    ASSERT_TRUE(shot.Loaded()) << IMG_GetError();
    ASSERT_TRUE(shot.SaveGrey(dir / "level0-grey.png"));
    ASSERT_EQ(shot.Width(), 540);
    // The top bar: light digits on dark pills stand out in grey too.
    int light = 0, dark = 0;
    for (int y = 20; y < 100; ++y) {
        for (int x = 20; x < 520; ++x) {
            light += shot.Grey(x, y) > 0.9f;
            dark += shot.Grey(x, y) < 0.35f;
        }
    }
    EXPECT_GT(light, 500) << "the score and clock digits";
    EXPECT_GT(dark, 5000) << "their pills";
    // The sky is lighter towards the ground.
    EXPECT_LT(shot.Grey(10, 150), shot.Grey(10, 700));
}

}  // namespace
