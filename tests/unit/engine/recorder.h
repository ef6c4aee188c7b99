#pragma once
// A component that records its callbacks into a shared journal ("A.Awake", "B.Start"), so
// lifecycle order reads as one list.
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/registry.h"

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
    void Start() override { Note("Start"); }
    void FixedUpdate() override { ++fixedUpdates; }
    void Update() override {
        ++updates;
        if (noteUpdates) Note("Update");
    }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void OnApplicationQuit() override { Note("OnApplicationQuit"); }
    void OnApplicationFocus(bool focus) override { Note(focus ? "Focus" : "Unfocus"); }

    int updates = 0;
    int fixedUpdates = 0;
    bool noteUpdates = false;

private:
    void Note(const char* what) {
        Journal().push_back((label.empty() ? Name() : label) + "." + what);
    }
};

/// Registers Recorder under the type name "Recorder".
void RegisterRecorder(engine::Registry& registry);

}  // namespace testing_support
