#pragma once
// The level clock: counts down to 0:00 or up to its limit, shows itself with hands or digits,
// and reports the level lost one second after the limit.
#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/routine.h"
#include "engine/fwd.h"
#include "engine/ui/ui.h"
#include "game/foundations/base_manager.h"

namespace game {

class GameManager;
class LevelManager;

class ClockController : public engine::Component {
public:
    float secsLimit = 0;
    float minsLimit = 0;
    bool willCountdown = false;
    bool usingAnalogue = true;
    engine::Ref<engine::SceneObject> secondsHand;
    engine::Ref<engine::SceneObject> minuteHand;
    engine::Ref<engine::SceneObject> analogueDisplay;
    engine::Ref<engine::SceneObject> digitalDisplay;
    engine::Ref<engine::Text> clockText;
    static constexpr float secondsToDegrees = 6.0f;
    static constexpr float minutesToDegrees = 6.0f;
    float time = 0;
    float currSecs = 0;
    float currMins = 0;
    bool isOngoing = false;

    static void Register(engine::Registry& r);

    void SetTimerStart(bool isStart) { isOngoing = isStart; }
    /// Minutes and seconds as "mm:ss", whatever the display.
    std::string ClockString() const;
    bool ReachedLimit() const { return reachedLimit_; }

    void OnEnable() override;
    void Start() override;
    void Update() override;

private:
    void ResetToStart();
    void RefreshDisplay();
    bool AtLimit() const;
    /// A continue after the clock ran out starts it afresh; one after a death resumes it.
    void OnContinue();
    engine::Routine ReportTimeUpCR();

    bool reachedLimit_ = false;
    ManagerRef<GameManager> gameManager;
    ManagerRef<LevelManager> levelManager;
};

}  // namespace game
