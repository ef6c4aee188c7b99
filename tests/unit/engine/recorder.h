#pragma once
// A component that records its callbacks into a shared journal ("A.Awake", "B.Start"), so
// lifecycle order reads as one list.
#include <functional>
#include <string>
#include <vector>

#include "engine/content/registry.h"
#include "engine/core/component.h"

namespace testing_support {

std::vector<std::string>& Journal();

class Recorder : public engine::Component {
public:
    std::string label;
    bool deactivateSelfOnAwake = false;

    void Awake() override {
        Note("Awake");
        if (deactivateSelfOnAwake) GetObject().SetActive(false);
    }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override {
        Note("Start");
        if (onStart) onStart(*this);
    }
    void FixedUpdate() override { ++fixedUpdates; }
    void Update() override {
        ++updates;
        if (noteUpdates) Note("Update");
    }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override {
        Note("OnDestroy");
        if (onDestroy) onDestroy(*this);
    }
    void OnApplicationQuit() override { Note("OnApplicationQuit"); }
    void OnApplicationFocus(bool focus) override { Note(focus ? "Focus" : "Unfocus"); }

    int updates = 0;
    int fixedUpdates = 0;
    bool noteUpdates = false;
    std::function<void(Recorder&)> onStart;    ///< runs after Start is noted
    std::function<void(Recorder&)> onDestroy;  ///< runs after OnDestroy is noted

private:
    void Note(const char* what) {
        Journal().push_back((label.empty() ? Name() : label) + "." + what);
    }
};

/// Registers Recorder under the type name "Recorder".
void RegisterRecorder(engine::Registry& registry);

}  // namespace testing_support
