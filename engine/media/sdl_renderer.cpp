/*
 * Draws a list of sprites, texts and clears through an SDL renderer, on a canvas whose y axis
 * points up while SDL's points down. Draw loads the sprite textures, then Paint starts at the last
 * item that hides everything before it, clips each item and lays a textured mesh over its four
 * corners. Whole frames go to the window; partial ones repaint regions of a kept canvas texture,
 * which is then copied to the window. While such a region is painted, region_ narrows the
 * clipping, culling and covering tests. Textures and fonts are cached in maps, and frame_ stamps
 * the texts so that stale ones can be dropped.
 */
#include "engine/internal/sdl_renderer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "engine/log.h"

namespace engine {
namespace {

constexpr long kTextKeepFrames = 120;  // texts unused this long are dropped

// The particles' own dot: soft-edged, white, tinted by each particle's colour.
constexpr const char* kParticleSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 64 64">)"
    R"(<defs><radialGradient id="g" cx="32" cy="32" r="31" gradientUnits="userSpaceOnUse">)"
    R"(<stop offset="0" stop-color="#FFFFFF"/><stop offset="0.6" stop-color="#FFFFFF"/>)"
    R"(<stop offset="1" stop-color="#FFFFFF" stop-opacity="0"/></radialGradient></defs>)"
    R"svg(<circle cx="32" cy="32" r="31" fill="url(#g)"/></svg>)svg";

// An SVG drawn at the given size, or another image file as it is.
SDL_Surface* LoadArt(const std::filesystem::path& file, glm::vec2 pixels) {
    SDL_RWops* rw = SDL_RWFromFile(file.string().c_str(), "rb");
    if (!rw) return nullptr;
    // The 1 makes IMG_Load_RW close the stream itself. The sized SVG loader below leaves it open,
    // hence the separate SDL_RWclose there. In both cases the caller owns the surface.
    if (file.extension() != ".svg" || pixels.x <= 0 || pixels.y <= 0) return IMG_Load_RW(rw, 1);
    SDL_Surface* s =
        IMG_LoadSizedSVG_RW(rw, static_cast<int>(pixels.x), static_cast<int>(pixels.y));
    SDL_RWclose(rw);
    return s;
}

// The stream reads straight from the string, so the text must stay in place until the surface is
// made; strlen leaves the terminating zero out of the SVG data.
SDL_Surface* LoadSvgText(const char* svg, glm::ivec2 pixels) {
    SDL_RWops* rw = SDL_RWFromConstMem(svg, static_cast<int>(std::strlen(svg)));
    if (!rw) return nullptr;
    SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, pixels.x, pixels.y);
    SDL_RWclose(rw);
    return s;
}
constexpr float kPi = std::numbers::pi_v<float>;

// Channels outside 0..1 are clamped first, since the cast to a byte would wrap them. They are
// rounded, not cut: 0.5 gives 128, and an alpha from about 0.9981 up already counts as 255 in the
// opacity tests.
SDL_Color ToSdl(Color c) {
    auto ch = [](float v) {
        return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
    };
    return {ch(c.r), ch(c.g), ch(c.b), ch(c.a)};
}

// Rounding down, not towards zero, makes negative offsets wrap too: -0.25 becomes 0.75.
float Frac(float v) {
    return v - std::floor(v);
}

// True when every pixel is fully opaque: such a picture is drawn without blending.
bool IsOpaque(SDL_Surface* surface) {
    if (!surface->format->Amask) return true;
    // RGBA32 puts the bytes in the order R, G, B, A on any byte order, so alpha is found at x * 4
    // + 3 below.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    // When in doubt the answer is "not opaque": that costs a blend, while a wrong "opaque" would
    // hide what lies beneath.
    if (!rgba) return false;
    bool opaque = SDL_LockSurface(rgba) == 0;
    for (int y = 0; opaque && y < rgba->h; ++y) {
        // Rows are stepped by pitch, as a surface may pad them beyond width * 4 bytes.
        const auto* row = static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch;
        for (int x = 0; x < rgba->w; ++x) {
            if (row[x * 4 + 3] != 255) {
                opaque = false;
                break;
            }
        }
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return opaque;
}

// Rectangles that merely touch along an edge do not overlap, as their intersection is empty.
bool Overlap(const SDL_Rect& a, const SDL_Rect& b) {
    SDL_Rect out;
    return SDL_IntersectRect(&a, &b, &out) == SDL_TRUE;
}

// Builds textured triangles over a draw item's quad. (s, t) is the place in the quad (0..1,
// t up); (u, v) the place in the texture (0..1, v up).
class Mesh {
public:
    // The item is held by reference, so it must outlive the mesh. The second constructor lets a
    // text's outline use another colour than the item's.
    Mesh(const DrawItem& item, int canvasHeight) : Mesh(item, canvasHeight, item.color) {}
    Mesh(const DrawItem& item, int canvasHeight, Color color)
        : item_(item), height_(static_cast<float>(canvasHeight)), color_(ToSdl(color)) {}
    // Blends along the bottom edge (corners 0 to 1) and the top edge (3 to 2) by s, then between
    // the two by t, so turned and scaled quads need no special case. Values outside 0..1 extend
    // past the quad. Both y and v are flipped here, and callers work with up as positive
    // throughout.
    void Vertex(float s, float t, float u, float v) {
        const glm::vec2 bottom = glm::mix(item_.corners[0], item_.corners[1], s);
        const glm::vec2 top = glm::mix(item_.corners[3], item_.corners[2], s);
        const glm::vec2 p = glm::mix(bottom, top, t);
        vertices_.push_back({{p.x, height_ - p.y}, color_, {u, 1.0f - v}});
    }
    void Piece(float s0, float s1, float t0, float t1, float u0, float u1, float v0, float v1) {
        // Callers rely on this to pass pieces that may be empty, such as the unused ones of a
        // wrapped texture or a nine-piece middle squeezed to nothing.
        if (s1 <= s0 || t1 <= t0) return;
        const int base = static_cast<int>(vertices_.size());
        Vertex(s0, t0, u0, v0);
        Vertex(s1, t0, u1, v0);
        Vertex(s1, t1, u1, v1);
        Vertex(s0, t1, u0, v1);
        for (int i : {0, 1, 2, 0, 2, 3}) indices_.push_back(base + i);
    }
    // Joins the last three vertices, so it must follow exactly three Vertex calls.
    void Triangle() {
        const int base = static_cast<int>(vertices_.size()) - 3;
        for (int i : {0, 1, 2}) indices_.push_back(base + i);
    }
    // Clipping comes from the renderer and blending from the texture, so both must be set before
    // this call.
    void Draw(SDL_Renderer* r, SDL_Texture* texture) {
        if (!indices_.empty())
            SDL_RenderGeometry(r, texture, vertices_.data(), static_cast<int>(vertices_.size()),
                               indices_.data(), static_cast<int>(indices_.size()));
    }

private:
    const DrawItem& item_;
    float height_;
    SDL_Color color_;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
};

// A part of the quad in 0..1. S and T carry a place within the part to the whole quad: with s0 =
// 0.25 and s1 = 0.75, S(0.2) is 0.35. The defaults cover the whole quad.
struct Region {
    float s0 = 0, s1 = 1, t0 = 0, t1 = 1;
    float S(float a) const { return s0 + (s1 - s0) * a; }
    float T(float b) const { return t0 + (t1 - t0) * b; }
};

// The part of the quad a picture of the given aspect fills when its aspect is kept.
Region FitAspect(const DrawItem& item, float aspect) {
    Region r;
    const float w = item.size.x, h = item.size.y;
    // Without a usable size or aspect the whole quad is returned, which also avoids dividing by
    // zero.
    if (w <= 0 || h <= 0 || aspect <= 0) return r;
    if (w / h > aspect) {
        // For a 200 x 100 item and a square picture, k = 100 * 1 / 200 = 0.5, so the picture fills
        // s from 0.25 to 0.75 and is centred.
        const float k = h * aspect / w;
        r.s0 = (1 - k) / 2;
        r.s1 = r.s0 + k;
    } else {
        const float k = w / aspect / h;
        r.t0 = (1 - k) / 2;
        r.t1 = r.t0 + k;
    }
    return r;
}

// Covers the filled sector with a fan of triangles around the centre. Each outer point serves both
// as place in the region and as place in the texture, so the picture is uncovered, not squeezed.
void RadialFill(Mesh& mesh, const Region& r, const DrawItem& item) {
    static constexpr float kStart[4] = {-kPi / 2, 0, kPi / 2, kPi};  // bottom, right, top, left
    const float start = kStart[std::clamp(item.fillOrigin, 0, 3)];
    // Angles grow counter-clockwise because t points up; a clockwise fill therefore sweeps through
    // negative angles.
    const float sweep = 2 * kPi * item.fillAmount * (item.fillClockwise ? -1.0f : 1.0f);
    // A full turn takes 128 steps, so the corners, 45 degrees from each starting side, fall on
    // step ends (16 steps). A quarter takes 32, and tiny amounts still get 4.
    const int steps = std::max(4, static_cast<int>(128 * item.fillAmount));
    // Stretches the direction until its larger component is 0.5, which puts the point on the
    // border of the unit square instead of on a circle: 45 degrees gives (1, 1), 0 degrees gives
    // (1, 0.5).
    auto edge = [&](float angle) {
        const glm::vec2 d{std::cos(angle), std::sin(angle)};
        return glm::vec2(0.5f) + d * (0.5f / std::max(std::abs(d.x), std::abs(d.y)));
    };
    for (int k = 0; k < steps; ++k) {
        const glm::vec2 a = edge(start + sweep * static_cast<float>(k) / static_cast<float>(steps));
        const glm::vec2 b =
            edge(start + sweep * static_cast<float>(k + 1) / static_cast<float>(steps));
        mesh.Vertex(r.S(0.5f), r.T(0.5f), 0.5f, 0.5f);
        mesh.Vertex(r.S(a.x), r.T(a.y), a.x, a.y);
        mesh.Vertex(r.S(b.x), r.T(b.y), b.x, b.y);
        mesh.Triangle();
    }
}

// A nine-piece picture (a panel's frame): `slice` is its border in texture pixels.
void SlicedPieces(Mesh& mesh, const DrawItem& item, glm::vec4 slice, int texWidth, int texHeight) {
    // Borders keep their size on screen (texture pixels times the item's pixel scale); the
    // middle stretches. Borders wider than the item shrink together.
    glm::vec4 screen = slice * item.pixelScale;  // left, right, top, bottom
    // Borders of 30 and 30 on an item 40 wide give kx = 40 / 60, so each becomes 20 wide and the
    // middle column vanishes. Width and height shrink independently.
    const float kx = screen.x + screen.y > item.size.x ? item.size.x / (screen.x + screen.y) : 1;
    const float ky = screen.z + screen.w > item.size.y ? item.size.y / (screen.z + screen.w) : 1;
    screen *= glm::vec4(kx, kx, ky, ky);
    const float w = static_cast<float>(texWidth), h = static_cast<float>(texHeight);
    // The cuts across the item use the scaled borders, those across the texture the original ones.
    // With a left border of 16 in a 64-wide texture on a 200-wide item at scale 1, s is cut at
    // 0.08 and u at 0.25.
    const float s[4] = {0, screen.x / item.size.x, 1 - screen.y / item.size.x, 1};
    const float u[4] = {0, slice.x / w, 1 - slice.y / w, 1};
    // As t and v run upwards, the bottom border (w) comes first and the top one (z) is taken off
    // the end.
    const float t[4] = {0, screen.w / item.size.y, 1 - screen.z / item.size.y, 1};  // up
    const float v[4] = {0, slice.w / h, 1 - slice.z / h, 1};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            mesh.Piece(s[i], s[i + 1], t[j], t[j + 1], u[i], u[i + 1], v[j], v[j + 1]);
    }
}

}  // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, glm::ivec2 canvasSize,
                         std::filesystem::path assetsFolder, std::filesystem::path fontFile)
    : renderer_(renderer), canvas_(canvasSize), assets_(std::move(assetsFolder)) {
    // Failure here is logged, not fatal: fontFile_ is set only once the font has opened, and
    // sprites are drawn without it.
    if (TTF_WasInit() == 0 && TTF_Init() != 0) {
        Log::Error("Texts cannot be drawn: {0}", TTF_GetError());
    } else if (TTF_Font* probe = TTF_OpenFont(fontFile.string().c_str(), 12)) {
        // This font merely proves that the file can be opened; Font opens it again for each size
        // and style.
        TTF_CloseFont(probe);
        fontFile_ = std::move(fontFile);
    } else {
        Log::Error("Texts cannot be drawn: the font {0} cannot be opened", fontFile.string());
    }
}

