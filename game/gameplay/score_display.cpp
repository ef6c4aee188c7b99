/*
 * Keeps a text label in step with the score manager. Enabling finds the manager, subscribes to its
 * score event and writes the current score; disabling sets the score back to 0 unless the game is
 * shutting down.
 */
#include "game/gameplay/score_display.h"

#include <string>

#include "engine/content/reflect.h"
#include "game/core/game_manager.h"
#include "game/gameplay/score_manager.h"

namespace game {

void ScoreDisplay::Register(engine::Registry& r) {
    engine::RegisterComponent<ScoreDisplay>(r, "ScoreDisplay")
        .Field("scoreText", &ScoreDisplay::scoreText)
        .Field("manager", &ScoreDisplay::manager);
}

void ScoreDisplay::OnEnable() {
    if (!manager) manager = ScoreManager::Instance();
    ScoreManager* score = manager.Get();
    if (!score) return;
    Listen(score->UpdatedScore, [this](float s) { UpdateText(s); });
    // The event reports later additions, so the score already held is written here.
    UpdateText(score->Score());
}

void ScoreDisplay::OnDisable() {
    if (GameManager::IsShuttingDown()) return;
    if (ScoreManager* score = manager.Get()) score->SetScore(0);
}

void ScoreDisplay::UpdateText(float newScore) {
    if (engine::Text* text = scoreText.Get())
        text->SetText(std::to_string(static_cast<long long>(newScore)));
}

}  // namespace game
