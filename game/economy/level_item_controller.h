#pragma once
// One row of the level select: the level's name, a lock over levels not yet open, and a tap
// that starts an open level.
#include "engine/component.h"
#include "engine/ui.h"

namespace engine {
class Registry;
}

namespace game {

class LevelData;

class LevelItemController : public engine::Component {
public:
    static void Register(engine::Registry& r);

    const LevelData* levelData = nullptr;
    engine::Ref<engine::SceneObject> lockDisplay;
    engine::Ref<engine::Text> levelName;

    void Initialize(const LevelData& dataToLoad);
    /// Bound to the row's button: starts the level unless it is locked.
    void LoadLevel();
};

}  // namespace game