// Must run while the renderer still exists, because SDL destroys a renderer's textures along with
// it. Fonts are closed before TTF_Quit, as closing them needs the library. The renderer itself is
// left to its owner.
SdlRenderer::~SdlRenderer() {
    if (canvasTexture_) SDL_DestroyTexture(canvasTexture_);
    for (auto& [id, t] : spriteTextures_) SDL_DestroyTexture(t.texture);
    for (auto& [key, t] : textTextures_) SDL_DestroyTexture(t.first.texture);
    for (auto& [key, f] : fonts_) TTF_CloseFont(f);
    if (TTF_WasInit()) TTF_Quit();
}

// The table is kept by pointer, so it must stay alive while in use; null is allowed. Textures
// already made stay cached and are replaced when the sprite's imageVersion differs.
void SdlRenderer::SetSprites(const SpriteTable* sprites) {
    // Each texture is made when its sprite is first drawn: the menu never holds the wheel's or
    // the levels' pictures, which would keep every picture of the game in memory.
    sprites_ = sprites;
}

// Finds or makes the texture for a sprite id. The source is, in order, the image held in memory,
// the sprite's file, the built-in particle, and last a plain white square.
const SdlRenderer::Texture& SdlRenderer::SpriteTexture(const std::string& id) {
    const SpriteData* data = sprites_ && !id.empty() ? sprites_->Find(id) : nullptr;
    const unsigned version = data ? data->imageVersion : 0;
    if (auto it = spriteTextures_.find(id); it != spriteTextures_.end()) {
        if (it->second.version == version) return it->second;
        SDL_DestroyTexture(it->second.texture);  // a new image came in
        spriteTextures_.erase(it);
    }
    SDL_Surface* surface = nullptr;
    if (data && data->image) {
        const RgbaImage& image = *data->image;
        // This surface borrows the image's pixels instead of copying them, and freeing it leaves
        // them alone. The const_cast is there because SDL takes a non-const pointer; the pixels
        // are only read.
        surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(image.pixels.data()),
                                                     image.width, image.height, 32, image.width * 4,
                                                     SDL_PIXELFORMAT_RGBA32);
        // The texture is made from it below, while the image still holds the pixels.
    } else if (data && !data->file.empty()) {
        surface = LoadArt(assets_ / data->file, data->pixels);
        if (!surface)
            Log::Error("The sprite {0} cannot load {1}: {2}", id, data->file, IMG_GetError());
    } else if (id == "particle") {
        surface = LoadSvgText(kParticleSvg, {64, 64});
    }
    // Reached for unknown and empty ids as well as for failed loads. The substitute is cached like
    // a real picture, so a broken file is tried and logged once per image version, not on each
    // frame.
    if (!surface) {
        // A plain quad in the item's colour.
        surface = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_RGBA32);
        if (surface)
            SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 255, 255, 255, 255));
    }
    Texture tex;
    tex.version = version;
    if (surface) {
        tex.texture = SDL_CreateTextureFromSurface(renderer_, surface);
        tex.width = surface->w;
        tex.height = surface->h;
        // Opacity has to be read from the surface before it is freed; Covers and DrawSprite later
        // rely on the stored answer.
        tex.opaque = IsOpaque(surface);
        SDL_FreeSurface(surface);
        if (tex.texture) SDL_SetTextureBlendMode(tex.texture, SDL_BLENDMODE_BLEND);
    }
    return spriteTextures_[id] = tex;
}

