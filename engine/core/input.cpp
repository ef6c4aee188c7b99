/*
 * Turns input events that arrive at any time into steady per-frame state, and plays timed JSON
 * scripts through the same event methods a device would use. Positions and held states change as
 * soon as an event comes, while down and up edges collect in pending members until Latch moves
 * them into the current frame. A script is parsed into one list ordered by section and time. Apply
 * then walks that list with a cursor, feeding each due event to Input, so its edges show after the
 * following Latch. Taps, key strokes and drags span several Apply calls, with their unfinished
 * part kept in the script between them.
 */
#include "engine/core/input.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <tuple>
#include <utility>

#include "platform/json.h"

namespace engine {
namespace {

// Serves both lookups below. A key without an entry here reads as "None" and cannot be named in a
// script.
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

// Axis units per second: at 0.1 s a frame, a held key takes the axis through 0.3, 0.6 and 0.9 to
// 1.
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

float Input::GetAxisRaw(std::string_view axis) const {
    // An override wins over the keys, works for any axis name and is returned unclamped.
    if (auto it = axisOverride_.find(axis); it != axisOverride_.end()) return it->second;
    if (axis != kHorizontal) return 0;
    const bool left = GetKey(Key::Left) || GetKey(Key::A);
    const bool right = GetKey(Key::Right) || GetKey(Key::D);
    // Opposite keys held together cancel out: 1 - 1 = 0.
    return static_cast<float>(right) - static_cast<float>(left);
}

float Input::GetAxis(std::string_view axis) const {
    // An override skips the smoothing here, but Latch still eases horizontal_ towards it, so
    // clearing the override continues from that eased value.
    if (auto it = axisOverride_.find(axis); it != axisOverride_.end()) return it->second;
    return axis == kHorizontal ? horizontal_ : 0.0f;
}

void Input::PointerPress(glm::vec2 position) {
    pointerPosition_ = position;
    // Only the change from up to down makes an edge; a second press while held just moves the
    // pointer. A press and release between two latches still give a frame with both edges set,
    // though the button is no longer held.
    if (!pointerHeld_) pendingPointerDown_ = true;
    pointerHeld_ = true;
}

void Input::PointerMove(glm::vec2 position) {
    pointerPosition_ = position;
}

void Input::PointerRelease(glm::vec2 position) {
    pointerPosition_ = position;
    if (pointerHeld_) pendingPointerUp_ = true;
    pointerHeld_ = false;
}

void Input::KeyPress(Key key) {
    if (key == Key::None) return;
    // Repeated presses of a held key add no new down edge, so a key must be released before it can
    // count as pressed again.
    if (!held_.contains(key)) pendingDown_.insert(key);
    held_.insert(key);
}

void Input::KeyRelease(Key key) {
    // Releasing a key that was not held leaves no up edge.
    if (held_.erase(key) > 0) pendingUp_.insert(key);
}

void Input::TouchBegin(int fingerId, glm::vec2 position) {
    // A finger id appears at most once in the list, so a new touch replaces any earlier one with
    // the same id, even one that has ended but not yet been dropped.
    std::erase_if(touches_, [&](const Touch& t) { return t.fingerId == fingerId; });
    touches_.push_back({fingerId, position, TouchPhase::Began, true});
}

void Input::TouchMove(int fingerId, glm::vec2 position) {
    for (auto& t : touches_) {
        if (t.fingerId == fingerId && t.phase != TouchPhase::Ended) {
            t.position = position;
            // A touch that began since the last latch stays Began even if it moves at once;
            // otherwise game code would never see it begin. After a latch has cleared `changed`, a
            // move turns it into Moved.
            if (!(t.phase == TouchPhase::Began && t.changed)) t.phase = TouchPhase::Moved;
            t.changed = true;
        }
    }
}

void Input::TouchEnd(int fingerId, glm::vec2 position) {
    for (auto& t : touches_) {
        if (t.fingerId == fingerId) {
            t.position = position;
            // The touch stays in the list so that the next frame can see it end; Latch removes it
            // one frame later.
            t.phase = TouchPhase::Ended;
            t.changed = true;
        }
    }
}

void Input::SetAxisOverride(std::string_view axis, std::optional<float> value) {
    if (value) {
        axisOverride_[std::string(axis)] = *value;
    } else if (auto it = axisOverride_.find(axis); it != axisOverride_.end()) {
        axisOverride_.erase(it);
    }
}

void Input::Latch(float unscaledDeltaTime) {
    // Each exchange also empties the pending member, so an edge lasts exactly one frame.
    pointerDown_ = std::exchange(pendingPointerDown_, false);
    pointerUp_ = std::exchange(pendingPointerUp_, false);
    down_ = std::exchange(pendingDown_, {});
    up_ = std::exchange(pendingUp_, {});
    // An ended touch is seen for one frame; the others stand still until they move again.
    std::erase_if(touches_, [](const Touch& t) {
        return !t.changed && (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled);
    });
    // Must come after the removal above: clearing `changed` first would drop an ended touch before
    // any frame had seen it.
    for (auto& t : touches_) {
        if (!t.changed) t.phase = TouchPhase::Stationary;
        t.changed = false;
    }

    // Includes an override, so a scripted axis is eased just like held keys.
    const float target = GetAxisRaw(kHorizontal);
    // On a reversal the old side is dropped at once: from -0.6 with target 1, easing starts at 0
    // rather than first climbing back through -0.3.
    if (target != 0 && horizontal_ != 0 && std::signbit(target) != std::signbit(horizontal_))
        horizontal_ = 0;
    const float step = kAxisSensitivity * unscaledDeltaTime;
    // The clamp stops at the target: 0.9 plus a step of 0.15 gives 1, not 1.05. With no key held
    // the target is 0, and the value falls back at the same rate.
    if (horizontal_ < target) horizontal_ = std::min(target, horizontal_ + step);
    if (horizontal_ > target) horizontal_ = std::max(target, horizontal_ - step);
}

// Stops at the first bad event and returns no partial script. `error` may be null when the reason
// is not wanted.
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
        // Events are counted from 0 in messages.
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

// Returns nothing on success and the reason on failure, the reverse of Parse. An event is added
// only once all its checks have passed.
std::optional<std::string> InputScript::ParseEvent(const platform::Json& e,
                                                   const std::string& where) {
    auto fail = [](std::string why) -> std::optional<std::string> { return why; };
    static const std::set<std::string, std::less<>> kActions = {
        "press",     "move",       "release",   "tap",      "drag",      "key",
        "keyDown",   "keyUp",      "axis",      "back",     "focus",     "quit",
        "waitScene", "touchBegin", "touchMove", "touchEnd", "screenshot"};
    if (!e.is_object()) return fail(where + ": needs \"do\"");
    Event ev;
    if (e.contains("do") && e["do"].is_string()) {
        // The short form { "focus": false } needs no "do"; any other event does.
        ev.action = e["do"].get<std::string>();
    } else if (!e.contains("do") && e.contains("focus")) {
        ev.action = "focus";
    } else {
        return fail(where + ": needs \"do\"");
    }
    if (!kActions.contains(ev.action))
        return fail(where + ": unknown action \"" + ev.action + "\"");
    // The first event of a section without an "at" keeps the default 0, so it is due as soon as
    // the section starts.
    if (e.contains("at")) {
        if (!e["at"].is_number() || e["at"].get<double>() < 0)
            return fail(where + ": \"at\" is seconds, 0 or more");
        ev.at = e["at"].get<double>();
    } else if (!events_.empty() && events_.back().section == section_) {
        // Without a time, an event follows the one before it in the file.
        ev.at = events_.back().at;
    }
    if (e.contains("x") || e.contains("y")) {
        // The null default makes a missing coordinate fail the number test, so "x" and "y" must
        // come as a pair.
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
        // An explicit null leaves `value` empty, which later clears the override; leaving "value"
        // out is an error.
        if (e.contains("value") && e["value"].is_number())
            ev.value = e["value"].get<float>();
        else if (!e.contains("value") || !e["value"].is_null())
            return fail(where + ": \"value\" is a number or null");
    }
    // A move or release may omit the point; it then happens wherever the pointer is at that time.
    if ((ev.action == "press" || ev.action.starts_with("touch")) && !ev.hasPosition)
        return fail(where + ": needs \"x\" and \"y\"");
    if (e.contains("finger")) {
        if (!e["finger"].is_number_integer()) return fail(where + ": \"finger\" is a whole number");
        ev.finger = e["finger"].get<int>();
    }
    if (e.contains("optional")) {
        if (!e["optional"].is_boolean() || (ev.action != "tap" && ev.action != "waitScene"))
            return fail(where + ": \"optional\" is true or false, on a tap or a waitScene");
        ev.optional = e["optional"].get<bool>();
    }
    if (ev.action == "tap") {
        ev.target = e.value("target", std::string());
        if (ev.target.empty() && !ev.hasPosition)
            return fail(where + ": a tap needs a \"target\" path or \"x\" and \"y\"");
    }
    if (ev.action == "drag") {
        auto point = [&](const char* key, glm::vec2& out) {
            if (!e.contains(key) || !e[key].is_array() || e[key].size() != 2 ||
                !e[key][0].is_number() || !e[key][1].is_number())
                return false;
            out = {e[key][0].get<float>(), e[key][1].get<float>()};
            return true;
        };
        // `point` writes its output only when the array holds exactly two numbers.
        if (!point("from", ev.position) || !point("to", ev.to))
            return fail(where + ": a drag needs \"from\" and \"to\" as [x, y]");
        ev.hasPosition = true;
        ev.duration = 0.25;
        if (e.contains("duration")) {
            if (!e["duration"].is_number() || e["duration"].get<double>() < 0)
                return fail(where + ": \"duration\" is seconds, 0 or more");
            ev.duration = e["duration"].get<double>();
        }
    }
    if (ev.action == "focus") {
        if (!e.contains("focus") || !e["focus"].is_boolean())
            return fail(where + ": \"focus\" is true or false");
        ev.focus = e["focus"].get<bool>();
    }
    if (ev.action == "screenshot") {
        ev.target = e.value("file", std::string());
        if (ev.target.empty()) return fail(where + ": a screenshot needs the \"file\" to write");
    }
    if (ev.action == "waitScene") {
        ev.target = e.value("scene", std::string());
        if (ev.target.empty()) return fail(where + ": waitScene needs the \"scene\" name");
        ev.duration = 30;
        if (e.contains("timeout")) {
            if (!e["timeout"].is_number() || e["timeout"].get<double>() <= 0)
                return fail(where + ": \"timeout\" is seconds, more than 0");
            ev.duration = e["timeout"].get<double>();
        }
    }
    ev.section = section_;
    // Read before the move below, which may leave `ev.action` empty.
    const bool endsSection = ev.action == "waitScene";
    Add(std::move(ev));
    // The waitScene belongs to the section it closes; events parsed after it belong to the next.
    if (endsSection) ++section_;
    return std::nullopt;
}

void InputScript::Add(Event event) {
    // Sections in file order; within one, by time, and its waitScene last.
    auto key = [](const Event& e) {
        // false sorts before true, so a waitScene at 1 still comes after an ordinary event at 5 in
        // its section.
        return std::make_tuple(e.section, e.action == "waitScene", e.at);
    };
    auto at =
        std::upper_bound(events_.begin() + static_cast<std::ptrdiff_t>(next_), events_.end(),
                         key(event), [&](const auto& k, const Event& e) { return k < key(e); });
    events_.insert(at, std::move(event));
}

void InputScript::StepDrag(double now, Input& input) {
    if (!drag_) return;
    // Going from y 900 to y 300 in 0.4 s, the pointer is at t = 0.25, y 750, after 0.1 s. A zero
    // duration goes straight to the end instead of dividing by zero.
    const double t = drag_->duration > 0 ? (now - drag_->start) / drag_->duration : 1.0;
    if (t + 1e-6 >= 1.0) {
        // Ends on the exact end point, however far the frame overshot the duration.
        input.PointerMove(drag_->to);
        input.PointerRelease(drag_->to);
        drag_.reset();
    } else {
        input.PointerMove(glm::mix(drag_->from, drag_->to, static_cast<float>(t)));
    }
}

bool InputScript::Run(const Event& e, double now, Input& input, const Host& host, Outcome& out) {
    const glm::vec2 where = e.hasPosition ? e.position : input.MousePosition();
    if (e.action == "press") {
        input.PointerPress(where);
    } else if (e.action == "move") {
        input.PointerMove(where);
    } else if (e.action == "release") {
        input.PointerRelease(where);
    } else if (e.action == "tap") {
        glm::vec2 point = where;
        if (!e.target.empty()) {
            // Stands as the reason when the host has no centreOf to supply its own.
            std::string why = "there is no game to look in";
            const auto centre = host.centreOf ? host.centreOf(e.target, &why) : std::nullopt;
            if (!centre && e.optional) return true;
            if (!centre) {
                out.error = "tap \"" + e.target + "\": " + why;
                return false;
            }
            point = *centre;
        }
        input.PointerPress(point);
        // Released by the next Apply, so a latch between the two gives game code a frame with the
        // pointer held.
        pointerReleaseNext_ = point;
    } else if (e.action == "drag") {
        input.PointerPress(e.position);
        drag_ = Drag{e.position, e.to, now, e.duration};
    } else if (e.action == "keyDown") {
        input.KeyPress(e.key);
    } else if (e.action == "keyUp") {
        input.KeyRelease(e.key);
    } else if (e.action == "key" || e.action == "back") {
        const Key key = e.action == "back" ? Key::Escape : e.key;
        input.KeyPress(key);
        releaseNext_.push_back(key);
    } else if (e.action == "axis") {
        input.SetAxisOverride(e.axis, e.value);
    } else if (e.action == "focus") {
        if (!host.setFocus) {
            out.error = "focus: there is no game to change";
            return false;
        }
        host.setFocus(e.focus);
    } else if (e.action == "waitScene") {
        waiting_ = e;
        // The timeout counts from the frame the wait starts, not from the event's "at".
        waitDeadline_ = now + e.duration;
    } else if (e.action == "touchBegin") {
        input.TouchBegin(e.finger, e.position);
    } else if (e.action == "touchMove") {
        input.TouchMove(e.finger, e.position);
    } else if (e.action == "touchEnd") {
        input.TouchEnd(e.finger, e.position);
    } else if (e.action == "quit") {
        // Does not end the loop in Apply, so other events due at the same time still run.
        out.quit = true;
    } else if (e.action == "screenshot") {
        std::string why = "there is no window to take it from";
        if (!host.screenshot || !host.screenshot(e.target, &why)) {
            out.error = "screenshot \"" + e.target + "\": " + why;
            return false;
        }
    }
    return true;
}

InputScript::Outcome InputScript::Apply(double now, Input& input, const Host& host) {
    Outcome out;
    // After a failure the script does nothing more; the error is reported only by the call in
    // which it happened.
    if (!failed_.empty()) return out;
    // Releases come before new events, so tapping the same key or point again on this frame makes
    // a fresh down edge instead of being taken as still held.
    for (Key key : releaseNext_) input.KeyRelease(key);
    releaseNext_.clear();
    if (pointerReleaseNext_) input.PointerRelease(*std::exchange(pointerReleaseNext_, {}));
    StepDrag(now, input);
    // Slack for rounding in summed frame times: an event at 1.0 still runs when `now` is
    // 0.9999999.
    constexpr double kEpsilon = 1e-6;
    while (true) {
        if (waiting_) {
            // Checked before the deadline, so a scene found loaded on a late frame still counts.
            // The next section's times start here: if the wait ends at 12.5, an event at 1.0 runs
            // at 13.5.
            if (host.sceneLoaded && host.sceneLoaded(waiting_->target)) {
                sectionStart_ = now;
                waiting_.reset();
            } else if (now > waitDeadline_ + kEpsilon && waiting_->optional) {
                sectionStart_ = now;
                waiting_.reset();
            } else if (now > waitDeadline_ + kEpsilon) {
                out.error = fmt::format("waitScene: \"{}\" was not loaded within {} s",
                                        waiting_->target, waiting_->duration);
                break;
            } else {
                break;
            }
        }
        // Within a section events are in time order, so the first one not yet due ends this
        // frame's work.
        if (next_ >= events_.size() || sectionStart_ + events_[next_].at > now + kEpsilon) break;
        // The cursor moves on before the event runs, so no event runs twice. After a waitScene the
        // loop returns to the check above, and a scene already loaded costs no extra frame.
        if (!Run(events_[next_++], now, input, host, out)) break;
    }
    if (!out.error.empty()) failed_ = out.error;
    return out;
}

}  // namespace engine
