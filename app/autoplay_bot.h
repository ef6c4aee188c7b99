#pragma once
// A bot that plays the levels through the pointer, as a player's finger would: it presses on
// the play area and drags towards where the good things will fall and away from the bad ones.
// It only looks at the scene and feeds input; it never moves objects or calls the managers.
// Its choices draw from a stream of its own, seeded from the run's seed, so a seeded run
// replays exactly and the game's own draws are the same as without the bot.
#include <cstdint>
#include <glm/glm.hpp>

#include "engine/core/engine.h"
#include "engine/core/random.h"

namespace game {
class PlayerController;
}

namespace app {

class AutoplayBot : public engine::EngineSystem {
public:
    explicit AutoplayBot(uint64_t seed);

    void BeginFrame(engine::Engine& engine) override;

private:
    /// The world x the bot wants the player at, judged from what is falling towards it.
    float ChooseTarget(engine::Engine& engine, const game::PlayerController& player);
    void Release(engine::Engine& engine);

    engine::Random random_;
    bool pressed_ = false;
    float target_ = 0;
    double nextDecision_ = 0;
};

}  // namespace app
