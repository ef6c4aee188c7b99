#pragma once
// A number that counts up on its label, as an end screen shows what a run earned: from 0 to
// the value over `duration` real seconds, so it runs on a paused screen too.
#include <string>

#include "engine/core/component.h"
#include "engine/fwd.h"
#include "engine/ui/ui.h"

namespace game {

class CountUpText : public engine::Component {
public:
    engine::Ref<engine::Text> label;
    float duration = 1.0f;
    float delay = 0;
    std::string prefix;

    /// Counts from 0 to `value`; the label shows `value` at once when the duration is 0.
    void CountTo(int value);
    int Target() const { return target_; }

    void Update() override;

    static void Register(engine::Registry& r);

private:
    void Show(int value);

    int target_ = 0;
    float elapsed_ = 0;
    bool counting_ = false;
};

}  // namespace game
