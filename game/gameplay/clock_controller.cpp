/*
 * Runs the level clock one whole second at a time and reports a loss when it reaches its limit.
 * Update gathers frame time while isOngoing is set, steps the seconds, carries into the minutes,
 * redraws and then tests the limit. The game manager's timer event sets isOngoing, and a continue
 * resets the clock only if it had run out.
 */
#include "game/gameplay/clock_controller.h"

#include <fmt/format.h>

#include "engine/content/reflect.h"
#include "engine/core/engine.h"
#include "game/core/game_manager.h"
#include "game/gameplay/level_manager.h"

namespace game {

void ClockController::Register(engine::Registry& r) {
    engine::RegisterComponent<ClockController>(r, "ClockController")
        .Field("secsLimit", &ClockController::secsLimit)
        .Field("minsLimit", &ClockController::minsLimit)
        .Field("willCountdown", &ClockController::willCountdown)
        .Field("usingAnalogue", &ClockController::usingAnalogue)
        .Field("secondsHand", &ClockController::secondsHand)
        .Field("minuteHand", &ClockController::minuteHand)
        .Field("analogueDisplay", &ClockController::analogueDisplay)
        .Field("digitalDisplay", &ClockController::digitalDisplay)
        .Field("clockText", &ClockController::clockText);
}

void ClockController::OnEnable() {
    if (GameManager* gm = gameManager.Get())
        Listen(gm->SetTimerStart, [this](bool start) { SetTimerStart(start); });
    if (LevelManager* levels = levelManager.Get())
        Listen(levels->OnContinue, [this] { OnContinue(); });
}

void ClockController::Start() {
    ResetToStart();
}

// Leaves isOngoing alone, so a reset neither starts nor stops the clock.
void ClockController::ResetToStart() {
    time = 0;
    currSecs = willCountdown ? secsLimit : 0;
    currMins = willCountdown ? minsLimit : 0;
    reachedLimit_ = false;
    RefreshDisplay();
}

void ClockController::OnContinue() {
    if (reachedLimit_) ResetToStart();
}

void ClockController::Update() {
    if (!isOngoing) return;
    time += engine::GetTime().deltaTime;
    if (time >= 1.0f) {
        time = 0;  // the excess is dropped
        currSecs += willCountdown ? -1.0f : 1.0f;
    }
    // Carries between seconds and minutes. Counting up, 0:59 steps to 60 seconds and becomes 1:00;
    // counting down, 1:00 steps to -1 seconds and becomes 0:59.
    if (!willCountdown && currSecs >= 60) {
        currSecs = 0;
        currMins += 1;
    } else if (willCountdown && currSecs < 0) {
        currSecs = 59;
        currMins -= 1;
    }
    // Drawn before the limit test, so the final value is on show during the second before the loss
    // is reported.
    RefreshDisplay();
    if (AtLimit()) {
        // Stopping the clock keeps the next frames from getting here again and starting a second
        // report.
        isOngoing = false;
        reachedLimit_ = true;
        StartRoutine(ReportTimeUpCR());
    }
}

bool ClockController::AtLimit() const {
    if (willCountdown) return currSecs <= 0 && currMins <= 0;
    // With a limit of 1:30, 0:45 fails on the minutes and 1:10 on the seconds; 1:30 is the first
    // time that passes.
    return currSecs >= secsLimit && currMins >= minsLimit;
}

engine::Routine ClockController::ReportTimeUpCR() {
    co_await engine::WaitForSeconds(1.0f);
    if (GameManager* gm = gameManager.Get()) gm->ResolveGame(false);
}

std::string ClockController::ClockString() const {
    return fmt::format("{:02}:{:02}", static_cast<int>(currMins), static_cast<int>(currSecs));
}

void ClockController::RefreshDisplay() {
    if (engine::SceneObject* analogue = analogueDisplay.Get()) analogue->SetActive(usingAnalogue);
    if (engine::SceneObject* digital = digitalDisplay.Get()) digital->SetActive(!usingAnalogue);
    if (usingAnalogue) {
        engine::SceneObject* seconds = secondsHand.Get();
        if (!seconds) return;
        // Six degrees a second, negative about z: 15 seconds gives -90 degrees. The minute hand
        // uses whole minutes, so it jumps rather than creeps.
        seconds->GetTransform().SetLocalRotation(
            glm::quat(glm::radians(glm::vec3(0, 0, -secondsToDegrees * currSecs))));
        if (engine::SceneObject* minutes = minuteHand.Get()) {
            minutes->GetTransform().SetLocalRotation(
                glm::quat(glm::radians(glm::vec3(0, 0, -minutesToDegrees * currMins))));
        }
        return;
    }
    if (engine::Text* text = clockText.Get()) text->SetText(ClockString());
}

}  // namespace game
