#pragma once
// The start-up gate: the server time first, then the minimum version from the server table
// "appVersion" (id "minVal"). It lets the boot go on to the loading screen, or records why it
// cannot (AppState) and opens the no-connection popup. The game manager owns and starts it.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/routine.h"
#include "platform/date_time.h"

namespace engine {
class Component;
}

namespace game {

enum class AppState : int32_t { Valid = 0, NoNet = 1, Outdated = 2 };
/// "Valid", "NoNet" or "Outdated".
const char* AppStateName(AppState state);

class StartupGate {
public:
    /// The error is empty on success.
    using OnTimeRetrieved =
        std::function<void(const std::string& error, platform::DateTime serverTime)>;

    struct Settings {
        std::string timeServer;         ///< the server-time endpoint
        std::string appVersion;         ///< the app's version number as text
        float backendWaitSeconds = 10;  ///< the version check's wait for a ready backend
    };

    /// Runs the gate as routines of `owner`, which ends them when it is disabled.
    void Start(engine::Component& owner, Settings settings);

    /// Valid until the gate fails; it changes at most once per run.
    AppState State() const { return state_; }
    bool HasServerTime() const { return hasServerTime_; }
    /// The server time received at start; the minimum date-time before that.
    platform::DateTime ServerTimeStart() const { return serverTimeStart_; }

private:
    friend class GameManagerTestAccess;

    engine::Routine GetTimeCR(OnTimeRetrieved onTimeRetrieved);
    engine::Routine CheckVersionCR();
    void Fail(AppState state);

    engine::Component* owner_ = nullptr;
    Settings settings_;
    AppState state_ = AppState::Valid;
    platform::DateTime serverTimeStart_;
    bool hasServerTime_ = false;
};

}  // namespace game
