#pragma once
// Coins that fly: a few currency icons leave one place of the screen and land, one after the
// other, on another (an end screen's earnings on the currency bar's pill). Only a picture: the
// balances are the currency manager's, and a tap during the flight acts at once.
#include <glm/glm.hpp>

#include "engine/content/prefab.h"
#include "engine/core/component.h"
#include "engine/fwd.h"

namespace game {

class CurrencyFlight : public engine::Component {
public:
    engine::Ref<engine::SceneObject> from;
    engine::Ref<engine::SceneObject> to;
    engine::SpriteRef icon;
    glm::vec2 iconSize{64.0f, 64.0f};
    int maxIcons = 8;
    float duration = 0.55f;  ///< one icon's flight, real seconds
    float stagger = 0.09f;   ///< between two icons leaving
    float delay = 0.3f;      ///< before the first leaves

    /// Sends an icon per unit of `amount`, at most `maxIcons`; none for 0 or less.
    void Fly(int amount);
    /// Icons on their way now.
    int InFlight() const;

    static void Register(engine::Registry& r);
};

}  // namespace game
