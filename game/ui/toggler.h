#pragma once
// An on/off switch: a knob that slides between two markers over a background tinted by the
// state. A flip by the player raises OnToggleInt; setting the state from code raises nothing.
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/fwd.h"
#include "engine/ui/ui.h"

namespace game {

class Toggler : public engine::Component {
public:
    static void Register(engine::Registry& r);

    engine::Ref<engine::SceneObject> togglePip;
    engine::Ref<engine::Image> toggleBg;
    /// Markers beside the knob (same parent): where it sits off and on.
    engine::Ref<engine::SceneObject> offPosition;
    engine::Ref<engine::SceneObject> onPosition;
    engine::Color onColor{0, 1, 0, 1};
    engine::Color offColor{1, 0, 0, 1};
    bool isOn = true;
    /// Seconds the knob takes to slide after a flip (real time: the game may be paused).
    float slideSeconds = 0.15f;

    /// The new state after a flip by the player: 1 on, 0 off.
    engine::Event<Toggler, int> OnToggleInt;

    int IsOnAsInt() const { return isOn ? 1 : 0; }
    /// Bound to the switch's button.
    void ToggleState();
    /// 1 or 0 sets the state; any other value keeps it. Raises nothing.
    void SetState(int newState);
    void SetStateDisplay();

    void Start() override;

private:
    void ShowState(bool slide);
};

}  // namespace game
