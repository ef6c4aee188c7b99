/*
 * Moves an index through a list of scenery variants on a frame-time clock and applies the change
 * to the sky, the sceneries, the player's look and the spawners. The clock waits for the level's
 * start event; after that, the signal that shows or hides the player's model resumes or pauses it.
 * Update moves the index first, because SwitchSceneVariant reads it to tell the chosen variant
 * from the rest.
 */
#include "game/gameplay/game_scene_changer.h"

#include "engine/content/reflect.h"
#include "engine/core/engine.h"
#include "engine/tweens/tween.h"
#include "game/core/game_manager.h"
#include "game/gameplay/level_manager.h"
#include "game/gameplay/spawner.h"

namespace game {
namespace {

// Length of the sky and scenery tweens. A sceneDuration above it lets a turn end before the next
// target is read from the current angles.
constexpr float kSwitchSeconds = 1.0f;

void TurnScenery(const SceneVariant& variant) {
    if (engine::SceneObject* scenery = variant.scene.Get()) {
        engine::GetTweens().RotateTo(*scenery, glm::quat(glm::radians(variant.RotAdjust())),
                                     kSwitchSeconds);
    }
}

}  // namespace

// Works in degrees, relative to the present pose: a scenery at y 90 with a moveRot y of 45 gets
// the target y 135.
glm::vec3 SceneVariant::RotAdjust() const {
    const engine::SceneObject* scenery = scene.Get();
    return (scenery ? scenery->GetTransform().EulerAngles() : glm::vec3(0.0f)) + moveRot;
}

void GameSceneChanger::Register(engine::Registry& r) {
    engine::RegisterRecord<SceneVariant>(r, "SceneVariant")
        .Field("id", &SceneVariant::id)
        .Field("spawner", &SceneVariant::spawner)
        .Field("skyMatOffset", &SceneVariant::skyMatOffset)
        .Field("playerId", &SceneVariant::playerId)
        .Field("scene", &SceneVariant::scene)
        .Field("moveRot", &SceneVariant::moveRot);
    engine::RegisterComponent<GameSceneChanger>(r, "GameSceneChanger")
        .Field("sceneVariants", &GameSceneChanger::sceneVariants)
        .Field("sceneDuration", &GameSceneChanger::sceneDuration)
        .Field("skyDome", &GameSceneChanger::skyDome);
}

std::string GameSceneChanger::CurrSceneVariant() const {
    if (currIndex < 0 || currIndex >= static_cast<int>(sceneVariants.size())) return "";
    return sceneVariants[static_cast<size_t>(currIndex)].ID();
}

void GameSceneChanger::OnEnable() {
    if (LevelManager* levels = levelManager.Get())
        Listen(levels->OnGameStart, [this] { StartGame(); });
    if (GameManager* gm = gameManager.Get())
        Listen(gm->SetPlayerModel, [this](bool shown) { SetCountState(shown); });
}

void GameSceneChanger::StartGame() {
    isCounting = true;
    startedLevel = true;
}

// Ignored until StartGame has run, so showing the model while the level is being prepared can't
// start the clock. A pause keeps the time already counted.
void GameSceneChanger::SetCountState(bool willCount) {
    if (startedLevel) isCounting = willCount;
}

void GameSceneChanger::Update() {
    if (!isCounting || sceneVariants.empty()) return;
    currSceneTimer += engine::GetTime().deltaTime;
    if (currSceneTimer < sceneDuration) return;
    // Wraps round: with three variants, 2 is followed by 0. The index starts at 0, so the first
    // switch goes to variant 1.
    currIndex = (currIndex + 1) % static_cast<int>(sceneVariants.size());
    currSceneTimer = 0;
    if (engine::SpriteRenderer* sky = skyDome.Get()) {
        engine::GetTweens().TextureOffsetTo(
            *sky, sceneVariants[static_cast<size_t>(currIndex)].skyMatOffset, kSwitchSeconds);
    }
    SwitchSceneVariant();
}

void GameSceneChanger::SwitchSceneVariant() {
    for (size_t i = 0; i < sceneVariants.size(); ++i) {
        const SceneVariant& variant = sceneVariants[i];
        Spawner* own = variant.spawner.Get();
        if (static_cast<int>(i) == currIndex) {
            TurnScenery(variant);
            if (!variant.playerId.empty()) {
                if (GameManager* gm = gameManager.Get()) gm->ChangePlayerAsset(variant.playerId);
            }
            if (own) own->ToggleSpawn(true);
        } else {
            if (own) own->ToggleSpawn(false, false);
            // Sceneries of the variants not chosen turn as well, by their own moveRot.
            TurnScenery(variant);
        }
    }
}

}  // namespace game
