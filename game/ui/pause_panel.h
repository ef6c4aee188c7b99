#pragma once
// Pauses game time while its object is open, so nothing happens behind it: the level's clock,
// spawning and the instructions' countdown wait. On a panel inside a scene (opened and closed
// by activating its object) or on a popup scene's canvas. Time runs again once the last
// pausing popup or ad has gone, however each went.
#include "engine/core/component.h"
#include "engine/fwd.h"

namespace game {

class PausePanel : public engine::Component {
public:
    static void Register(engine::Registry& r);

    /// Bound to the opening button (the panel's object may be inactive).
    void Open();
    /// Bound to the close button.
    void Close();

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace game
