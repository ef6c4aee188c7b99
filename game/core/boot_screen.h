#pragma once
// What the boot scene shows while the start-up gate runs: the title and a spinner, no
// progress. It hides itself once the loading screen has opened (the gate passed), and stops
// the spinner when the gate fails, so only the no-connection popup speaks then.
#include "engine/component.h"
#include "engine/object.h"
#include "game/core/base_manager.h"

namespace engine {
class Registry;
}

namespace game {

class GameManager;
class SceneController;

class BootScreen : public engine::Component {
public:
    void Update() override;

    static void Register(engine::Registry& r);

private:
    engine::Ref<engine::SceneObject> spinner;
    ManagerRef<GameManager> gameManager;
    ManagerRef<SceneController> scenes;
};

}  // namespace game
