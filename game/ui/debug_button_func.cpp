/*
 * Backs a debug panel whose buttons act on the live managers: they add currency and spins, shift a
 * date, flip test switches and open popups. The switches are flags or calls on the manager that
 * owns them, so their state is not kept in this component. The balance test works through a
 * callback: TVLManager is asked for the balance, and the answer is shown in a message popup.
 */
#include "game/ui/debug_button_func.h"

#include "engine/content/reflect.h"
#include "engine/log.h"
#include "game/ads/ad_manager.h"
#include "game/core/cheat_manager.h"
#include "game/core/game_manager.h"
#include "game/core/scene_controller.h"
#include "game/economy/currency_manager.h"
#include "game/economy/item_manager.h"
#include "game/foundations/reference_clock.h"
#include "game/gameplay/level_manager.h"
#include "game/rewards/tvl_manager.h"
#include "game/spinwheel/spin_wheel_manager.h"

namespace game {
namespace {

// Shared by the toggle logs and the balance popup, so a flag is spelled the same way in both.
const char* TrueFalse(bool value) {
    return value ? "True" : "False";
}

}  // namespace

void DebugButtonFunc::Register(engine::Registry& r) {
    engine::RegisterComponent<DebugButtonFunc>(r, "DebugButtonFunc")
        .Method("ToggleRatingCooldown", &DebugButtonFunc::ToggleRatingCooldown)
        .Method("ShowRating", &DebugButtonFunc::ShowRating)
        .Method("ToggleEndlessGameMode", &DebugButtonFunc::ToggleEndlessGameMode)
        .Method("AddStandardCurrency", &DebugButtonFunc::AddStandardCurrency)
        .Method("AddPremiumCurrency", &DebugButtonFunc::AddPremiumCurrency)
        .Method("ClearCurrency", &DebugButtonFunc::ClearCurrency)
        .Method("AddSpin", &DebugButtonFunc::AddSpin)
        .Method("CheatDailyPrev", &DebugButtonFunc::CheatDailyPrev)
        .Method("CheatDailyNext", &DebugButtonFunc::CheatDailyNext)
        .Method("HideBannerAds", &DebugButtonFunc::HideBannerAds)
        .Method("ToggleAds", &DebugButtonFunc::ToggleAds)
        .Method("ToggleNoTVL", &DebugButtonFunc::ToggleNoTVL)
        .Method("AddFakeTVL", &DebugButtonFunc::AddFakeTVL)
        .Method("ToggleSpinRewardCheat", &DebugButtonFunc::ToggleSpinRewardCheat)
        .Method("TestWheelOdds", &DebugButtonFunc::TestWheelOdds)
        .Method("TestTVLThreshold", &DebugButtonFunc::TestTVLThreshold);
}

void DebugButtonFunc::Start() {
    // The result is unused: the lookup is merely made ahead of the first press.
    // ToggleRatingCooldown asks again and checks for null.
    cheatManager.Get();
}

void DebugButtonFunc::ToggleRatingCooldown() {
    if (CheatManager* cheats = cheatManager.Get())
        cheats->ignoreRatingCooldown = !cheats->ignoreRatingCooldown;
}

void DebugButtonFunc::ShowRating() {
    // The true flag opens the scene as a popup, as ButtonFunc::OpenPopup does.
    if (SceneController* scenes = SceneController::Instance())
        scenes->OpenSceneAsync("RatingPopup", true);
}

void DebugButtonFunc::ToggleEndlessGameMode() {
    if (LevelManager* levels = LevelManager::Instance()) levels->ToggleEndless();
}

void DebugButtonFunc::AddStandardCurrency() {
    engine::Log::Info("added coins");
    // The amount is a change, not a new balance: 250 coins become 350.
    if (CurrencyManager* currency = CurrencyManager::Instance())
        currency->UpdateCurrency(CurrencyType::coins, 100);
}

void DebugButtonFunc::AddPremiumCurrency() {
    engine::Log::Info("added premium");
    if (CurrencyManager* currency = CurrencyManager::Instance())
        currency->UpdateCurrency(CurrencyType::premium, 100);
}

void DebugButtonFunc::ClearCurrency() {
    engine::Log::Info("Cleared currency");
    // A balance never goes below 0, so a large spend empties it.
    if (CurrencyManager* currency = CurrencyManager::Instance()) {
        // With 1200 coins the sum would be -998799, which the floor turns into 0. Coins and
        // premium are separate balances, so each needs its own call.
        currency->UpdateCurrency(CurrencyType::coins, -999999);
        currency->UpdateCurrency(CurrencyType::premium, -999999);
    }
}

void DebugButtonFunc::AddSpin() {
    // The soft cap is switched off, so the spin is added even at the cap: with a cap of 5 and 5
    // spins in stock the count becomes 6. The last argument saves the new count.
    if (SpinWheelManager* spins = SpinWheelManager::Instance()) spins->AddSpin(1, false, true);
    engine::Log::Info("Added spin");
}

void DebugButtonFunc::CheatDailyPrev() {
    ChangeLastBreak(-1);
}

void DebugButtonFunc::CheatDailyNext() {
    ChangeLastBreak(1);
}

// Counts from the reference clock's current time, not from the date passed last, so repeated
// presses do not add up: on the 10th, each press of next passes the 11th and each press of prev
// the 9th.
void DebugButtonFunc::ChangeLastBreak(double days) {
    const std::string date = ReferenceClock::Get().CurrTime().AddDays(days).ToText();
    engine::Log::Info("Changed last break {0}", date);
    if (ItemManager* items = ItemManager::Instance()) items->CheckLastBreak(date);
}

void DebugButtonFunc::HideBannerAds() {
    if (AdManager* ads = AdManager::Instance()) ads->HideBannerAd(true);
    engine::Log::Info("Hide banner ad");
}

void DebugButtonFunc::ToggleAds() {
    AdManager* ads = AdManager::Instance();
    if (!ads) return;
    ads->disableAds = !ads->disableAds;
    // Logged after the flip, so the line gives the new state: a press while ads are enabled logs
    // "Ads disabled: True". The other logged toggles follow the same order.
    engine::Log::Info("Ads disabled: {0}", TrueFalse(ads->disableAds));
}

void DebugButtonFunc::ToggleNoTVL() {
    TVLManager* tvl = TVLManager::Instance();
    if (!tvl) return;
    tvl->testNoTVL = !tvl->testNoTVL;
    engine::Log::Info("Test no TVL: {0}", TrueFalse(tvl->testNoTVL));
}

void DebugButtonFunc::AddFakeTVL() {
    if (TVLManager* tvl = TVLManager::Instance()) tvl->AddSavedTVL(1);
    engine::Log::Info("Added Unclaimed TVL");
}

void DebugButtonFunc::ToggleSpinRewardCheat() {
    SpinWheelManager* spins = SpinWheelManager::Instance();
    if (!spins) return;
    spins->cheatReward = !spins->cheatReward;
    engine::Log::Info("Cheat wheel reward: {0}", TrueFalse(spins->cheatReward));
}

// Makes one draw with the wheel's own weighted pick and logs the row's id, without spending a spin
// or paying anything. One press is one sample, so judging the odds takes many. "none" means the
// jackpot table is empty, for instance before the backend's rows have arrived.
void DebugButtonFunc::TestWheelOdds() {
    const SpinWheelManager* spins = SpinWheelManager::Instance();
    if (!spins) return;
    const auto jackpot = spins->GetJackpot();
    engine::Log::Info("{0}", jackpot ? jackpot->id : std::string("none"));
}

void DebugButtonFunc::TestTVLThreshold() {
    TVLManager* tvl = TVLManager::Instance();
    if (!tvl) return;
    // Built on the first press and reused by later ones. The lambda captures nothing, so it holds
    // no pointer to this component.
    if (!balanceReceived_) {
        // The answer may come after the panel closed: it then only shows the popup.
        balanceReceived_ = [](double balance, const std::string& /*error*/) {
            // Looked up again instead of captured, because the managers of the time of the press
            // may be gone when the answer arrives; the answer is then dropped.
            const TVLManager* manager = TVLManager::Instance();
            GameManager* gm = GameManager::Instance();
            if (!manager || !gm) return;
            // Shows the manager's verdict on the received balance, followed by the cap.
            gm->SetMsgPopup("Debug",
                            std::string("Is balance above: ") +
                                TrueFalse(manager->IsBalanceAboveThreshold(balance)) + " " +
                                std::to_string(manager->TvlCap()),
                            "default");
        };
    }
    tvl->GetTVLBalance(balanceReceived_);
}

}  // namespace game
