#pragma once
// Keeps a button from being tapped, or pressed by the back key, while a TVL payment is in
// flight: on a money screen's pay button a second tap then does nothing, and on its back or
// close button the screen stays until the payment has ended.
#include "engine/core/component.h"
#include "engine/fwd.h"
#include "engine/ui/button.h"

namespace game {

class LockWhilePaying : public engine::Component {
public:
    void OnEnable() override;

    static void Register(engine::Registry& r);

private:
    void Lock(bool paying);
    bool locked = false;
};

}  // namespace game
