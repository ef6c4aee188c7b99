#pragma once
// What using an in-level item does. The base does nothing; the score multiplier raises every
// score gain for a while, the shield takes the next harmful hit, the magnet pulls good things
// towards the player for a while and slow time makes everything fall slower for a while.
#include "engine/core/component.h"
#include "engine/fwd.h"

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

/// Puts up the player's shield: each charge takes one harmful hit in place of the health.
class ShieldItem : public ItemEffect {
public:
    int charges = 1;

    void Use() override;
};

/// Switches on the player's magnet for `duration` seconds.
class MagnetItem : public ItemEffect {
public:
    float duration = 8.0f;

    void Use() override;
};

/// The level's objectives move at `factor` of their speed for `duration` seconds.
class SlowTimeItem : public ItemEffect {
public:
    float factor = 0.5f;
    float duration = 6.0f;

    void Use() override;
};

}  // namespace game
