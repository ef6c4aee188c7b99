#pragma once
// What core asks of the subsystems above it. Core includes none of them: each fills in its
// answers when its types are registered, and an answer left unset is what core does when that
// manager is not loaded (no ad up, no level, no backend).
#include <functional>
#include <string>

#include "engine/core/routine.h"

namespace game {

class Spawner;

/// The backend as the start-up gate sees it.
enum class BackendState { Absent, Starting, Ready, Failed };

struct CoreHooks {
    using ValueRead = std::function<void(const std::string& value, bool success)>;

    // Asked by the ad manager.
    std::function<bool()> fullScreenAdShowing;     ///< the back key is the ad's
    std::function<int()> mainInterstitialTrigger;  ///< returns to the menu per interstitial
    std::function<void()> showInterstitial;

    // Asked by the level manager and the spawner.
    std::function<int()> playStarts;  ///< starts of play this run; 0 without a level manager
    std::function<bool()> endless;
    std::function<std::string()> nextLevelName;
    std::function<void(Spawner&)> clearSpawned;  ///< a run ended: the spawner's objects go

    // Asked by the cloud manager.
    std::function<BackendState()> backendState;
    /// Reads table/id of the cloud database, calling back once (never when unset).
    std::function<engine::Routine(std::string table, std::string id, ValueRead read)> readValue;

    static CoreHooks& Get() {
        static CoreHooks hooks;
        return hooks;
    }
};

}  // namespace game
