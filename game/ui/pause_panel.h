#pragma once
// A popup that lives inside a scene (opened and closed by activating its object) and pauses
// game time while it is open, so nothing happens behind it: the level's clock, spawning and
// the instructions' countdown wait. Closing it, however it happens, resumes time.
#include "engine/component.h"

namespace engine {
class Registry;
}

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
