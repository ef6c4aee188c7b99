#pragma once
// One row of the level select: the level's number and name, the best stars it has earned, a
// lock over levels not yet open, and a tap that starts an open level.
#include <vector>

#include "engine/core/component.h"
#include "engine/fwd.h"
#include "engine/ui/ui.h"

namespace game {

class LevelData;

class LevelItemController : public engine::Component {
public:
    static void Register(engine::Registry& r);

    const LevelData* levelData = nullptr;
    engine::Ref<engine::SceneObject> lockDisplay;
    engine::Ref<engine::Text> levelName;
    engine::Ref<engine::Text> levelNumber;
    /// The row's stars (hidden on a locked row) and one star object per star earned.
    engine::Ref<engine::SceneObject> starsDisplay;
    std::vector<engine::Ref<engine::SceneObject>> stars;

    void Initialize(const LevelData& dataToLoad);
    bool Locked() const;
    /// Bound to the row's button: starts the level unless it is locked.
    void LoadLevel();
};

}  // namespace game
