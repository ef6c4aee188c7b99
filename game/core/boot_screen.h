#pragma once
// What the boot scene shows while the start-up gate runs: the title and a spinner, no
// progress. It hides itself once the loading screen has opened (the gate passed). When the
// gate fails it stops the spinner and takes the title away, so only the no-connection popup
// speaks then and nothing of the title shows cut off above its panel.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/fwd.h"
#include "game/foundations/base_manager.h"

namespace game {

class GameManager;
class SceneController;

class BootScreen : public engine::Component {
public:
    void Update() override;

    static void Register(engine::Registry& r);

private:
    engine::Ref<engine::SceneObject> spinner;
    std::vector<engine::Ref<engine::SceneObject>> title;  ///< the title and its tagline
    ManagerRef<GameManager> gameManager;
    ManagerRef<SceneController> scenes;
};

}  // namespace game
