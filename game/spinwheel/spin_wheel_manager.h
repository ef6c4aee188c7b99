#pragma once
// The spin bookkeeping. The spin count itself lives in the player record (PlayerSave::spins):
// a new player starts with startingSpinCount spins, and free spins accrue every spinTimer
// minutes while the count is below the soft cap, also while the game was closed. The manager
// also holds the wheel's rewards and the jackpot table read from the backend.
#include <optional>
#include <string>
#include <vector>

#include "engine/content/prefab.h"
#include "engine/core/event.h"
#include "engine/fwd.h"
#include "game/foundations/base_manager.h"
#include "game/spinwheel/wheel_reward_data.h"
#include "platform/date_time.h"

namespace game {

class SaveManager;

class SpinWheelManager : public BaseManager<SpinWheelManager> {
public:
    /// The server table of the jackpot rows.
    static constexpr const char* kJackpotTable = "tvlWheel";

    /// Debug switch: every spin shows cheatRewardData.
    bool cheatReward = false;

    /// Raised when the spin count changes.
    engine::Event<SpinWheelManager> OnSpinsUpdated;

    int SpinsThisSession() const { return spinsThisSession; }
    bool HasSpin();
    bool UnderSpinSoftCap();
    const std::string& CoinSFX() const { return coinSFX; }
    const std::string& JackpotSFX() const { return jackpotSFX; }
    const std::string& FailedSFX() const { return failedSFX; }
    const engine::SpriteRef& SpinIcon() const { return spinIcon; }
    platform::DateTime LastSpinTime() const { return lastSpinTime; }
    platform::DateTime NextSpinTime() const { return lastSpinTime.AddSeconds(spinTimer * 60.0); }
    const WheelRewardData& CheatRewardData() const { return cheatRewardData; }
    const WheelRewardData& AltRewardData() const { return altRewardData; }
    const std::vector<WheelRewardData>& WheelRewards() const { return wheelRewards; }
    const std::vector<WheelServerData>& WheelJackpot() const { return wheelJackpot; }
    int SpinTimer() const { return spinTimer; }
    /// The last result the spin screen paid in this run, if any.
    const std::optional<WheelRewardData>& LastWheelReward() const { return lastWheelReward; }
    void SetLastWheelReward(const WheelRewardData& reward) { lastWheelReward = reward; }

    /// Consumes one spin (never below 0), restarts the free-spin timer and saves.
    void UseSpin();
    /// The spin screen's two halves of UseSpin: the spin is spent (and saved) when the wheel is
    /// kicked, so that quitting mid-spin cannot re-roll it (an ad's spin takes none from
    /// stock)...
    void SpendSpin(bool fromStock);
    /// ...and the free-spin timer starts when the result is shown.
    void StartSpinTimer();
    /// Adds spins; with the soft cap on, only while the count is below it.
    void AddSpin(int delta, bool useSoftCap, bool saveSpins);
    /// Whether the interstitial is due after this many spins of the run.
    bool WillPlaySpinAd() const;
    /// Counts a win towards the rating popup and opens it every tvlWinsTilShowRating calls.
    void CheckShowRating();
    /// Reads the "tvl" and "coins" jackpot rows; a row read again replaces the earlier one.
    /// Does nothing while an earlier read is still out, so a late answer to a second read
    /// cannot replace rows set since the first came in.
    void GetJackpotServer();
    /// Whether a jackpot read is still waiting for its answers.
    bool ReadingJackpots() const { return jackpotReadsOut > 0; }
    /// A jackpot drawn by weight, or none when the table is empty.
    std::optional<WheelServerData> GetJackpot() const;
    /// The jackpot row with this id, or none.
    std::optional<WheelServerData> GetReward(const std::string& id) const;
    /// Takes a jackpot row as read from the backend; false when it is not one.
    bool AddJackpotRow(const std::string& json);

    /// Restores the free-spin timer.
    void LoadSavedData(const game::PlayerSave& playerData) override;
    /// Adds the free spins earned while the game was closed.
    void LoadTimedData(const game::PlayerSave& playerData) override;
    /// A new player: the starting spin count in the new record.
    void NewPlayerData(game::PlayerSave& newPlayer) override;
    /// The save manager's current player record.
    game::PlayerSave& PlayerSave();

    void Start() override;

    static void Register(engine::Registry& r);

private:
    void SavePlayer();

    // Scene settings.
    int startingSpinCount = 5;
    int spinSoftCap = 5;
    int spinsTilAd = 5;  ///< -1: no interstitial after spins
    int tvlWinsTilShowRating = 1;
    int spinTimer = 1;  ///< minutes
    engine::SpriteRef spinIcon;
    WheelRewardData cheatRewardData{"tvl", "tvl", 3};
    WheelRewardData altRewardData{"tvl", "tvl", 3};
    std::vector<WheelRewardData> wheelRewards;
    std::string coinSFX, jackpotSFX, failedSFX;
    // Run state.
    int spinsThisSession = 0;
    int currTvlWins = 0;
    platform::DateTime lastSpinTime = platform::DateTime::MinValue();
    ManagerRef<SaveManager> saveManager;
    std::vector<WheelServerData> wheelJackpot;
    int jackpotReadsOut = 0;  ///< jackpot rows asked for and not yet answered
    std::optional<WheelRewardData> lastWheelReward;
};

}  // namespace game