// Style and outline are settings of the font object itself, so each combination gets its own
// object; sharing one would change the look of other texts. A failed open is cached as null and
// not tried again.
TTF_Font* SdlRenderer::Font(int pixels, bool bold, int outline) {
    const auto key = std::make_tuple(pixels, bold, outline);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    TTF_Font* font = TTF_OpenFont(fontFile_.string().c_str(), pixels);
    if (font && bold) TTF_SetFontStyle(font, TTF_STYLE_BOLD);
    if (font && outline > 0) TTF_SetFontOutline(font, outline);
    return fonts_[key] = font;
}

const SdlRenderer::Texture* SdlRenderer::TextTexture(const TextKey& key) {
    if (auto it = textTextures_.find(key); it != textTextures_.end()) {
        // Each use renews the stamp that EvictTexts checks.
        it->second.second = frame_;
        return &it->second.first;
    }
    if (!HasFont()) return nullptr;
    TTF_Font* font = Font(key.pixels, key.bold, key.outline);
    // The same font without outline, which gives RenderTabular the plain widths for its layout.
    TTF_Font* plain = key.outline > 0 ? Font(key.pixels, key.bold, 0) : font;
    if (!font || !plain) return nullptr;
    SDL_Surface* surface = nullptr;
    if (key.tabular) {
        surface = RenderTabular(font, plain, key.text, key.outline);
    } else {
        // Alignment is not part of the font's key, so fonts are shared between alignments and it
        // must be set before each rendering.
        TTF_SetFontWrappedAlign(font, key.align);
        // An outlined rendering is 2 outlines wider; wrap it where the plain text wraps.
        const int wrap = key.wrap > 0 ? key.wrap + 2 * key.outline : 0;
        // Texts are rendered white and tinted through the vertex colours, so one texture serves
        // all colours and fades. A wrap of 200 with an outline of 3 becomes 206; a wrap of 0
        // breaks at newlines alone.
        surface = TTF_RenderUTF8_Blended_Wrapped(
            font, key.text.c_str(), SDL_Color{255, 255, 255, 255}, static_cast<Uint32>(wrap));
    }
    if (!surface) return nullptr;
    Texture tex{SDL_CreateTextureFromSurface(renderer_, surface), surface->w, surface->h};
    SDL_FreeSurface(surface);
    auto& entry = textTextures_[key];
    // The entry is stored even if the texture could not be made, so callers must check the texture
    // as well as the pointer.
    entry = {tex, frame_};
    return &entry.first;
}

