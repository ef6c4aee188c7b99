/*
 * Runs a count on a text label: CountTo sets the target and resets the clock, and Update redraws
 * the eased value each frame until the end is reached.
 */
#include "game/foundations/count_up_text.h"

#include <algorithm>
#include <cmath>

#include "engine/content/reflect.h"
#include "engine/core/engine.h"

namespace game {

void CountUpText::Register(engine::Registry& r) {
    engine::RegisterComponent<CountUpText>(r, "CountUpText")
        .Field("label", &CountUpText::label)
        .Field("duration", &CountUpText::duration)
        .Field("delay", &CountUpText::delay)
        .Field("prefix", &CountUpText::prefix);
}

void CountUpText::CountTo(int value) {
    target_ = value;
    elapsed_ = 0;
    // Without a positive duration there is no count, which also keeps Update from dividing by
    // zero.
    counting_ = duration > 0 && value != 0;
    Show(counting_ ? 0 : value);
}

void CountUpText::Update() {
    if (!counting_) return;
    elapsed_ += engine::GetTime().unscaledDeltaTime;
    // Time within the delay gives a negative fraction, clamped to 0. With delay 0.5, duration 1
    // and 1 second elapsed, t is 0.5, eased is 0.75, and a target of 200 shows 150.
    const float t = std::clamp((elapsed_ - delay) / duration, 0.0f, 1.0f);
    // Eases out, so the last coins land slowly enough to read.
    const float eased = 1.0f - (1.0f - t) * (1.0f - t);
    Show(static_cast<int>(std::lround(eased * static_cast<float>(target_))));
    if (t >= 1.0f) counting_ = false;
}

void CountUpText::Show(int value) {
    if (engine::Text* text = label.Get()) text->SetText(prefix + std::to_string(value));
}

}  // namespace game
