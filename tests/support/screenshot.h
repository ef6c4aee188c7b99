#pragma once
// What the screenshot tests read: the picture a window run wrote (scripted_run.h), its
// pixels near a colour, and how much ink a text leaves when the window's font draws it.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

namespace testing_support {

struct Rgb {
    int r, g, b;
    /// From 0xRRGGBB.
    static constexpr Rgb Hex(int rgb) { return {rgb >> 16 & 255, rgb >> 8 & 255, rgb & 255}; }
};

inline bool Near(Rgb c, Rgb want, int tolerance = 12) {
    return std::abs(c.r - want.r) <= tolerance && std::abs(c.g - want.g) <= tolerance &&
           std::abs(c.b - want.b) <= tolerance;
}

/// A PNG the game wrote, read as RGBA.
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
    Screenshot(Screenshot&& other) noexcept : surface_(std::exchange(other.surface_, nullptr)) {}
    Screenshot(const Screenshot&) = delete;
    Screenshot& operator=(const Screenshot&) = delete;

    bool Loaded() const { return surface_ != nullptr; }
    int Width() const { return surface_->w; }
    int Height() const { return surface_->h; }
    Rgb At(int x, int y) const {
        const auto* p = static_cast<const Uint8*>(surface_->pixels) + y * surface_->pitch + x * 4;
        return {p[0], p[1], p[2]};
    }
    /// Pixels in the box within `tolerance` of a colour; the part of the box outside the
    /// picture counts nothing.
    int Count(SDL_Rect box, Rgb colour, int tolerance) const {
        int n = 0;
        for (int y = std::max(box.y, 0); y < std::min(box.y + box.h, Height()); ++y) {
            for (int x = std::max(box.x, 0); x < std::min(box.x + box.w, Width()); ++x)
                n += Near(At(x, y), colour, tolerance);
        }
        return n;
    }
    int Count(SDL_Rect box, int rgb, int tolerance) const {
        return Count(box, Rgb::Hex(rgb), tolerance);
    }

private:
    SDL_Surface* surface_ = nullptr;
};

// The window's font, DejaVu Sans, and its bold face: what text ink is measured against.
inline constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline constexpr const char* kBoldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

/// Opaque pixels of a text as the font draws it at that size, to compare with the ink a
/// picture shows where the text was drawn; -1 without the font.
inline int InkOf(const std::string& text, int pixels, bool bold = true) {
    if (TTF_Init() != 0) return -1;
    TTF_Font* font = TTF_OpenFont(bold ? kBoldFont : kFont, pixels);
    if (!font) {
        TTF_Quit();
        return -1;
    }
    SDL_Surface* s = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255});
    SDL_Surface* rgba = s ? SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
    int ink = rgba ? 0 : -1;
    for (int y = 0; rgba && y < rgba->h; ++y) {
        for (int x = 0; x < rgba->w; ++x)
            ink += static_cast<const Uint8*>(rgba->pixels)[y * rgba->pitch + x * 4 + 3] > 200;
    }
    if (rgba) SDL_FreeSurface(rgba);
    if (s) SDL_FreeSurface(s);
    TTF_CloseFont(font);
    TTF_Quit();
    return ink;
}

}  // namespace testing_support
