#pragma once
// The spin count in the currency bar: refreshes whenever the count changes.
#include "engine/component.h"
#include "engine/ui.h"

namespace engine {
class Registry;
}

namespace game {

class SpinCountDisplay : public engine::Component {
public:
    engine::Ref<engine::Text> countText;

    void OnEnable() override;
    void Refresh();

    static void Register(engine::Registry& r);
};

}  // namespace game
