#pragma once
// Input state for one frame: the primary pointer (mouse button 0 or the first touch), touches
// with phases, keys, the "Horizontal" axis (arrow keys, A/D) and the back key (Escape).
// Screen points are pixels with the origin at the bottom left, y up.
//
// Devices (the window), input scripts and tests feed events at any time; the engine latches
// them at the start of each frame, so an event fed between frames is seen by the next one.
#include <functional>
#include <glm/glm.hpp>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class Key { None, Left, Right, Up, Down, A, D, W, S, Space, Return, Escape, F11, Backquote };

/// "Left", "Escape", ...; Key::None for unknown names.
Key KeyFromName(std::string_view name);
std::string_view KeyName(Key key);

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    glm::vec2 position{0.0f};
    TouchPhase phase = TouchPhase::Began;
    bool changed = true;  ///< an event came since the last latch
};

class Input {
public:
    // State read by game code.
    bool GetMouseButton(int button) const { return button == 0 && pointerHeld_; }
    bool GetMouseButtonDown(int button) const { return button == 0 && pointerDown_; }
    bool GetMouseButtonUp(int button) const { return button == 0 && pointerUp_; }
    glm::vec2 MousePosition() const { return pointerPosition_; }
    int TouchCount() const { return static_cast<int>(touches_.size()); }
    Touch GetTouch(int index) const { return touches_.at(static_cast<size_t>(index)); }
    bool GetKey(Key key) const { return held_.contains(key); }
    bool GetKeyDown(Key key) const { return down_.contains(key); }
    bool GetKeyUp(Key key) const { return up_.contains(key); }
    /// -1, 0 or 1 for "Horizontal"; 0 for unknown axes.
    float GetAxisRaw(std::string_view axis) const;
    /// Smoothed towards the raw value at 3 units per second, snapping through 0 on reversal.
    float GetAxis(std::string_view axis) const;
    /// The device back key this frame (Escape).
    bool BackPressed() const { return GetKeyDown(Key::Escape); }

    // Events from devices and scripts.
    void PointerPress(glm::vec2 position);
    void PointerMove(glm::vec2 position);
    void PointerRelease(glm::vec2 position);
    void KeyPress(Key key);
    void KeyRelease(Key key);
    void TouchBegin(int fingerId, glm::vec2 position);
    void TouchMove(int fingerId, glm::vec2 position);
    void TouchEnd(int fingerId, glm::vec2 position);
    /// Forces an axis value (scripts); nullopt returns the axis to its keys.
    void SetAxisOverride(std::string_view axis, std::optional<float> value);

    /// Makes the events fed since the last call this frame's state; called by the engine at
    /// the start of a frame with its unscaled time.
    void Latch(float unscaledDeltaTime);

private:
    bool pointerHeld_ = false, pointerDown_ = false, pointerUp_ = false;
    bool pendingPointerDown_ = false, pendingPointerUp_ = false;
    glm::vec2 pointerPosition_{0.0f};
    std::vector<Touch> touches_;
    std::set<Key> held_, down_, up_, pendingDown_, pendingUp_;
    std::map<std::string, float, std::less<>> axisOverride_;
    float horizontal_ = 0;
};

