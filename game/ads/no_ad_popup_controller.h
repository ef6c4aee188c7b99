#pragma once
// The popup that offers to turn ads off for the rest of the run. The game is paused and the
// player frozen while it is open; however it closes, play comes back.
#include "engine/core/component.h"
#include "engine/fwd.h"

namespace game {

class NoAdPopupController : public engine::Component {
public:
    static void Register(engine::Registry& r);

    /// Bound to the confirm button: no banners or rewarded offers until the app ends.
    void DisableAd();

    void Start() override;
    void OnDisable() override;
};

}  // namespace game
