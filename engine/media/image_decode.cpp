/*
 * Turns PNG or JPEG bytes into tightly packed RGBA pixels: the header is checked first, SDL2_image
 * decodes, and the result is converted and copied out. Each SDL object is released as soon as the
 * next step no longer needs it, so the failure returns have nothing left to free.
 */
#include <SDL.h>
#include <SDL_image.h>

#include <climits>
#include <cstring>

#include "engine/internal/sdl_window.h"
#include "engine/media/picture_header.h"

namespace engine {

std::optional<RgbaImage> SdlDecodeImage(std::span<const uint8_t> bytes, std::string* error) {
    auto fail = [&](std::string why) -> std::optional<RgbaImage> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    // The size is checked before decoding, and only the decoder of the format checked runs:
    // SDL2_image would take any format it knows (a tiny SVG or BMP can claim gigabytes).
    const auto header = ReadPictureHeader(bytes, error);
    if (!header) return std::nullopt;
    if (bytes.size() > static_cast<size_t>(INT32_MAX)) return fail("too many bytes");
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) return fail(SDL_GetError());
    SDL_Surface* loaded =
        header->format == PictureHeader::Format::Png ? IMG_LoadPNG_RW(rw) : IMG_LoadJPG_RW(rw);
    // The loaders leave the stream open, so it is closed here whether or not decoding worked.
    SDL_RWclose(rw);
    if (!loaded) return fail(IMG_GetError());
    if (loaded->w != header->width || loaded->h != header->height) {
        SDL_FreeSurface(loaded);
        return fail("the picture is not the size it says");
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) return fail(SDL_GetError());
    RgbaImage image;
    image.width = rgba->w;
    image.height = rgba->h;
    image.pixels.resize(static_cast<size_t>(rgba->w) * static_cast<size_t>(rgba->h) * 4);
    const size_t row = static_cast<size_t>(rgba->w) * 4;
    // Copied row by row because SDL may pad a surface's rows: the pitch can exceed width * 4,
    // while the image has no gaps.
    for (size_t y = 0; y < static_cast<size_t>(rgba->h); ++y) {
        std::memcpy(
            &image.pixels[y * row],
            static_cast<const uint8_t*>(rgba->pixels) + y * static_cast<size_t>(rgba->pitch), row);
    }
    SDL_FreeSurface(rgba);
    return image;
}

}  // namespace engine
