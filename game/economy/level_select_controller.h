#pragma once
// The level select: the level table as rows, one area at a time when the area system is on,
// with previous and next buttons between the areas, and the way into endless mode, which
// opens once every level of the first area has been won.
#include <string>
#include <vector>

#include "engine/content/prefab.h"
#include "engine/core/component.h"
#include "engine/fwd.h"
#include "engine/ui/button.h"
#include "engine/ui/ui.h"

namespace game {

class LevelData;

class LevelSelectController : public engine::Component {
public:
    static void Register(engine::Registry& r);

    engine::Prefab levelItemPrefab;
    engine::Ref<engine::Button> nextBtn;
    engine::Ref<engine::Button> prevBtn;
    engine::Ref<engine::SceneObject> levelItemArea;
    engine::Ref<engine::Text> headerText;
    /// The endless entry, and what covers it while it is still locked.
    engine::Ref<engine::Button> endlessBtn;
    engine::Ref<engine::SceneObject> endlessLock;
    /// The page buttons' face, and the greyed face they wear while there is no page that way.
    engine::SpriteRef transitionSprite;
    engine::SpriteRef transitionDisabledSprite;
    int currAreaIndex = 0;
    /// Area names in order of first appearance in the level table.
    std::vector<std::string> areas;
    std::vector<const LevelData*> levels;
    std::vector<engine::Ref<engine::SceneObject>> instantiatedItems;

    /// Bound to the next (true) and previous (false) buttons.
    void SelectArea(bool isIncrement);
    void SpawnLevels();
    void SpawnLevelItem(const LevelData& data);
    void DisableTransitionButton();
    /// Bound to the endless entry: starts an endless run once it is open.
    void PlayEndless();
    bool EndlessOpen() const;

    void Start() override;
};

}  // namespace game
