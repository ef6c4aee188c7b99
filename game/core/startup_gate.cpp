/*
 * Runs as a chain of routines on the owner component: Start launches the time request, its
 * callback launches the version check, and the check ends either in opening the loading screen or
 * in Fail. The version is asked for only after a server time has arrived, so a failed time request
 * ends the gate at once. The steps share the settings, the owner and the state through members, so
 * the gate must outlive the routines it starts.
 */
#include "game/core/startup_gate.h"

#include <cctype>
#include <charconv>
#include <optional>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/requests.h"
#include "engine/log.h"
#include "game/core/core_hooks.h"
#include "game/core/scene_controller.h"
#include "game/foundations/base_manager.h"
#include "game/foundations/network_services.h"
#include "platform/http.h"

namespace game {
namespace {

// Strips spaces and double quotes at both ends, and newlines at the back, then demands that the
// number uses up the whole text: "1.2" in quotes with a newline after it gives 1.2, while "1.2.3"
// and "1.2b" give nothing. Versions are therefore plain decimals, and "1.10" reads as 1.1.
std::optional<double> ParseNumber(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '"')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '"' || text.back() == '\n'))
        text.remove_suffix(1);
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::string_view Trimmed(std::string_view text) {
    // The cast matters: isspace is undefined for negative values, which a plain char can hold for
    // non-ASCII bytes.
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

}  // namespace

const char* AppStateName(AppState state) {
    switch (state) {
        case AppState::Valid:
            return "Valid";
        case AppState::NoNet:
            return "NoNet";
        case AppState::Outdated:
            return "Outdated";
    }
    // Reached only by a value outside the enum, such as one cast from an integer.
    return "?";
}

void StartupGate::Start(engine::Component& owner, Settings settings) {
    // Both members are set before the routine starts, because GetTimeCR reads the settings and its
    // callback needs the owner to start the next routine.
    owner_ = &owner;
    settings_ = std::move(settings);
    owner.StartRoutine(GetTimeCR([this](const std::string& error, platform::DateTime serverTime) {
        // The error text alone decides. The time that comes with an error is dropped, even the
        // device's own time that a parse failure passes along.
        if (error.empty()) {
            serverTimeStart_ = serverTime;
            hasServerTime_ = true;
            owner_->StartRoutine(CheckVersionCR());
            return;
        }
        engine::Log::Error("{0}", error);
        Fail(AppState::NoNet);
    }));
}

// Each path through to the end calls onTimeRetrieved exactly once; a path without the call would
// leave the gate neither passed nor failed.
engine::Routine StartupGate::GetTimeCR(OnTimeRetrieved onTimeRetrieved) {
    NetworkServices* services = NetworkServices::Find();
    if (!services) {
        constexpr const char* kNoServices = "No network services are set up";
        engine::Log::Error(kNoServices);
        onTimeRetrieved(kNoServices, platform::DateTime::MinValue());
        co_return;
    }
    platform::HttpRequest request;
    request.url = settings_.timeServer;
    request.timeoutSeconds = services->Settings().requestTimeoutSeconds;
    const platform::HttpResponse r = co_await engine::Fetch(services->Http(), request);
    if (!r.Ok()) {
        engine::Log::Error("{0}", r.error);
        onTimeRetrieved(r.error, platform::DateTime::MinValue());
        co_return;
    }
    if (auto time = platform::DateTime::Parse(r.body)) {
        // Trimmed only for the log line; the parser gets the body as received.
        engine::Log::Info("Time received (UTC): {0}", Trimmed(r.body));
        onTimeRetrieved("", *time);
    } else {
        engine::Log::Error("Unable to parse {0}", r.body);
        onTimeRetrieved("Unable to parse dateTime", platform::DateTime::NowUtc());
    }
}

engine::Routine StartupGate::CheckVersionCR() {
    // A backend whose start failed never becomes ready, and one that never answers may take
    // minutes to fail: either ends the gate as no connection after backendWaitSeconds, rather
    // than leaving the boot screen up for good.
    const CoreHooks& hooks = CoreHooks::Get();
    // An unset hook counts as Absent, which does not end the wait below: the gate then waits out
    // the full time.
    const auto backend = [&hooks] {
        return hooks.backendState ? hooks.backendState() : BackendState::Absent;
    };
    const float waitSeconds = settings_.backendWaitSeconds;
    // With the default wait of 10 s, a check that starts at 3.5 s gives up at 13.5 s.
    const double giveUpAt = engine::GetTime().realtimeSinceStartup + waitSeconds;
    co_await engine::WaitUntil([&backend, giveUpAt] {
        const BackendState state = backend();
        return state == BackendState::Ready || state == BackendState::Failed ||
               engine::GetTime().realtimeSinceStartup >= giveUpAt;
    });
    // Read again because the wait also ends at the deadline. A backend that is ready by then still
    // passes, whichever condition ended the wait.
    const BackendState state = backend();
    if (state != BackendState::Ready || !hooks.readValue) {
        if (state == BackendState::Starting)
            engine::Log::Error("The backend was not ready within {0} s", waitSeconds);
        Fail(AppState::NoNet);
        co_return;
    }
    bool received = false, success = false;
    std::string minimum;
    // The callback writes into this routine's locals, which stay alive in its frame while it is
    // suspended on the read. `received` stays false if the read ends without calling back.
    engine::Routine read =
        hooks.readValue("appVersion", "minVal", [&](const std::string& value, bool ok) {
            received = true;
            success = ok;
            minimum = value;
        });
    co_await read;
    const auto ours = ParseNumber(settings_.appVersion);
    const auto theirs = ParseNumber(minimum);
    // An unanswered, failed or unreadable version counts as no connection; Outdated needs two
    // readable numbers. With a minimum of 1.5, version 1.5 passes and 1.4 is outdated.
    if (!received || !success || !ours || !theirs) {
        Fail(AppState::NoNet);
    } else if (*ours >= *theirs) {
        if (SceneController* scenes = SceneController::Instance())
            scenes->OpenSceneAsync("LoadingScreen", false);
    } else {
        Fail(AppState::Outdated);
    }
}

void StartupGate::Fail(AppState state) {
    state_ = state;
    engine::Log::Info("The start stopped: {0}", state == AppState::Outdated
                                                    ? "this version is outdated"
                                                    : "no connection to the game's services");
    // Both reasons open the same popup, so the state, set above, is what tells them apart.
    if (SceneController* scenes = SceneController::Instance())
        scenes->OpenSceneAsync("NoConnectionPopup", true);
}

}  // namespace game