SDL_Surface* SdlRenderer::RenderTabular(TTF_Font* font, TTF_Font* plain, const std::string& text,
                                        int outline) {
    // Digits sit centred in cells as wide as the widest digit, other runs as the font sets
    // them, so a counter keeps its width and its digits keep their places as it changes.
    int cell = 0;
    for (Uint32 d = '0'; d <= '9'; ++d) {
        int advance = 0;
        // Measured with the plain font, so the outlined rendering gets the same cells as the text
        // laid over it.
        if (TTF_GlyphMetrics32(plain, d, nullptr, nullptr, nullptr, nullptr, &advance) == 0)
            cell = std::max(cell, advance);
    }
    struct Run {
        std::string text;
        bool digit;
    };
    std::vector<Run> runs;
    // Going byte by byte is fine for UTF-8: bytes of multi-byte characters never fall in '0'..'9',
    // so they stay together in one run. "12:05" splits into "1", "2", ":", "0", "5".
    for (char ch : text) {
        const bool digit = ch >= '0' && ch <= '9';
        if (runs.empty() || digit || runs.back().digit)
            runs.push_back({std::string(1, ch), digit});
        else
            runs.back().text += ch;
    }
    std::vector<std::pair<SDL_Surface*, int>> pieces;  // surface and its x
    int x = 0;
    for (const Run& run : runs) {
        int w = 0;
        TTF_SizeUTF8(plain, run.text.c_str(), &w, nullptr);
        SDL_Surface* piece =
            TTF_RenderUTF8_Blended(font, run.text.c_str(), SDL_Color{255, 255, 255, 255});
        const int width = run.digit ? cell : w;
        // A digit 8 wide in a cell of 12 is moved right by 2. If a piece fails to render, its
        // width still counts, so the rest keeps its place.
        if (piece) pieces.emplace_back(piece, x + (run.digit ? (cell - w) / 2 : 0));
        x += width;
    }
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, std::max(1, x + 2 * outline),
                                                      TTF_FontHeight(plain) + 2 * outline, 32,
                                                      SDL_PIXELFORMAT_ARGB8888);
    for (auto& [piece, px] : pieces) {
        if (out) {
            // Outlined pieces are wider than their cells and reach into their neighbours; blending
            // keeps what is already there, where a plain copy would overwrite it with transparent
            // pixels.
            SDL_SetSurfaceBlendMode(piece, SDL_BLENDMODE_BLEND);
            SDL_Rect dst{px, 0, piece->w, piece->h};
            SDL_BlitSurface(piece, nullptr, out, &dst);
        }
        // Pieces are freed even when the output surface could not be made.
        SDL_FreeSurface(piece);
    }
    return out;
}

