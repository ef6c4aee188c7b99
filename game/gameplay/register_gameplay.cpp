/*
 * Gathers the gameplay types' registration behind one function, which passes the same registry to
 * each type's static Register in turn. The names and fields stay with the types themselves; what
 * is kept here is the list and its order. A type added to this list needs its header included
 * above as well as its call below.
 */
#include "game/gameplay/register_gameplay.h"

#include "game/gameplay/clock_controller.h"
#include "game/gameplay/collect_objective_controller.h"
#include "game/gameplay/continue_display.h"
#include "game/gameplay/damage_feedback.h"
#include "game/gameplay/drag_move.h"
#include "game/gameplay/game_over_display.h"
#include "game/gameplay/game_scene_changer.h"
#include "game/gameplay/game_scene_controller.h"
#include "game/gameplay/grow_objective_controller.h"
#include "game/gameplay/health_controller.h"
#include "game/gameplay/hold_move.h"
#include "game/gameplay/instructions_controller.h"
#include "game/gameplay/inventory_controller.h"
#include "game/gameplay/item_controller.h"
#include "game/gameplay/item_effect.h"
#include "game/gameplay/item_object_data.h"
#include "game/gameplay/level_data.h"
#include "game/gameplay/level_manager.h"
#include "game/gameplay/level_progress_manager.h"
#include "game/gameplay/objective_controller.h"
#include "game/gameplay/particle_handler.h"
#include "game/gameplay/player_button_blocker.h"
#include "game/gameplay/player_controller.h"
#include "game/gameplay/player_input_area.h"
#include "game/gameplay/player_magnet.h"
#include "game/gameplay/player_model_controller.h"
#include "game/gameplay/resource_controller.h"
#include "game/gameplay/resource_display.h"
#include "game/gameplay/resource_icon_controller.h"
#include "game/gameplay/score_display.h"
#include "game/gameplay/score_manager.h"
#include "game/gameplay/spawner.h"
#include "game/gameplay/streak_chime.h"
#include "game/gameplay/tap_move.h"
#include "game/gameplay/visual_objective_controller.h"

namespace game {

void RegisterGameplayTypes(engine::Registry& r) {
    LevelRating::Register(r);
    LevelData::Register(r);
    LevelManager::Register(r);
    LevelProgressManager::Register(r);
    // Besides the component this registers the InputType enum, and makes OnSelect, Move and
    // OnRelease available by name.
    PlayerController::Register(r);
    HoldMove::Register(r);
    TapMove::Register(r);
    DragMove::Register(r);
    PlayerInputArea::Register(r);
    // Exposes the radius, pull speed and display; timeLeft is left out because it is run-time
    // state set by Activate.
    PlayerMagnet::Register(r);
    // The default rotation and scale are not among its fields: Start reads them from the model in
    // use.
    PlayerModelController::Register(r);
    ResourceController::Register(r);
    HealthController::Register(r);
    // Registers a name without fields, as SpawnParticleEffect adds this component in code and
    // passes its values to Initialize.
    ParticleHandler::Register(r);
    ObjectiveController::Register(r);
    CollectObjectiveController::Register(r);
    VisualObjectiveController::Register(r);
    GrowObjectiveController::Register(r);
    Spawner::Register(r);
    GameSceneChanger::Register(r);
    ScoreManager::Register(r);
    StreakChime::Register(r);
    ClockController::Register(r);
    ItemObjectData::Register(r);
    ItemEffect::Register(r);
    ItemController::Register(r);
    InventoryController::Register(r);
    GameSceneController::Register(r);
    InstructionsController::Register(r);
    ScoreDisplay::Register(r);
    ResourceDisplay::Register(r);
    ResourceIconController::Register(r);
    // Its DisablePlayer, ActivatePlayer and SetHasOpenUi are registered by name too, next to the
    // one field.
    PlayerButtonBlocker::Register(r);
    DamageFeedback::Register(r);
    GameOverDisplay::Register(r);
    ContinueDisplay::Register(r);
}

}  // namespace game
