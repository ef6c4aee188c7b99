#pragma once
// The debug panel's read-outs: the display's size and density, and the Tavlo account.
#include "engine/core/component.h"
#include "engine/fwd.h"
#include "engine/ui/ui.h"

namespace game {

class DebugDisplayFunc : public engine::Component {
public:
    static void Register(engine::Registry& r);

    engine::Ref<engine::Text> screenDetails;
    engine::Ref<engine::Text> tvlID;

    void Start() override;
};

}  // namespace game
