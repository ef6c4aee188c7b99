#pragma once
// Draws a draw list with SDL2's renderer: sprites as textured geometry (fills, texture
// offsets, preserved aspect), texts with SDL2_ttf. Works in canvas pixels (1080 x 1920 by
// default); SDL letterboxes that canvas into the window. While frames change only parts of
// the picture, it is kept in a texture of the window's pixel size and only those parts are
// drawn again; a frame that changes it all is drawn straight to the window.
#include <SDL_rect.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/draw_list.h"
#include "engine/core/sprite.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

namespace engine {

class SdlRenderer {
public:
    /// `assetsFolder` is where sprite image files live; `fontFile` the TrueType font of texts.
    SdlRenderer(SDL_Renderer* renderer, glm::ivec2 canvasSize, std::filesystem::path assetsFolder,
                std::filesystem::path fontFile);
    ~SdlRenderer();
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    /// Uses a sprite table; a sprite's texture is made the first time it is drawn.
    void SetSprites(const SpriteTable* sprites);
    /// Draws one frame (without presenting it). With regions (canvas pixels, y up) only those
    /// parts are drawn again over the last picture, which must then have been drawn from a
    /// list equal to this one outside them.
    void Draw(const DrawList& list, const std::vector<ScreenRect>* regions = nullptr);
    /// Puts the last picture on the window again (for a screenshot of an unchanged frame);
    /// false when no picture is kept, and the list must be drawn again.
    bool ShowAgain();
    /// Window pixels per canvas pixel.
    float PixelScale() const;
    /// Writes what was last drawn, at the window's resolution, as a PNG; false with a reason.
    bool SaveScreenshot(const std::filesystem::path& file, std::string* error);
    /// The font's file; empty text when none could be opened.
    bool HasFont() const { return !fontFile_.empty(); }

private:
    struct Texture {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
        unsigned version = 0;  ///< the sprite's image version it was made from
        bool opaque = false;   ///< no pixel lets what is under it show through
    };
    struct TextKey {
        std::string text;
        int pixels = 0;
        bool bold = false;
        int wrap = 0;  ///< pixels, 0 for one line
        int align = 0;
        int outline = 0;  ///< pixels; the outline is its own texture drawn under the text
        bool tabular = false;
        auto operator<=>(const TextKey&) const = default;
    };
    const Texture& SpriteTexture(const std::string& id);
    const Texture* TextTexture(const TextKey& key);
    static SDL_Surface* RenderTabular(TTF_Font* font, TTF_Font* plain, const std::string& text,
                                      int outline);
    TTF_Font* Font(int pixels, bool bold, int outline);
    /// Clips to the item's mask and the part being drawn; false when nothing of it shows.
    bool SetClip(const DrawItem& item);
    /// Makes the canvas texture fit the window's current size; false when there can be none.
    bool KeepCanvas();
    std::optional<SDL_Rect> PixelsOf(const ScreenRect& region) const;
    /// Draws the list into the part being drawn (all of the canvas when there is none).
    void Paint(const DrawList& list);
    size_t FirstShown(const DrawList& list) const;
    bool Covers(const DrawItem& item, const SDL_Rect& area) const;
    void DrawSprite(const DrawItem& item);
    void DrawText(const DrawItem& item);
    void DrawLabel(const DrawItem& item, const SpriteData& sprite);
    static DrawItem LabelOf(const DrawItem& item, const SpriteData& sprite);
    static TextKey KeyOf(const DrawItem& item);
    /// Marks the text textures of an item that is shown but not drawn this frame as in use.
    void KeepTexts(const DrawItem& item);
    void EvictTexts();

    SDL_Renderer* renderer_;
    glm::ivec2 canvas_;
    std::filesystem::path assets_;
    std::filesystem::path fontFile_;
    const SpriteTable* sprites_ = nullptr;
    std::map<std::string, Texture> spriteTextures_;
    std::map<TextKey, std::pair<Texture, long>> textTextures_;
    std::map<std::tuple<int, bool, int>, TTF_Font*> fonts_;
    long frame_ = 0;
    SDL_Texture* canvasTexture_ = nullptr;  ///< the kept picture
    bool canvasKept_ = false;               ///< it holds what the window shows
    glm::ivec2 canvasPixels_{0};
    std::optional<SDL_Rect> region_;  ///< the part being drawn, canvas pixels, y down
};

}  // namespace engine