/// A timed list of input events for headless runs, read from JSON:
///   [ { "at": 1.0, "do": "press", "x": 540, "y": 400 },
///     { "at": 1.2, "do": "move",  "x": 600, "y": 400 },
///     { "at": 1.5, "do": "release" },
///     { "at": 2.0, "do": "tap", "target": "MainMenu/Canvas/PlayButton" },
///     { "at": 2.5, "do": "drag", "from": [540, 900], "to": [540, 300], "duration": 0.4 },
///     { "at": 2.0, "do": "key", "key": "Escape" },          (press now, release next frame)
///     { "at": 2.0, "do": "keyDown", "key": "Left" }, { "do": "keyUp", ... },
///     { "at": 3.0, "do": "axis", "axis": "Horizontal", "value": 1 },  (null clears)
///     { "at": 4.0, "do": "back" },
///     { "at": 4.5, "focus": false },                        (the app loses focus; true regains it)
///     { "at": 5.0, "do": "touchBegin", "finger": 0, "x": 1, "y": 2 }, touchMove, touchEnd,
///     { "do": "waitScene", "scene": "GameOver", "timeout": 30 },
///     { "at": 1.0, "do": "screenshot", "file": "shots/menu.png" },   (needs the window)
///     { "at": 1.0, "do": "quit" } ]
/// Points are canvas pixels with the origin at the bottom left, y up. "at" is seconds of
/// unscaled game time; after a "waitScene" it counts from the frame the scene was found
/// loaded, and events after it in the file wait for it. A "tap" presses at the centre of the
/// object at that scene path (the scene's name first) as it is placed that frame, and releases
/// there the next frame. A "drag" presses at "from", moves a little every frame and releases
/// at "to" once "duration" seconds have passed. A tap on an object that is not on screen, or a
/// scene not loaded within its "timeout" (seconds, default 30), fails the script: the run ends
/// with that error. A "screenshot" writes a PNG of the next frame the window draws and, beside
/// it (FILE.texts.json), the texts drawn in it with their boxes; without a window it fails.
/// With "optional": true a tap on something not there is skipped, and a waitScene that runs
/// out goes on with the events after it (scripts that tap about at random).
class InputScript {
public:
    struct Event {
        double at = 0;
        std::string action;
        glm::vec2 position{0.0f};
        bool hasPosition = false;
        Key key = Key::None;
        std::string axis;
        std::optional<float> value;
        int finger = 0;
        std::string target;  ///< tap: scene path; waitScene: the scene's name; screenshot: file
        glm::vec2 to{0.0f};  ///< drag: the end point ("from" is `position`)
        double duration = 0;
        bool focus = true;
        bool optional = false;  ///< tap, waitScene: not finding the target is no failure
        int section = 0;        ///< how many waitScene events come before it in the file
    };

    /// What the script needs from the running game.
    struct Host {
        /// The on-screen centre of the object at a scene path, or nothing and a reason.
        std::function<std::optional<glm::vec2>(std::string_view path, std::string* why)> centreOf;
        std::function<bool(std::string_view scene)> sceneLoaded;
        std::function<void(bool hasFocus)> setFocus;
        /// Writes a picture of the next frame to a file; false and a reason when it cannot.
        std::function<bool(const std::string& file, std::string* why)> screenshot;
    };

    struct Outcome {
        bool quit = false;
        std::string error;  ///< set once the script has failed; the run should end
    };

    /// Reads a script; on failure, nothing and a reason.
    static std::optional<InputScript> Parse(std::string_view json, std::string* error);
    void Add(Event event);
    bool Empty() const { return events_.empty(); }

    /// Applies every event due at `now`.
    Outcome Apply(double now, Input& input, const Host& host);
    /// The same without a game behind it: taps, focus changes and waits fail.
    bool Apply(double now, Input& input) { return Apply(now, input, Host{}).quit; }

private:
    struct Drag {
        glm::vec2 from, to;
        double start, duration;
    };
    /// Adds one event; the reason when it is malformed.
    std::optional<std::string> ParseEvent(const nlohmann::ordered_json& e,
                                          const std::string& where);
    /// Runs one due event; false (with the reason in `out`) when it fails.
    bool Run(const Event& e, double now, Input& input, const Host& host, Outcome& out);
    void StepDrag(double now, Input& input);

    std::vector<Event> events_;  // in sections, each sorted by time
    size_t next_ = 0;
    int section_ = 0;  ///< sections parsed so far
    double sectionStart_ = 0;
    std::optional<Event> waiting_;  ///< the waitScene under way
    double waitDeadline_ = 0;
    std::optional<Drag> drag_;
    std::vector<Key> releaseNext_;
    std::optional<glm::vec2> pointerReleaseNext_;
    std::string failed_;
};

}  // namespace engine
