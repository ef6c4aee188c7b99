#pragma once
// The player's magnet: while it is on, good objectives within its radius are drawn towards the
// player on every physics step, on top of their own motion. Harmful ones are left alone.
#include <vector>

#include "engine/core/component.h"
#include "engine/fwd.h"

namespace game {

class Spawner;

class PlayerMagnet : public engine::Component {
public:
    float radius = 3.5f;
    float pullSpeed = 9.0f;                    ///< units per second towards the player
    engine::Ref<engine::SceneObject> display;  ///< a field drawn round the player while on
    float timeLeft = 0;

    static void Register(engine::Registry& r);

    bool IsActive() const { return timeLeft > 0; }
    /// On for `duration` seconds; a second use while on keeps the longer of the two.
    void Activate(float duration);
    /// One physics step of `dt` seconds (what FixedUpdate runs).
    void Step(float dt);

    void Start() override;
    void FixedUpdate() override;

private:
    void Pull(engine::SceneObject& objective, float dt) const;
    void RefreshDisplay();

    std::vector<engine::Ref<Spawner>> spawners_;
};

}  // namespace game
