#include "game/gameplay/item_effect.h"

#include "engine/reflect.h"
#include "game/gameplay/score_manager.h"

namespace game {

void ItemEffect::Register(engine::Registry& r) {
    engine::RegisterComponent<ItemEffect>(r, "ItemEffect");
    engine::RegisterComponent<ScoreMultiplierItem>(r, "ScoreMultiplierItem")
        .Field("multiplier", &ScoreMultiplierItem::multiplier)
        .Field("duration", &ScoreMultiplierItem::duration);
}

void ScoreMultiplierItem::Use() {
    if (ScoreManager* score = ScoreManager::Instance())
        score->SetScoreMultiplier(multiplier, duration);
}

}  // namespace game
