#pragma once
// Draws a draw list with SDL2's renderer: sprites as textured geometry (fills, texture
// offsets, preserved aspect), texts with SDL2_ttf. Works in canvas pixels (1080 x 1920 by
// default); SDL letterboxes that canvas into the window.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "engine/draw_list.h"
#include "engine/sprite.h"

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

    /// Uses a sprite table, making every sprite's texture now so that no frame waits for one.
    void SetSprites(const SpriteTable* sprites);
    /// Draws one frame (without presenting it).
    void Draw(const DrawList& list);
    /// Writes what was last drawn, at the window's resolution, as a PNG; false with a reason.
    bool SaveScreenshot(const std::filesystem::path& file, std::string* error);
    /// The font's file; empty text when none could be opened.
    bool HasFont() const { return !fontFile_.empty(); }

private:
    struct Texture {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
        unsigned version = 0;  ///< the sprite's image version it was made from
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
    void SetClip(const DrawItem& item);
    void DrawSprite(const DrawItem& item);
    void DrawText(const DrawItem& item);
    void DrawLabel(const DrawItem& item, const SpriteData& sprite);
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
};

}  // namespace engine
