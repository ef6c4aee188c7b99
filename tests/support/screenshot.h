#pragma once
// A PNG the game wrote with --screenshot, read back for counting pixels of a colour.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>

namespace testing_support {

class Screenshot {
public:
    explicit Screenshot(const std::filesystem::path& file) {
        if (SDL_Surface* loaded = IMG_Load(file.string().c_str())) {
            surface_ = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(loaded);
        }
    }
    ~Screenshot() {
        if (surface_) SDL_FreeSurface(surface_);
    }
    Screenshot(const Screenshot&) = delete;
    Screenshot& operator=(const Screenshot&) = delete;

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

}  // namespace testing_support
