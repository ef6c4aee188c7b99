/*
 * Draws a value against its maximum either on an existing bar and label or as a freshly built row
 * of icons. DisplayResource picks the mode; in icon mode ShowIcons destroys the previous row,
 * counts the icons needed and has SpawnIcon create them one by one. The icons list holds the
 * current row between calls, so the next call knows what to remove.
 */
#include "game/gameplay/resource_display.h"

#include <fmt/format.h>

#include <cmath>

#include "engine/content/reflect.h"
#include "engine/core/engine.h"
#include "game/gameplay/resource_icon_controller.h"

namespace game {

void ResourceDisplay::Register(engine::Registry& r) {
    engine::RegisterEnum<ResourceDisplayType>(
        r, "ResourceDisplayType",
        {{"bar", ResourceDisplayType::bar}, {"icon", ResourceDisplayType::icon}});
    engine::RegisterComponent<ResourceDisplay>(r, "ResourceDisplay")
        .Field("resourceBar", &ResourceDisplay::resourceBar)
        .Field("resourceBG", &ResourceDisplay::resourceBG)
        .Field("countText", &ResourceDisplay::countText)
        .Field("iconPrefab", &ResourceDisplay::iconPrefab)
        .Field("iconParent", &ResourceDisplay::iconParent)
        .Field("showEmptyIcon", &ResourceDisplay::showEmptyIcon)
        .Field("displayType", &ResourceDisplay::displayType);
}

void ResourceDisplay::DisplayResource(float curr, float max) {
    if (displayType == ResourceDisplayType::icon) {
        ShowIcons(curr, max);
        return;
    }
    // A maximum of 0 shows an empty bar instead of dividing by zero.
    if (engine::Image* bar = resourceBar.Get()) bar->SetFillAmount(max != 0 ? curr / max : 0);
    // {} prints a float in its shortest form: 2 / 3, 2.5 / 5.
    if (engine::Text* text = countText.Get()) text->SetText(fmt::format("{} / {}", curr, max));
}

void ResourceDisplay::ShowIcons(float curr, float max) {
    for (const auto& icon : icons) {
        if (engine::SceneObject* object = icon.Get()) engine::Destroy(object);
    }
    icons.clear();
    if (engine::Image* bar = resourceBar.Get()) bar->SetEnabled(false);
    if (engine::Text* text = countText.Get()) text->SetEnabled(false);
    if (engine::Image* bg = resourceBG.Get()) bg->SetEnabled(false);
    // A started unit counts as a whole icon: 0.2 left still shows one filled icon, and 0 or less
    // shows none.
    const int filled = curr > 0 ? static_cast<int>(std::ceil(curr)) : 0;
    for (int i = 0; i < filled; ++i) SpawnIcon(false);
    const int empty = showEmptyIcon && max - curr > 0 ? static_cast<int>(std::ceil(max - curr)) : 0;
    for (int i = 0; i < empty; ++i) SpawnIcon(true);
}

void ResourceDisplay::SpawnIcon(bool empty) {
    if (!iconPrefab) return;
    // Without an icon parent the icons go under this component's own object.
    engine::SceneObject* holder = iconParent.Get() ? iconParent.Get() : &GetObject();
    engine::SceneObject* icon = engine::Engine::Current().Instantiate(iconPrefab, holder);
    if (!icon) return;
    if (auto* controller = icon->GetComponent<ResourceIconController>())
        controller->Initialize(empty);
    // Only recorded icons are cleared by the next ShowIcons.
    icons.emplace_back(icon);
}

}  // namespace game
