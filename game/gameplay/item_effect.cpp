/*
 * Carries out each item's effect by handing its configured numbers to the part of the level that
 * does the work. No timer or state is kept here: a duration is passed on with the call, and the
 * receiver has to end the effect. The shield and the magnet search the level for their target at
 * each use and log an error when it is absent, while the other two ask for a shared instance and
 * skip the effect without one.
 */
#include "game/gameplay/item_effect.h"

#include "engine/content/reflect.h"
#include "engine/core/engine.h"
#include "game/gameplay/game_scene_controller.h"
#include "game/gameplay/health_controller.h"
#include "game/gameplay/player_magnet.h"
#include "game/gameplay/score_manager.h"

namespace game {
namespace {

/// The one player of the level, or none with an error line (the item is then spent in vain,
/// which only a broken level can cause).
template <class T>
T* PlayerPart(const char* what) {
    if (T* part = engine::FindObjectOfType<T>()) return part;
    engine::Log::Error("No {0} in the level for this item", what);
    return nullptr;
}

}  // namespace

// Registers the base and its four kinds together. The kinds declare no Register of their own, so a
// new kind has to be added here.
void ItemEffect::Register(engine::Registry& r) {
    engine::RegisterComponent<ItemEffect>(r, "ItemEffect");
    engine::RegisterComponent<ScoreMultiplierItem>(r, "ScoreMultiplierItem")
        .Field("multiplier", &ScoreMultiplierItem::multiplier)
        .Field("duration", &ScoreMultiplierItem::duration);
    engine::RegisterComponent<ShieldItem>(r, "ShieldItem").Field("charges", &ShieldItem::charges);
    engine::RegisterComponent<MagnetItem>(r, "MagnetItem").Field("duration", &MagnetItem::duration);
    engine::RegisterComponent<SlowTimeItem>(r, "SlowTimeItem")
        .Field("factor", &SlowTimeItem::factor)
        .Field("duration", &SlowTimeItem::duration);
}

void ScoreMultiplierItem::Use() {
    if (ScoreManager* score = ScoreManager::Instance())
        score->SetScoreMultiplier(multiplier, duration);
}

void ShieldItem::Use() {
    if (HealthController* health = PlayerPart<HealthController>("player health"))
        health->AddShield(charges);
}

void MagnetItem::Use() {
    if (PlayerMagnet* magnet = PlayerPart<PlayerMagnet>("player magnet"))
        magnet->Activate(duration);
}

void SlowTimeItem::Use() {
    if (GameSceneController* scene = GameSceneController::Instance())
        scene->SlowFall(factor, duration);
}

}  // namespace game
