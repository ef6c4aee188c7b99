#pragma once
// What one frame shows, in drawing order: the camera's clear colour, world sprites and
// particles through the main camera, then the canvases. The window's renderer draws it; a
// headless run builds it on request, so tests and bots can see which texts and pictures are
// on screen without a display.
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "engine/prefab.h"
#include "engine/ui.h"

namespace engine {

class Engine;
class SceneObject;

struct DrawItem {
    enum class Kind { Clear, Sprite, Text };
    Kind kind = Kind::Sprite;
    const SceneObject* object = nullptr;
    Color color{1, 1, 1, 1};
    /// Screen pixels, y up: bottom left, bottom right, top right, top left.
    glm::vec2 corners[4]{};
    // Sprite
    std::string sprite;  ///< sprite table id; empty draws a plain quad
    FillMethod fill = FillMethod::None;
    float fillAmount = 1;
    int fillOrigin = 0;
    bool fillClockwise = true;
    bool preserveAspect = false;
    glm::vec2 textureOffset{0.0f};
    // Text
    std::string text;
    float fontPixels = 0;
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool wrap = true;
    bool bold = false;
    ScreenRect rect;  ///< UI items: the element's rectangle
};

using DrawList = std::vector<DrawItem>;

/// Builds the draw list of the current state of the engine's live scenes.
DrawList BuildDrawList(Engine& engine);

/// Texts on screen, in drawing order (for tests and bots).
std::vector<std::string> VisibleTexts(const DrawList& list);

}  // namespace engine
