/*
 * Turns presses, moves and touches into per-frame input state, and plays scripted events from JSON
 * through those same entry points. Events change what is held and where the pointer is at once,
 * but down and up edges gather in pending members until Latch hands them over, so an edge lasts
 * from one Latch to the next. InputScript::Parse builds a list sorted by time, and Apply feeds the
 * events that are due to an Input. Apply has to run before Latch for its edges to show in the same
 * frame.
 */
#include "engine/input.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "platform/json.h"

namespace engine {
namespace {

// Both lookups below scan this table, and names match by exact case. A key without an entry cannot
// be named in a script, and KeyName gives "None" for it.
constexpr std::array<std::pair<Key, std::string_view>, 13> kKeyNames = {{
    {Key::Left, "Left"},
    {Key::Right, "Right"},
    {Key::Up, "Up"},
    {Key::Down, "Down"},
    {Key::A, "A"},
    {Key::D, "D"},
    {Key::W, "W"},
    {Key::S, "S"},
    {Key::Space, "Space"},
    {Key::Return, "Return"},
    {Key::Escape, "Escape"},
    {Key::F11, "F11"},
    {Key::Backquote, "Backquote"},
}};

// Axis units per second of unscaled time: going from 0 to 1 takes a third of a second.
constexpr float kAxisSensitivity = 3.0f;
constexpr std::string_view kHorizontal = "Horizontal";

}  // namespace

Key KeyFromName(std::string_view name) {
    for (const auto& [key, n] : kKeyNames) {
        if (n == name) return key;
    }
    return Key::None;
}

std::string_view KeyName(Key key) {
    for (const auto& [k, n] : kKeyNames) {
        if (k == key) return n;
    }
    return "None";
}

// An override wins for whatever axis name it was set under. Without one only the horizontal axis
// answers, and opposite keys held together cancel out (1 - 1 = 0).
float Input::GetAxisRaw(std::string_view axis) const {
    if (auto it = axisOverride_.find(axis); it != axisOverride_.end()) return it->second;
    if (axis != kHorizontal) return 0;
    const bool left = GetKey(Key::Left) || GetKey(Key::A);
    const bool right = GetKey(Key::Right) || GetKey(Key::D);
    return static_cast<float>(right) - static_cast<float>(left);
}

// An override is returned as it is, without easing. Latch still moves horizontal_ towards it
// meanwhile, so once the override is cleared the axis carries on from there.
float Input::GetAxis(std::string_view axis) const {
    if (auto it = axisOverride_.find(axis); it != axisOverride_.end()) return it->second;
    return axis == kHorizontal ? horizontal_ : 0.0f;
}

void Input::PointerPress(glm::vec2 position) {
    pointerPosition_ = position;
    // A second press while held moves the pointer but makes no new down edge.
    if (!pointerHeld_) pendingPointerDown_ = true;
    pointerHeld_ = true;
}

void Input::PointerMove(glm::vec2 position) {
    pointerPosition_ = position;
}

void Input::PointerRelease(glm::vec2 position) {
    pointerPosition_ = position;
    // A press and release between two Latch calls leave both flags set, so a quick click is not
    // lost.
    if (pointerHeld_) pendingPointerUp_ = true;
    pointerHeld_ = false;
}

void Input::KeyPress(Key key) {
    if (key == Key::None) return;
    // Repeated presses of a held key give no further down edge.
    if (!held_.contains(key)) pendingDown_.insert(key);
    held_.insert(key);
}

void Input::KeyRelease(Key key) {
    // The erase count tells whether the key was held; releasing one that was not gives no up edge.
    if (held_.erase(key) > 0) pendingUp_.insert(key);
}

void Input::TouchBegin(int fingerId, glm::vec2 position) {
    // A finger id may come back while its ended touch is still listed; dropping the old entry
    // keeps one touch per finger.
    std::erase_if(touches_, [&](const Touch& t) { return t.fingerId == fingerId; });
    touches_.push_back({fingerId, position, TouchPhase::Began, true});
}

void Input::TouchMove(int fingerId, glm::vec2 position) {
    for (auto& t : touches_) {
        if (t.fingerId == fingerId && t.phase != TouchPhase::Ended) {
            t.position = position;
            // A touch that began since the last Latch stays Began, so a move in the same frame
            // does not hide its start.
            if (!(t.phase == TouchPhase::Began && t.changed)) t.phase = TouchPhase::Moved;
            t.changed = true;
        }
    }
}

void Input::TouchEnd(int fingerId, glm::vec2 position) {
    for (auto& t : touches_) {
        if (t.fingerId == fingerId) {
            t.position = position;
            t.phase = TouchPhase::Ended;
            t.changed = true;
        }
    }
}

// An empty value removes the override, whereas 0 is an override that holds the axis at 0.
void Input::SetAxisOverride(std::string_view axis, std::optional<float> value) {
    if (value) {
        axisOverride_[std::string(axis)] = *value;
    } else if (auto it = axisOverride_.find(axis); it != axisOverride_.end()) {
        axisOverride_.erase(it);
    }
}

void Input::Latch(float unscaledDeltaTime) {
    pointerDown_ = std::exchange(pendingPointerDown_, false);
    pointerUp_ = std::exchange(pendingPointerUp_, false);
    down_ = std::exchange(pendingDown_, {});
    up_ = std::exchange(pendingUp_, {});
    // An ended touch is seen for one frame; the others stand still until they move again.
    std::erase_if(touches_, [](const Touch& t) {
        return !t.changed && (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled);
    });
    // Clearing `changed` has to follow the removal above: cleared earlier, a touch that has just
    // ended would be dropped before anyone saw it.
    for (auto& t : touches_) {
        if (!t.changed) t.phase = TouchPhase::Stationary;
        t.changed = false;
    }

    const float target = GetAxisRaw(kHorizontal);
    // Reversing starts from 0 instead of unwinding: at 0.8 with target -1 the axis drops to 0
    // first. A target of 0 is left out because its sign bit counts as positive, which would snap a
    // negative axis to rest instead of easing it.
    if (target != 0 && horizontal_ != 0 && std::signbit(target) != std::signbit(horizontal_))
        horizontal_ = 0;
    const float step = kAxisSensitivity * unscaledDeltaTime;
    // The min and max stop at the target: with a step of 0.3, 0.8 becomes 1, not 1.1.
    if (horizontal_ < target) horizontal_ = std::min(target, horizontal_ + step);
    if (horizontal_ > target) horizontal_ = std::max(target, horizontal_ - step);
}

// Stops at the first bad event and returns no script at all; `error` may be null. Events are
// numbered from 0 in the messages.
std::optional<InputScript> InputScript::Parse(std::string_view json, std::string* error) {
    auto fail = [&](std::string why) -> std::optional<InputScript> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    const auto parsed = platform::ParseJson(json);
    if (!parsed) return fail("the input script is not valid JSON");
    const platform::Json& j = *parsed;
    if (!j.is_array()) return fail("the input script is a list of events");
    InputScript script;
    for (size_t i = 0; i < j.size(); ++i) {
        const std::string where = "event " + std::to_string(i);
        try {
            if (auto reason = script.ParseEvent(j[i], where)) return fail(*reason);
        } catch (const platform::Json::exception&) {
            // A value of the wrong kind somewhere in the event.
            return fail(where + ": a value has the wrong type");
        }
    }
    return script;
}

// Here nullopt means success, the reverse of Parse. The event is added only after every check has
// passed.
std::optional<std::string> InputScript::ParseEvent(const platform::Json& e,
                                                   const std::string& where) {
    auto fail = [](std::string why) -> std::optional<std::string> { return why; };
    static const std::set<std::string, std::less<>> kActions = {
        "press", "move", "release",    "key",       "keyDown",  "keyUp",
        "axis",  "back", "touchBegin", "touchMove", "touchEnd", "quit"};
    if (!e.is_object() || !e.contains("do") || !e["do"].is_string())
        return fail(where + ": needs \"do\"");
    Event ev;
    ev.action = e["do"].get<std::string>();
    if (!kActions.contains(ev.action))
        return fail(where + ": unknown action \"" + ev.action + "\"");
    if (e.contains("at")) {
        if (!e["at"].is_number() || e["at"].get<double>() < 0)
            return fail(where + ": \"at\" is seconds, 0 or more");
        ev.at = e["at"].get<double>();
    }
    if (e.contains("x") || e.contains("y")) {
        // A missing coordinate reads as a null value, so giving just one of the two is refused.
        if (!e.value("x", platform::Json()).is_number() ||
            !e.value("y", platform::Json()).is_number())
            return fail(where + ": \"x\" and \"y\" are numbers");
        ev.position = {e["x"].get<float>(), e["y"].get<float>()};
        ev.hasPosition = true;
    }
    if (ev.action == "key" || ev.action == "keyDown" || ev.action == "keyUp") {
        const std::string name = e.value("key", std::string());
        ev.key = KeyFromName(name);
        if (ev.key == Key::None) return fail(where + ": unknown key \"" + name + "\"");
    }
    if (ev.action == "axis") {
        ev.axis = e.value("axis", std::string(kHorizontal));
        // A null value is accepted and leaves ev.value alone, while leaving "value" out is an
        // error.
        if (e.contains("value") && e["value"].is_number())
            ev.value = e["value"].get<float>();
        else if (!e.contains("value") || !e["value"].is_null())
            return fail(where + ": \"value\" is a number or null");
    }
    // "move" and "release" may omit the position, since Apply then uses the pointer's current one.
    if ((ev.action == "press" || ev.action.starts_with("touch")) && !ev.hasPosition)
        return fail(where + ": needs \"x\" and \"y\"");
    if (e.contains("finger")) {
        if (!e["finger"].is_number_integer()) return fail(where + ": \"finger\" is a whole number");
        ev.finger = e["finger"].get<int>();
    }
    Add(std::move(ev));
    return std::nullopt;
}

void InputScript::Add(Event event) {
    // The search starts at next_, so a late event never lands among those already applied, which
    // would make one of them run twice. With events at 0, 1 and 5 and next_ at 2, one added at 0.5
    // goes in at index 2 and runs on the next Apply. Equal times keep the order they were added
    // in.
    auto at = std::upper_bound(events_.begin() + static_cast<std::ptrdiff_t>(next_), events_.end(),
                               event.at, [](double t, const Event& e) { return t < e.at; });
    events_.insert(at, std::move(event));
}

bool InputScript::Apply(double now, Input& input) {
    // Keys tapped by the previous call are let go before new events run, so tapping the same key
    // again gives a fresh down edge.
    for (Key key : releaseNext_) input.KeyRelease(key);
    releaseNext_.clear();
    bool quit = false;
    // Lets a clock that falls just short through rounding, such as 0.9999999, still run an event
    // set for 1.
    constexpr double kEpsilon = 1e-6;
    while (next_ < events_.size() && events_[next_].at <= now + kEpsilon) {
        const Event& e = events_[next_++];
        const glm::vec2 where = e.hasPosition ? e.position : input.MousePosition();
        if (e.action == "press")
            input.PointerPress(where);
        else if (e.action == "move")
            input.PointerMove(where);
        else if (e.action == "release")
            input.PointerRelease(where);
        else if (e.action == "keyDown")
            input.KeyPress(e.key);
        else if (e.action == "keyUp")
            input.KeyRelease(e.key);
        else if (e.action == "key" || e.action == "back") {
            const Key key = e.action == "back" ? Key::Escape : e.key;
            input.KeyPress(key);
            releaseNext_.push_back(key);
        } else if (e.action == "axis")
            input.SetAxisOverride(e.axis, e.value);
        else if (e.action == "touchBegin")
            input.TouchBegin(e.finger, e.position);
        else if (e.action == "touchMove")
            input.TouchMove(e.finger, e.position);
        else if (e.action == "touchEnd")
            input.TouchEnd(e.finger, e.position);
        else if (e.action == "quit")
            quit = true;
    }
    return quit;
}

}  // namespace engine
