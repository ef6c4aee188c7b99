#include "game/gameplay/player_input_area.h"

#include "engine/content/reflect.h"
#include "engine/core/engine.h"
#include "engine/ui/ui_system.h"
#include "game/gameplay/player_controller.h"

namespace game {

void PlayerInputArea::Register(engine::Registry& r) {
    engine::RegisterComponent<PlayerInputArea>(r, "PlayerInputArea")
        .Field("controller", &PlayerInputArea::controller);
}

void PlayerInputArea::Update() {
    engine::Engine& e = engine::Engine::Current();
    const engine::Input& input = e.GetInput();
    if (input.GetMouseButtonDown(0)) {
        // A press that lands on a button or panel belongs to the interface, not to steering.
        const auto* ui = e.GetSystem<engine::UiSystem>();
        pressOnUi_ = ui && ui->HitTest(e, input.MousePosition()) != nullptr;
    }
    if (!input.GetMouseButton(0) || pressOnUi_) return;
    if (PlayerController* player = controller.Get()) player->Move();
}

}  // namespace game
