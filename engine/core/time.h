#pragma once
// Frame clock. Headless runs step a fixed frame time, so a test is exact and repeatable;
// the window steps the measured frame time.

namespace engine {

struct Time {
    float deltaTime = 0;              ///< scaled seconds of this frame
    float unscaledDeltaTime = 0;      ///< seconds of this frame, ignoring timeScale
    float fixedDeltaTime = 0.02f;     ///< seconds of one physics step
    float timeScale = 1;              ///< 0 pauses scaled time and the physics steps
    double time = 0;                  ///< scaled seconds since start
    double unscaledTime = 0;          ///< unscaled seconds since start
    double realtimeSinceStartup = 0;  ///< wall-clock seconds since start (stepped in headless runs)
    double fixedTime = 0;             ///< scaled seconds simulated by physics steps
    long frameCount = 0;              ///< frames completed
    bool inFixedStep = false;         ///< true while FixedUpdate runs: deltaTime is then the step
};

}  // namespace engine
