#pragma once
// Makes a popup's close button the target of the device back key while the popup is open:
// the button is on the game manager's back-button stack from enable to disable.
#include "engine/core/component.h"
#include "engine/fwd.h"
#include "engine/ui/button.h"

namespace game {

class AddAsBackButton : public engine::Component {
public:
    static void Register(engine::Registry& r);

    engine::Ref<engine::Button> backBtn;

    void OnEnable() override;
    void OnDisable() override;

private:
    bool registered_ = false;
};

}  // namespace game