// Runs once every kTextKeepFrames frames, so a text can outlive its limit: last used in frame 1,
// it is 119 frames old at frame 120 and stays, then goes at frame 240. The texture is destroyed
// before its entry is erased, as nothing else would free it.
void SdlRenderer::EvictTexts() {
    std::erase_if(textTextures_, [&](auto& kv) {
        if (frame_ - kv.second.second < kTextKeepFrames) return false;
        SDL_DestroyTexture(kv.second.first.texture);
        return true;
    });
}

void SdlRenderer::DrawSprite(const DrawItem& item) {
    const Texture& tex = SpriteTexture(item.sprite);
    if (!tex.texture) return;
    Mesh mesh(item, canvas_.y);
    const Region r =
        item.preserveAspect && tex.height > 0
            ? FitAspect(item, static_cast<float>(tex.width) / static_cast<float>(tex.height))
            : Region{};
    const float amount = item.fillAmount;
    switch (item.fill) {
        case FillMethod::Horizontal: {
            // Origin 1 fills from the right: an amount of 0.3 covers 0.7 to 1. The same range is
            // used for the texture, so the picture is cut off, not squeezed.
            const float a0 = item.fillOrigin == 1 ? 1 - amount : 0,
                        a1 = item.fillOrigin == 1 ? 1 : amount;
            mesh.Piece(r.S(a0), r.S(a1), r.t0, r.t1, a0, a1, 0, 1);
            break;
        }
        case FillMethod::Vertical: {
            // Origin 1 fills from the top, since t points up: an amount of 0.25 covers 0.75 to 1.
            const float b0 = item.fillOrigin == 1 ? 1 - amount : 0,
                        b1 = item.fillOrigin == 1 ? 1 : amount;
            mesh.Piece(r.s0, r.s1, r.T(b0), r.T(b1), 0, 1, b0, b1);
            break;
        }
        case FillMethod::Radial360:
            // RadialFill makes at least 4 steps whatever the amount, so zero is stopped here.
            if (amount > 0) RadialFill(mesh, r, item);
            break;
        case FillMethod::None:
        default: {
            const SpriteData* data = sprites_ ? sprites_->Find(item.sprite) : nullptr;
            // A sliced sprite fills the whole item: neither the kept aspect nor the texture offset
            // applies to it.
            if (data && data->slice != glm::vec4(0.0f) && tex.width > 0 && tex.height > 0) {
                SlicedPieces(mesh, item, data->slice, tex.width, tex.height);
                break;
            }
            // A texture offset wraps: the quad shows the texture from the offset on, in up to four
            // pieces.
            const float ox = Frac(item.textureOffset.x), oy = Frac(item.textureOffset.y);
            // With ox = 0.25, the quad's first 0.75 shows u from 0.25 to 1 and the rest shows 0 to
            // 0.25. Without an offset sx and ty are 1, so three of the four pieces are empty and
            // Piece drops them.
            const float sx = 1 - ox, ty = 1 - oy;
            for (int i = 0; i < 2; ++i) {
                for (int j = 0; j < 2; ++j) {
                    const float s0 = i ? sx : 0, s1 = i ? 1 : sx, t0 = j ? ty : 0, t1 = j ? 1 : ty;
                    mesh.Piece(r.S(s0), r.S(s1), r.T(t0), r.T(t1), i ? 0 : ox, i ? ox : 1,
                               j ? 0 : oy, j ? oy : 1);
                }
            }
        }
    }
    // An opaque picture hides what is under it: no need to read that back and blend.
    const bool solid = tex.opaque && ToSdl(item.color).a == 255;
    if (solid) SDL_SetTextureBlendMode(tex.texture, SDL_BLENDMODE_NONE);
    mesh.Draw(renderer_, tex.texture);
    // The texture is cached and shared, so blending must be restored: the next item using it may
    // be faded.
    if (solid) SDL_SetTextureBlendMode(tex.texture, SDL_BLENDMODE_BLEND);
    if (sprites_ && !item.sprite.empty()) {
        // Drawn after the picture so that it lies on top, under the clip Paint has already set.
        if (const SpriteData* data = sprites_->Find(item.sprite); data && !data->label.empty())
            DrawLabel(item, *data);
    }
}

