#pragma once
// The back-button stack: the buttons that the device back key taps, newest on top. A popup's
// back button adds itself when it is enabled and takes its own entry out when it is disabled
// (AddAsBackButton), so the key taps the button of the newest popup still open.
#include <vector>

#include "engine/core/object.h"
#include "engine/ui/button.h"

namespace game {

class BackButtonStack {
public:
    using Entries = std::vector<engine::Ref<engine::Button>>;

    /// Above the buttons of its own screen and of screens opened before it, below those of
    /// screens opened after it.
    void Add(engine::Button* button);
    /// Takes out that button's own entry (the newest one if it is there twice), wherever it is:
    /// a popup may close under a newer one. False when the button is not on the stack.
    bool Remove(engine::Button* button);
    /// The newest entry, or nullptr when the stack is empty or that button is gone.
    engine::Button* Top() const;
    /// Taps the top button exactly as a tap would (a button that is not interactable or not
    /// enabled ignores it). False when no button is left to tap.
    bool TapTop();

    /// The entries, oldest first; a destroyed button reads as empty until it is dropped.
    const Entries& Buttons() const { return buttons_; }
    /// The stack as authored on the scene object.
    Entries& Authored() { return buttons_; }

private:
    /// A destroyed button can never be tapped again: its entry goes.
    void DropDestroyed();

    Entries buttons_;
};

}  // namespace game
