#pragma once
// The spin screen: the spin count or the countdown to the next free spin, spinning with a spin
// in stock or by a rewarded video, the wheel's result shown and paid, the doubling video, and
// the TVL jackpot handed to its dialog.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/particles.h"
#include "engine/core/routine.h"
#include "engine/fwd.h"
#include "engine/ui/button.h"
#include "engine/ui/ui.h"
#include "game/ads/show_result.h"
#include "game/economy/currency_type.h"
#include "game/spinwheel/wheel_reward_data.h"

namespace game {

class SpinTVLController;
class SpinWheel;
struct PlayerSave;

class SpinController : public engine::Component {
public:
    engine::Ref<engine::SceneObject> claimDisplay;
    engine::Ref<engine::SceneObject> goToAppButton;
    engine::Ref<engine::Text> headerRewardText;
    engine::Ref<engine::Text> rewardText;
    engine::Ref<engine::Image> rewardImage;
    engine::Ref<engine::SceneObject> loginReminder;
    engine::Ref<engine::SceneObject> noAdSpinBtn;
    engine::Ref<engine::Button> adSpinButton;
    engine::Ref<engine::Button> doubleButton;
    engine::Ref<engine::Text> doubleText;
    float bannerDisplayTime = 20;  ///< seconds between banner requests
    engine::Ref<engine::Button> spinButton;
    engine::Ref<engine::Text> spinText;
    engine::Ref<engine::Text> timerText;
    engine::Ref<SpinWheel> spinWheel;
    engine::Ref<SpinTVLController> spinTVLController;
    std::vector<engine::Ref<engine::Button>> lockButtonsOnSpin;
    /// Bursts played when a reward is revealed.
    std::vector<engine::Ref<engine::ParticleSystem>> rewardParticles;
    /// Raised when a result has been shown and paid (for the reveal and the state dump).
    engine::Event<SpinController, const WheelRewardData&> OnRewardShown;

    bool ShowTimer() const { return showTimer; }
    /// The reward being shown and paid; none before the first result.
    const std::optional<WheelRewardData>& CurrReward() const { return currReward; }
    /// Results this screen has shown (its free-spin timer restarted), for whoever waits on one.
    int ResultsShown() const { return resultsShown; }

    // Button handlers.
    void SpinByAd();
    void DoubleRewardByAd();
    /// Closes the reward dialog.
    void HideRewardDisplay();

    /// The wheel has been kicked: lock the buttons until the result.
    void ShowSpinning();
    /// The wheel has stopped on this reward.
    void SetReward(const WheelRewardData& reward);

    void UpdateSpinDisplay();
    /// The free-spin timer: one spin when it is due and the count is below the soft cap.
    void AddSpin();
    void SetDisplay(bool isDoubled);
    void OnAdFinished(ShowResult result);
    void OnLogin(bool loggedIn);
    bool IsDoubleAdReady();
    bool IsLoggedIn();
    CurrencyType ParseCurrencyString(const std::string& s);
    PlayerSave* GetPlayerSave();

    void Start() override;
    void OnEnable() override;
    void Update() override;

    static void Register(engine::Registry& r);

private:
    engine::Routine DelayedDiplayRewardCR();
    void GiveReward();
    void PayJackpot(const WheelServerData& jackpot);
    void OnBalance(const WheelServerData& jackpot, double balance, const std::string& error);
    void GiveAltReward();
    void ResolveReward();
    void KeepWonJackpot(bool keep);
    void UpdateCountdown();
    /// The reveal's sound, and its bursts for a win.
    void Reveal(bool won);

    bool showTimer = false;
    bool spinning = false;  ///< kicked, its result not yet shown
    bool adSpin = false;
    int resultsShown = 0;
    bool kickByAd = false;  ///< the kick under way is an ad's spin, not one from stock
    std::optional<WheelServerData> tvlJackpot;  ///< the TVL jackpot the wheel has just landed on
    int wonJackpot = 0;                         ///< its amount
    bool noJackpot = false;                     ///< a jackpot slice without a jackpot row
    float currBannerTime = 0;
    std::optional<WheelRewardData> currReward;
    bool rewardDoubled = false;  ///< a result pays its doubling once
    double timeToNextSpin = 0;   ///< seconds
};

}  // namespace game