// Starts from a copy, so the label keeps the item's corners and clip and turns with it. DrawLabel
// and KeepTexts both build it here; otherwise their cache keys could drift apart.
DrawItem SdlRenderer::LabelOf(const DrawItem& item, const SpriteData& sprite) {
    DrawItem label = item;
    label.kind = DrawItem::Kind::Text;
    label.text = sprite.label;
    // The label fades with its sprite through the item's alpha.
    label.color = {sprite.labelColor.r, sprite.labelColor.g, sprite.labelColor.b,
                   sprite.labelColor.a * item.color.a};
    // Half the shorter side: a 120 x 80 item gets 40-pixel text.
    label.fontPixels = std::min(item.size.x, item.size.y) * 0.5f;
    label.alignment = TextAnchor::MiddleCenter;
    label.wrap = false;
    label.bold = true;
    label.outlinePixels = 0;
    label.tabularDigits = false;
    return label;
}

void SdlRenderer::DrawLabel(const DrawItem& item, const SpriteData& sprite) {
    DrawText(LabelOf(item, sprite));
}

SdlRenderer::TextKey SdlRenderer::KeyOf(const DrawItem& item) {
    static constexpr int kWrapAlign[3] = {TTF_WRAPPED_ALIGN_LEFT, TTF_WRAPPED_ALIGN_CENTER,
                                          TTF_WRAPPED_ALIGN_RIGHT};
    // The outline is left at 0, and callers set it for the second, outlined rendering. Colour is
    // absent because tinting happens at drawing time. The wrap width is at least 1, since 0 stands
    // for no wrapping, and tabular texts are not wrapped.
    return {item.text,
            static_cast<int>(std::lround(item.fontPixels)),
            item.bold,
            item.wrap && !item.tabularDigits
                ? std::max(1, static_cast<int>(std::lround(item.size.x)))
                : 0,
            kWrapAlign[static_cast<int>(item.alignment) % 3],
            0,
            item.tabularDigits};
}

// Renews the stamps of an item's text textures without making any: first the plain one, then the
// outlined one. The keys must match those DrawText uses.
void SdlRenderer::KeepTexts(const DrawItem& item) {
    auto keep = [&](TextKey key, float outline) {
        if (auto it = textTextures_.find(key); it != textTextures_.end())
            it->second.second = frame_;
        key.outline = static_cast<int>(std::lround(outline));
        if (auto it = textTextures_.find(key); it != textTextures_.end())
            it->second.second = frame_;
    };
    if (item.kind == DrawItem::Kind::Text) {
        keep(KeyOf(item), item.outlinePixels);
    } else if (const SpriteData* data = sprites_ ? sprites_->Find(item.sprite) : nullptr;
               data && !data->label.empty()) {
        keep(KeyOf(LabelOf(item, *data)), 0);
    }
}

void SdlRenderer::DrawText(const DrawItem& item) {
    const int pixels = static_cast<int>(std::lround(item.fontPixels));
    // Besides skipping unreadably small texts, this protects the divisions by the item's size
    // below.
    if (pixels < 2 || item.size.x <= 0 || item.size.y <= 0) return;
    // Alignments count row by row: 5 gives column 2 and row 1, the middle right.
    const int column = static_cast<int>(item.alignment) % 3;  // left, centre, right
    const int row = static_cast<int>(item.alignment) / 3;     // upper, middle, lower
    TextKey key = KeyOf(item);
    const Texture* tex = TextTexture(key);
    if (!tex || !tex->texture) return;
    // Placed in the item's own rectangle (x right, y down from its top left), then carried
    // onto its turned and scaled quad.
    const float w = static_cast<float>(tex->width), h = static_cast<float>(tex->height);
    // The column times half the free width: text 80 wide in an item of 200 starts at 0, 60 or 120.
    // Text wider than the item gives a negative start and sticks out on the left or on both sides.
    const float x = (item.size.x - w) * 0.5f * static_cast<float>(column);
    const float y = (item.size.y - h) * 0.5f * static_cast<float>(row);
    auto place = [&](const Texture& t, float left, float top, Color color) {
        Mesh mesh(item, canvas_.y, color);
        const float s0 = left / item.size.x,
                    s1 = (left + static_cast<float>(t.width)) / item.size.x;
        // Turns a distance from the top into t, which points up: 20 down and 30 high in an item of
        // 100 gives t from 0.5 to 0.8.
        const float t1 = 1 - top / item.size.y,
                    t0 = 1 - (top + static_cast<float>(t.height)) / item.size.y;
        mesh.Piece(s0, s1, t0, t1, 0, 1, 0, 1);
        mesh.Draw(renderer_, t.texture);
    };
    const int outline = static_cast<int>(std::lround(item.outlinePixels));
    if (outline > 0 && item.outlineColor.a > 0) {
        key.outline = outline;
        // The text's own entry is still held through tex while this lookup may insert another, so
        // the cache must be a map that keeps its entries' addresses on insertion.
        if (const Texture* back = TextTexture(key); back && back->texture) {
            Color c = item.outlineColor;
            c.a *= item.color.a;
            // The outlined texture has the outline's width as a margin on each side, so moving it
            // up and left by that much centres it behind the text, which is drawn afterwards.
            place(*back, x - static_cast<float>(outline), y - static_cast<float>(outline), c);
        }
    }
    place(*tex, x, y, item.color);
}

