#pragma once
// What using an in-level item does. The base does nothing; the score multiplier raises every
// score gain for a while.
#include "engine/component.h"

namespace engine {
class Registry;
}

namespace game {

class ItemEffect : public engine::Component {
public:
    static void Register(engine::Registry& r);

    virtual void Use() {}
};

class ScoreMultiplierItem : public ItemEffect {
public:
    float multiplier = 2.0f;
    float duration = 5.0f;

    void Use() override;
};

}  // namespace game
