#pragma once
// The spin bookkeeping. The spin count itself lives in the player record (PlayerSave::spins):
// a new player starts with startingSpinCount spins, and free spins accrue every spinTimer
// minutes while the count is below the soft cap, also while the game was closed.
#include "engine/event.h"
#include "game/core/base_manager.h"
#include "platform/date_time.h"

namespace engine {
class Registry;
}

namespace game {

class SaveManager;

class SpinWheelManager : public BaseManager<SpinWheelManager> {
public:
    /// Raised when the spin count changes.
    engine::Event<> OnSpinsUpdated;

    int StartingSpinCount() const { return startingSpinCount; }
    platform::DateTime LastSpinTime() const { return lastSpinTime; }
    platform::DateTime NextSpinTime() const { return lastSpinTime.AddSeconds(spinTimer * 60.0); }
    bool HasSpin();
    bool UnderSpinSoftCap();

    /// Adds spins; with the soft cap on, only while the count is below it.
    void AddSpin(int delta, bool useSoftCap, bool saveSpins);
    /// Restores the free-spin timer and adds the free spins earned while the game was closed.
    void LoadSavedData(const game::PlayerSave& playerData) override;
    /// The save manager's current player record.
    game::PlayerSave& PlayerSave();

    void Start() override;

    static void Register(engine::Registry& r);

private:
    int startingSpinCount = 5;
    int spinSoftCap = 5;
    int spinTimer = 1;  ///< minutes
    platform::DateTime lastSpinTime = platform::DateTime::MinValue();
    ManagerRef<SaveManager> saveManager;
};

}  // namespace game