// Combines the region being repainted with the item's own mask. False means that nothing would
// show and leaves SDL's clip as it was, so the caller must skip the item.
bool SdlRenderer::SetClip(const DrawItem& item) {
    std::optional<SDL_Rect> clip = region_;
    if (item.clipped) {
        // The mask is rounded outwards and flipped to y down: on a canvas 600 high, y from 100 to
        // 250.5 gives rows 349 to 500.
        const int left = static_cast<int>(std::floor(item.clip.min.x));
        const int right = static_cast<int>(std::ceil(item.clip.Max().x));
        const int top =
            static_cast<int>(std::floor(static_cast<float>(canvas_.y) - item.clip.Max().y));
        const int bottom =
            static_cast<int>(std::ceil(static_cast<float>(canvas_.y) - item.clip.min.y));
        SDL_Rect mask{left, top, right - left, bottom - top};
        if (clip && SDL_IntersectRect(&mask, &*clip, &mask) != SDL_TRUE) return false;
        clip = mask;
    }
    // SDL takes an empty rectangle for no clipping at all.
    if (clip && (clip->w <= 0 || clip->h <= 0)) return false;
    // Null removes the clip left by the item before.
    SDL_RenderSetClipRect(renderer_, clip ? &*clip : nullptr);
    return true;
}

float SdlRenderer::PixelScale() const {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0) return 1;
    // The smaller ratio lets the whole canvas fit: an output of 1920 x 1200 for a canvas of 1280 x
    // 720 gives min(1.5, 1.67) = 1.5.
    return std::min(static_cast<float>(w) / static_cast<float>(canvas_.x),
                    static_cast<float>(h) / static_cast<float>(canvas_.y));
}

// Makes the kept canvas as large as the canvas appears in the window, 1920 x 1080 in the case of
// scale 1.5 above, and makes it anew when that size changes. False sends Draw to the window
// directly.
bool SdlRenderer::KeepCanvas() {
    const float k = PixelScale();
    const glm::ivec2 pixels{std::max(1, static_cast<int>(std::lround(canvas_.x * k))),
                            std::max(1, static_cast<int>(std::lround(canvas_.y * k)))};
    // The size is recorded even when creation fails, so a failure is not retried until the size
    // changes.
    if (pixels == canvasPixels_) return canvasTexture_ != nullptr;  // made, or cannot be
    if (canvasTexture_) SDL_DestroyTexture(canvasTexture_);
    // A new texture has no picture yet, so the next Draw must paint all of it, not just regions.
    canvasKept_ = false;
    canvasTexture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                       SDL_TEXTUREACCESS_TARGET, pixels.x, pixels.y);
    canvasPixels_ = pixels;
    if (!canvasTexture_) return false;
    // Copied pixel for pixel onto the window, over nothing.
    SDL_SetTextureBlendMode(canvasTexture_, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(canvasTexture_, SDL_ScaleModeNearest);
    return true;
}

// An opaque, unturned, unclipped picture over the whole of the area hides everything before it.
bool SdlRenderer::Covers(const DrawItem& item, const SDL_Rect& area) const {
    if (item.kind != DrawItem::Kind::Sprite || item.clipped || item.preserveAspect ||
        item.fill != FillMethod::None || ToSdl(item.color).a != 255)
        return false;
    const glm::vec2* c = item.corners;
    // The exact comparison accepts only quads with level and upright edges; for a turned one the
    // bounds would claim more than the quad covers.
    if (c[0].y != c[1].y || c[2].y != c[3].y || c[0].x != c[3].x || c[1].x != c[2].x) return false;
    // Looks up without loading, as this method is const. Draw has asked for all sprite textures
    // beforehand; one that is not found merely counts as not covering.
    const auto it = spriteTextures_.find(item.sprite);
    if (it == spriteTextures_.end() || !it->second.opaque || !it->second.texture) return false;
    const float h = static_cast<float>(canvas_.y);
    const ScreenRect b = item.Bounds();
    return b.min.x <= static_cast<float>(area.x) &&
           b.Max().x >= static_cast<float>(area.x + area.w) &&
           h - b.Max().y <= static_cast<float>(area.y) &&
           h - b.min.y >= static_cast<float>(area.y + area.h);
}

size_t SdlRenderer::FirstShown(const DrawList& list) const {
    const SDL_Rect area = region_.value_or(SDL_Rect{0, 0, canvas_.x, canvas_.y});
    // Searches from the end for the last covering item: if item 6 of 10 covers the area, items 0
    // to 5 are skipped. The decrement inside the test keeps the unsigned index from wrapping, also
    // for an empty list.
    for (size_t i = list.size(); i-- > 0;) {
        if (Covers(list[i], area)) return i;
    }
    return 0;
}

// Whole canvas pixels (y down) around a region, with a margin for filtered edges; nothing when
// it lies off the canvas.
std::optional<SDL_Rect> SdlRenderer::PixelsOf(const ScreenRect& region) const {
    const float h = static_cast<float>(canvas_.y);
    // A region from x = 10.4 to 20.2 becomes 8 to 23, before being cut to the canvas.
    const int left = static_cast<int>(std::floor(region.min.x)) - 2;
    const int top = static_cast<int>(std::floor(h - region.Max().y)) - 2;
    const int right = static_cast<int>(std::ceil(region.Max().x)) + 2;
    const int bottom = static_cast<int>(std::ceil(h - region.min.y)) + 2;
    const SDL_Rect wanted{left, top, right - left, bottom - top};
    const SDL_Rect all{0, 0, canvas_.x, canvas_.y};
    SDL_Rect part;
    if (SDL_IntersectRect(&wanted, &all, &part) != SDL_TRUE) return std::nullopt;
    return part;
}

