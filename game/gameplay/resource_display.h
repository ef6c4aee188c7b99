#pragma once
// Shows a resource (the player's health) as a fill bar with "curr / max", or as a row of
// filled and empty icons.
#include <cstdint>
#include <vector>

#include "engine/content/prefab.h"
#include "engine/core/component.h"
#include "engine/fwd.h"
#include "engine/ui/ui.h"

namespace game {

enum class ResourceDisplayType : int32_t { bar = 0, icon = 1 };

class ResourceDisplay : public engine::Component {
public:
    engine::Ref<engine::Image> resourceBar;
    engine::Ref<engine::Image> resourceBG;
    engine::Ref<engine::Text> countText;
    engine::Prefab iconPrefab;
    engine::Ref<engine::SceneObject> iconParent;
    bool showEmptyIcon = false;
    ResourceDisplayType displayType = ResourceDisplayType::bar;
    std::vector<engine::Ref<engine::SceneObject>> icons;

    static void Register(engine::Registry& r);

    void DisplayResource(float curr, float max);

private:
    void ShowIcons(float curr, float max);
    void SpawnIcon(bool empty);
};

}  // namespace game
