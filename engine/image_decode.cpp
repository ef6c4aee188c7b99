/*
 * Decodes an in-memory picture through SDL surfaces into tightly packed RGBA pixels; each failure
 * returns nothing and fills the error if the caller passed one.
 */
#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

#include "engine/internal/sdl_window.h"

namespace engine {

std::optional<RgbaImage> SdlDecodeImage(std::span<const uint8_t> bytes, std::string* error) {
    auto fail = [&](std::string why) -> std::optional<RgbaImage> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    if (bytes.empty()) return fail("no bytes");
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) return fail(SDL_GetError());
    // The 1 makes SDL_image close the stream, even when loading fails.
    SDL_Surface* loaded = IMG_Load_RW(rw, 1);
    if (!loaded) return fail(IMG_GetError());
    // RGBA32 means bytes in R, G, B, A order on either endianness.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) return fail(SDL_GetError());
    RgbaImage image;
    image.width = rgba->w;
    image.height = rgba->h;
    image.pixels.resize(static_cast<size_t>(rgba->w) * static_cast<size_t>(rgba->h) * 4);
    // Copied row by row because pitch may include padding: at width 3, row 2 starts at byte 24
    // here but at 2 * pitch in the surface.
    for (int y = 0; y < rgba->h; ++y) {
        std::memcpy(&image.pixels[static_cast<size_t>(y) * static_cast<size_t>(rgba->w) * 4],
                    static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch,
                    static_cast<size_t>(rgba->w) * 4);
    }
    SDL_FreeSurface(rgba);
    return image;
}

}  // namespace engine