void SdlRenderer::Draw(const DrawList& list, const std::vector<ScreenRect>* regions) {
    // Counted before any drawing, so texts used in this frame carry its number.
    ++frame_;
    for (const DrawItem& item : list) {
        // Covers judges opacity from the cached textures, so they must be loaded before Paint
        // starts. This also replaces outdated images.
        if (item.kind == DrawItem::Kind::Sprite) SpriteTexture(item.sprite);  // its opacity
    }
    // A whole frame goes straight to the window; parts are drawn over the kept picture, which a
    // whole frame drawn into it first provides.
    if (!regions || !KeepCanvas()) {
        // The window is about to get a newer picture than the kept one, so that one may no longer
        // serve as a base for regions.
        canvasKept_ = false;
        SDL_RenderSetClipRect(renderer_, nullptr);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        Paint(list);
    } else {
        SDL_SetRenderTarget(renderer_, canvasTexture_);
        // The texture has window pixels while items use canvas units, so this scale bridges the
        // two: 1920 / 1280 = 1.5.
        const float k = static_cast<float>(canvasPixels_.x) / static_cast<float>(canvas_.x);
        SDL_RenderSetScale(renderer_, k, k);
        if (canvasKept_) {
            for (const ScreenRect& region : *regions) {
                region_ = PixelsOf(region);
                // Regions off the canvas give nothing and must be skipped: an unset region_ would
                // make Paint draw the whole canvas.
                if (region_) Paint(list);
            }
            // Left set, it would confine later whole frames to the last region.
            region_.reset();
        } else {
            SDL_RenderSetClipRect(renderer_, nullptr);
            SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
            SDL_RenderClear(renderer_);
            Paint(list);
            canvasKept_ = true;
        }
        SDL_RenderSetClipRect(renderer_, nullptr);
        // SDL restores the window's own scale and logical size along with the target, so the scale
        // set above ends here.
        SDL_SetRenderTarget(renderer_, nullptr);
        ShowAgain();
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
    if (frame_ % kTextKeepFrames == 0) EvictTexts();
}

void SdlRenderer::Paint(const DrawList& list) {
    const SDL_Rect area = region_.value_or(SDL_Rect{0, 0, canvas_.x, canvas_.y});
    const float h = static_cast<float>(canvas_.y);
    for (size_t i = FirstShown(list); i < list.size(); ++i) {
        const DrawItem& item = list[i];
        if (item.kind == DrawItem::Kind::Clear) {
            // Fills just the area being painted. SDL_RenderClear ignores the clip and would wipe
            // the kept picture outside the region. Blending is off and alpha fixed at 255, so the
            // colour replaces what was there.
            const SDL_Color c = ToSdl(item.color);
            SDL_RenderSetClipRect(renderer_, region_ ? &*region_ : nullptr);
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, 255);
            SDL_RenderFillRect(renderer_, &area);
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
            continue;
        }
        const ScreenRect b = item.Bounds();
        // One pixel of margin all round for rounding: from x = 10.2 with a width of 5.5, the
        // bounds run from 9 to 18.
        const SDL_Rect bounds{static_cast<int>(std::floor(b.min.x)) - 1,
                              static_cast<int>(std::floor(h - b.Max().y)) - 1,
                              static_cast<int>(std::ceil(b.size.x)) + 3,
                              static_cast<int>(std::ceil(b.size.y)) + 3};
        // Without renewing the stamps, a text outside the repainted regions would age and be
        // evicted while still visible.
        if (!Overlap(bounds, area) || !SetClip(item)) {
            KeepTexts(item);  // still on screen: its textures stay
            continue;
        }
        if (item.kind == DrawItem::Kind::Sprite)
            DrawSprite(item);
        else
            DrawText(item);
    }
}

// Copies the kept picture to the window without painting any item. False means there is none to
// show, so a full Draw is needed.
bool SdlRenderer::ShowAgain() {
    if (!canvasTexture_ || !canvasKept_) return false;
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);  // the letterbox bars
    SDL_RenderCopy(renderer_, canvasTexture_, nullptr, nullptr);
    return true;
}

bool SdlRenderer::SaveScreenshot(const std::filesystem::path& file, std::string* error) {
    // Read the whole window, letterbox bars included.
    SDL_RenderSetLogicalSize(renderer_, 0, 0);
    int w = 0, h = 0;
    // Asked for after logical scaling is off, so the size and the pixels read are those of the
    // real output.
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    // Each step runs only if the one before succeeded, so a missing surface is never read into or
    // saved.
    bool ok = surface && SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32,
                                              surface->pixels, surface->pitch) == 0;
    if (ok) ok = IMG_SavePNG(surface, file.string().c_str()) == 0;
    if (!ok && error) *error = SDL_GetError();
    if (surface) SDL_FreeSurface(surface);
    // There is no early return above, so the logical size comes back on failure too; otherwise
    // later frames would lose their scaling.
    SDL_RenderSetLogicalSize(renderer_, canvas_.x, canvas_.y);
    return ok;
}

}  // namespace engine
