#pragma once
// The score label of a level. Leaving the level (the display going away) resets the score.
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/fwd.h"
#include "engine/ui/ui.h"

namespace game {

class ScoreManager;

class ScoreDisplay : public engine::Component {
public:
    engine::Ref<engine::Text> scoreText;
    engine::Ref<ScoreManager> manager;

    static void Register(engine::Registry& r);

    /// Shows the whole part of the score.
    void UpdateText(float newScore);

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace game
