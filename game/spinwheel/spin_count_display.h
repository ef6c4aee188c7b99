#pragma once
// The spin count in the currency bar: refreshes whenever the count changes.
#include "engine/core/component.h"
#include "engine/fwd.h"
#include "engine/ui/ui.h"

namespace game {

class SpinCountDisplay : public engine::Component {
public:
    engine::Ref<engine::Text> countText;

    void OnEnable() override;
    void Refresh();

    static void Register(engine::Registry& r);
};

}  // namespace game
