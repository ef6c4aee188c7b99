#pragma once
// The testers' actions of the debug panel: balances, spins, the piggy bank's break date, the
// ad and TVL switches, the rating cooldown and endless mode. Each writes its log line so a
// tester can follow what was done.
#include <functional>
#include <string>

#include "engine/core/component.h"
#include "engine/fwd.h"
#include "game/foundations/base_manager.h"

namespace game {

class CheatManager;

class DebugButtonFunc : public engine::Component {
public:
    static void Register(engine::Registry& r);

    void ToggleRatingCooldown();
    /// Opens the rating popup without waiting for its cooldown.
    void ShowRating();
    void ToggleEndlessGameMode();
    void AddStandardCurrency();
    void AddPremiumCurrency();
    void ClearCurrency();
    void AddSpin();
    /// The piggy bank counts as broken yesterday.
    void CheatDailyPrev();
    /// The piggy bank counts as broken tomorrow.
    void CheatDailyNext();
    void HideBannerAds();
    void ToggleAds();
    void ToggleNoTVL();
    void AddFakeTVL();
    void ToggleSpinRewardCheat();
    void TestWheelOdds();
    /// Shows in a message popup whether the Tavlo pool is above the threshold.
    void TestTVLThreshold();

    void Start() override;

private:
    void ChangeLastBreak(double days);

    ManagerRef<CheatManager> cheatManager;
    std::function<void(double, const std::string&)> balanceReceived_;
};

}  // namespace game
