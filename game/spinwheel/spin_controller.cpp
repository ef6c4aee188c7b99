/*
 * Runs the spin screen from the free-spin countdown to the payout. ShowSpinning spends the spin
 * and locks the buttons; SetReward takes the slice, settles it through ResolveReward and starts a
 * routine that shows the result a second later. Coins and spins are paid before that display. A
 * TVL jackpot is only held in the player record at first: PayJackpot then reads the pool balance,
 * and OnBalance opens the claim dialog, keeps the jackpot as saved TVL or gives a consolation. The
 * fields currReward, tvlJackpot and noJackpot carry the result from the decision to the display,
 * and `spinning` holds back the countdown and the buttons in between.
 */
#include "game/spinwheel/spin_controller.h"

#include <fmt/format.h>

#include <cmath>

#include "engine/content/reflect.h"
#include "engine/core/random.h"
#include "engine/ui/ui.h"
#include "game/ads/ad_manager.h"
#include "game/cloud/cloud_manager.h"
#include "game/core/audio_manager.h"
#include "game/core/game_manager.h"
#include "game/core/save_manager.h"
#include "game/core/scene_controller.h"
#include "game/economy/currency_manager.h"
#include "game/foundations/player_save.h"
#include "game/foundations/reference_clock.h"
#include "game/rewards/payment_journal.h"
#include "game/rewards/tvl_manager.h"
#include "game/spinwheel/spin_tvl_controller.h"
#include "game/spinwheel/spin_wheel.h"
#include "game/spinwheel/spin_wheel_manager.h"

namespace game {

void SpinController::Register(engine::Registry& r) {
    engine::RegisterComponent<SpinController>(r, "SpinController")
        .Field("claimDisplay", &SpinController::claimDisplay)
        .Field("goToAppButton", &SpinController::goToAppButton)
        .Field("headerRewardText", &SpinController::headerRewardText)
        .Field("rewardText", &SpinController::rewardText)
        .Field("rewardImage", &SpinController::rewardImage)
        .Field("loginReminder", &SpinController::loginReminder)
        .Field("noAdSpinBtn", &SpinController::noAdSpinBtn)
        .Field("adSpinButton", &SpinController::adSpinButton)
        .Field("doubleButton", &SpinController::doubleButton)
        .Field("doubleText", &SpinController::doubleText)
        .Field("bannerDisplayTime", &SpinController::bannerDisplayTime)
        .Field("spinButton", &SpinController::spinButton)
        .Field("spinText", &SpinController::spinText)
        .Field("timerText", &SpinController::timerText)
        .Field("spinWheel", &SpinController::spinWheel)
        .Field("spinTVLController", &SpinController::spinTVLController)
        .Field("lockButtonsOnSpin", &SpinController::lockButtonsOnSpin)
        .Field("rewardParticles", &SpinController::rewardParticles)
        .Method("SpinByAd", &SpinController::SpinByAd)
        .Method("DoubleRewardByAd", &SpinController::DoubleRewardByAd)
        .Method("HideRewardDisplay", &SpinController::HideRewardDisplay);
}

namespace {

// Governs only whether the button reacts; SetButtonShown below governs whether it is there at all.
// Both skip a reference that leads to no button.
void SetInteractable(const engine::Ref<engine::Button>& button, bool interactable) {
    if (engine::Button* b = button.Get()) b->interactable = interactable;
}

void SetButtonShown(const engine::Ref<engine::Button>& button, bool shown) {
    if (engine::Button* b = button.Get()) b->GetObject().SetActive(shown);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Lifecycle

void SpinController::Start() {
    // The jackpot rows come with the menu's server data; a screen opened without them reads
    // them itself, so a jackpot slice has something to pay.
    if (SpinWheelManager* spins = SpinWheelManager::Instance();
        spins && spins->WheelJackpot().empty())
        spins->GetJackpotServer();
    // Comes before the display refresh, so that a free spin which fell due while the screen was
    // closed is already counted in it.
    AddSpin();
    UpdateSpinDisplay();
    if (SpinWheelManager* spins = SpinWheelManager::Instance(); spins && !spins->HasSpin())
        showTimer = true;
}

// A manager that does not exist at this moment is not listened to until the component is enabled
// again.
void SpinController::OnEnable() {
    if (AdManager* ads = AdManager::Instance())
        Listen(ads->OnAdFinished, [this](ShowResult r) { OnAdFinished(r); });
    if (SpinWheelManager* spins = SpinWheelManager::Instance())
        Listen(spins->OnSpinsUpdated, [this] { UpdateSpinDisplay(); });
    if (TVLManager* tvl = TVLManager::Instance())
        Listen(tvl->OnLogin, [this](bool loggedIn) { OnLogin(loggedIn); });
}

void SpinController::Update() {
    currBannerTime -= engine::GetTime().deltaTime;
    if (currBannerTime <= 0) {
        // The timer is set, not added to, so one very long frame leads to a single banner request
        // and not to a burst of them.
        currBannerTime = bannerDisplayTime;
        if (AdManager* ads = AdManager::Instance()) ads->ShowBannerAd(0);
    }
    UpdateCountdown();
}

void SpinController::UpdateCountdown() {
    SpinWheelManager* spins = SpinWheelManager::Instance();
    // No free spin falls due while the wheel turns: its timer restarts with the result.
    if (!spins || spins->HasSpin() || !timerText || !showTimer || spinning) return;
    timeToNextSpin = spins->NextSpinTime().SecondsSince(ReferenceClock::Get().CurrTime());
    // Rounds down to whole seconds: 3725.9 becomes 3725 and shows as 01:02:05. A time just past
    // due, such as -0.5, becomes -1, which the next line turns into 0 for the display.
    const long total = std::lround(std::floor(timeToNextSpin));
    const long shown = std::max(total, 0L);
    engine::SetText(timerText, fmt::format("Next free spin in: {:02}:{:02}:{:02}",
                                           shown / 3600 % 24, shown / 60 % 60, shown % 60));
    // Tests the unrounded time. At exactly zero AddSpin still refuses, because it wants the due
    // time to lie in the past, and a later frame grants the spin.
    if (timeToNextSpin <= 0) AddSpin();
}

// ---------------------------------------------------------------------------------------
// Spin count and buttons

void SpinController::AddSpin() {
    SpinWheelManager* spins = SpinWheelManager::Instance();
    if (!spins || !spins->UnderSpinSoftCap()) return;
    if (spins->NextSpinTime() < ReferenceClock::Get().CurrTime()) spins->AddSpin(1, true, true);
}

void SpinController::UpdateSpinDisplay() {
    SpinWheelManager* spins = SpinWheelManager::Instance();
    if (!spins) return;
    const bool hasSpin = spins->HasSpin();
    if (timerText) {
        engine::SetText(spinText, "Spin");
        if (hasSpin) {
            const int count = spins->PlayerSave().spins;
            engine::SetText(
                timerText, "You have " + std::to_string(count) + (count == 1 ? " spin" : " spins"));
        } else {
            // The text itself is written by UpdateCountdown, which stays idle until this flag is
            // set.
            showTimer = true;
        }
    }
    SetButtonShown(spinButton, hasSpin);
    // A refresh while the wheel turns (a login, a free spin) keeps the spin's lock.
    SetInteractable(spinButton, !spinning);
    if (adSpinButton && noAdSpinBtn) {
        const bool adReady = IsDoubleAdReady();
        // With a spin in hand neither ad control shows. Without one, a ready ad shows adSpinButton
        // and a missing ad shows noAdSpinBtn in its place.
        const bool showAdSpin = !hasSpin && adReady;
        SetButtonShown(adSpinButton, showAdSpin);
        SetInteractable(adSpinButton, adReady);
        engine::SetShown(noAdSpinBtn, !hasSpin && !showAdSpin);
    }
    for (const auto& button : lockButtonsOnSpin) SetInteractable(button, !spinning);
    const bool loggedIn = IsLoggedIn();
    engine::SetShown(loginReminder, !loggedIn);
    engine::SetShown(goToAppButton, loggedIn);
}

void SpinController::ShowSpinning() {
    // Spent, and saved, at the kick: quitting before the wheel rests cannot re-roll it.
    if (SpinWheelManager* spins = SpinWheelManager::Instance()) spins->SpendSpin(!kickByAd);
    // Used up by this kick, so that the next one spends a spin again unless another ad raises the
    // flag.
    kickByAd = false;
    if (!spinText) return;
    spinning = true;
    SetInteractable(spinButton, false);
    // Asked after the spin was spent: with spins left over there is nothing to count down to.
    if (SpinWheelManager* spins = SpinWheelManager::Instance(); spins && spins->HasSpin())
        showTimer = false;
    engine::SetText(spinText, "Spinning...");
    for (const auto& button : lockButtonsOnSpin) SetInteractable(button, false);
}

// ---------------------------------------------------------------------------------------
// Ads

void SpinController::SpinByAd() {
    if (AdManager* ads = AdManager::Instance()) ads->ShowAd(ads->rewardedId, true);
    // The ad's finished event does not say what the ad was for. This flag tells OnAdFinished
    // whether to turn the wheel (true) or to double the result on show (false).
    adSpin = true;
    SetInteractable(adSpinButton, false);
    if (CloudManager* cloud = CloudManager::Instance()) cloud->LogEvent("spinVideo");
}

void SpinController::DoubleRewardByAd() {
    if (AdManager* ads = AdManager::Instance()) ads->ShowAd(ads->rewardedId, true);
    adSpin = false;
}

void SpinController::HideRewardDisplay() {
    engine::SetShown(claimDisplay, false);
}

void SpinController::OnAdFinished(ShowResult result) {
    if (result != ShowResult::Finished) return;
    if (adSpin) {
        // Raised only for the length of the SpinTheWheel call. A ShowSpinning that runs within it
        // passes false to SpendSpin; clearing the flag afterwards keeps it from leaking into a
        // later kick if the wheel did not turn.
        kickByAd = true;
        if (SpinWheel* wheel = spinWheel.Get()) wheel->SpinTheWheel();
        kickByAd = false;
        return;
    }
    // Only a result on show can be doubled, and only once.
    if (!currReward || rewardDoubled) return;
    rewardDoubled = true;
    // Doubling pays the same reward a second time and leaves currReward as it is. A result of 50
    // coins gives 50 at rest and 50 here, SetDisplay(true) shows 100, and the event below still
    // carries 50.
    GiveReward();
    SetDisplay(true);
    OnRewardShown.Raise(*currReward);
    SetButtonShown(doubleButton, false);
    if (CloudManager* cloud = CloudManager::Instance()) cloud->LogEvent("doubleSpinVideo");
}

bool SpinController::IsDoubleAdReady() {
    AdManager* ads = AdManager::Instance();
    return ads && ads->IsAdReady(ads->rewardedId, true);
}

bool SpinController::IsLoggedIn() {
    const TVLManager* tvl = TVLManager::Instance();
    return tvl && tvl->LoggedIn();
}

void SpinController::OnLogin(bool loggedIn) {
    if (loggedIn) UpdateSpinDisplay();
}

CurrencyType SpinController::ParseCurrencyString(const std::string& s) {
    CurrencyManager* currency = CurrencyManager::Instance();
    return currency ? currency->StringToCurrency(s) : CurrencyType::coins;
}

PlayerSave* SpinController::GetPlayerSave() {
    SaveManager* saves = SaveManager::Instance();
    return saves ? &saves->PlayerSave() : nullptr;
}

// ---------------------------------------------------------------------------------------
// The result

void SpinController::SetReward(const WheelRewardData& reward) {
    SpinWheelManager* spins = SpinWheelManager::Instance();
    // The cheat replaces the slice before anything is decided, so from here on a cheated result
    // takes the same path as a real one.
    currReward = spins && spins->cheatReward ? spins->CheatRewardData() : reward;
    rewardDoubled = false;
    // Must finish before the routine starts, because the routine only reads what was decided here.
    ResolveReward();
    StartRoutine(DelayedDiplayRewardCR());
}

// What the slice pays is decided, paid and saved the moment the wheel rests: the display a
// second later only shows it, so neither a quit nor a kill in that second loses it.
void SpinController::ResolveReward() {
    // Clears what the last spin left behind; a stale tvlJackpot would send the delayed routine to
    // PayJackpot for an ordinary slice.
    tvlJackpot.reset();
    noJackpot = false;
    SpinWheelManager* spins = SpinWheelManager::Instance();
    if (!spins || !currReward) return;
    // A "tvl" slice stands for the jackpot in general. The row that GetJackpot returns decides
    // whether it pays TVL or coins.
    if (currReward->Type() == "tvl") {
        const std::optional<WheelServerData> jackpot = spins->GetJackpot();
        if (!jackpot) {
            // Emptied so that nothing can be paid, shown or doubled for this spin; noJackpot makes
            // the routine show a message instead.
            currReward.reset();
            noJackpot = true;
            return;
        }
        if (jackpot->id == "tvl") {
            // Kept in the record until it is claimed or kept for later (one the last spin left
            // there, its balance read cut off by the screen closing, is kept first).
            KeepWonJackpot(true);
            tvlJackpot = jackpot;
            // The amount is drawn once and written into the record. The claim dialog later
            // receives this same number, so closing the screen cannot lead to a new draw.
            wonJackpot = SpinTVLController::DrawAmount(*jackpot);
            if (SaveManager* saves = SaveManager::Instance()) {
                payment_journal::HoldJackpot(saves->PlayerSave(), wonJackpot);
                saves->SavePlayerData(false);
            }
            // Leaves without GiveReward: whether the jackpot can be claimed is known only after
            // the balance read in PayJackpot.
            return;
        }
        // The coin jackpot: an amount from the row, its upper bound excluded.
        currReward = WheelRewardData(
            "currency", "Coins", engine::Random::Global().Range(jackpot->minVal, jackpot->maxVal));
    }
    // Reached by ordinary slices and by the coin jackpot, which by now is a plain "Coins" reward.
    GiveReward();
}

engine::Routine SpinController::DelayedDiplayRewardCR() {
    co_await engine::WaitForSeconds(1.0f);
    SpinWheelManager* spins = SpinWheelManager::Instance();
    // Falls before the timer is restarted, so that any refresh from here on finds the buttons
    // unlocked and the countdown may run again.
    spinning = false;
    if (!spins) co_return;
    spins->StartSpinTimer();
    ++resultsShown;
    engine::SetText(spinText, "Spin");
    if (noJackpot) {
        if (GameManager* gm = GameManager::Instance()) gm->SetMsgPopup("No Jackpot", "", "default");
        co_return;
    }
    if (tvlJackpot) {
        PayJackpot(*tvlJackpot);
        co_return;
    }
    if (!currReward) co_return;
    SetDisplay(false);
    OnRewardShown.Raise(*currReward);
}

void SpinController::PayJackpot(const WheelServerData& jackpot) {
    // The TVL jackpot needs the pool's balance from the partner service first.
    TVLManager* tvl = TVLManager::Instance();
    // Without the manager no balance can be read and no claim made, so the player gets the
    // consolation at once.
    if (!tvl) return GiveAltReward();
    SceneController::ShowLoadSpinner();
    engine::Ref<SpinController> self(this);
    // The routine runs on the manager, not on this screen, so the answer arrives and the load
    // spinner goes away even if the screen has closed. For the same reason the screen is reached
    // through a Ref that is checked first, and the jackpot row is captured as a copy. If the
    // screen is gone, the jackpot stays held in the record.
    tvl->StartRoutine(tvl->GetBalanceCR([self, jackpot](double balance, const std::string& error) {
        SceneController::HideLoadSpinner();
        if (SpinController* screen = self.Get()) screen->OnBalance(jackpot, balance, error);
    }));
}

void SpinController::OnBalance(const WheelServerData& jackpot, double balance,
                               const std::string& error) {
    if (!error.empty()) {
        // The slice was won: the jackpot is kept as saved TVL, for a claim that reads the pool
        // again.
        currReward.reset();
        KeepWonJackpot(true);
        if (GameManager* gm = GameManager::Instance()) gm->SetMsgPopup("ERROR", error, "default");
        return;
    }
    SetInteractable(spinButton, true);
    TVLManager* tvl = TVLManager::Instance();
    const PlayerSave* record = GetPlayerSave();
    SpinTVLController* dialog = spinTVLController.Get();
    // All conditions must hold for a claim. The comparison with the cap is strict: with the
    // initial cap of 5000, a player at 4999 still gets the dialog and one at 5000 gets the
    // consolation, as does one whose dialog or record is absent.
    if (tvl && record && dialog && tvl->IsBalanceAboveThreshold(balance) &&
        record->dailyWheelClaimed < tvl->TvlCap()) {
        dialog->Initialize(jackpot, wonJackpot);
        // The spin's result as the player sees it: the TVL won, paid by the dialog's claim.
        if (SpinWheelManager* spins = SpinWheelManager::Instance())
            spins->SetLastWheelReward(WheelRewardData("tvl", "tvl", dialog->AmountToGive()));
        return;
    }
    GiveAltReward();
}

// The won jackpot leaves the record: as saved TVL when `keep`, else for the consolation.
void SpinController::KeepWonJackpot(bool keep) {
    if (TVLManager* tvl = TVLManager::Instance()) return tvl->EndWonJackpot(keep);
    SaveManager* saves = SaveManager::Instance();
    // With no jackpot held there is nothing to end, and the save is spared.
    if (!saves || saves->PlayerSave().wonJackpot == 0) return;
    payment_journal::EndJackpot(saves->PlayerSave(), 0);
    saves->SavePlayerData(false);
}

void SpinController::GiveAltReward() {
    engine::Log::Error("alt reward");
    // The jackpot leaves the record before the consolation is paid, so that the record cannot
    // yield both.
    KeepWonJackpot(false);
    if (SpinWheelManager* spins = SpinWheelManager::Instance()) currReward = spins->AltRewardData();
    GiveReward();
    SetDisplay(false);
    OnRewardShown.Raise(*currReward);
}

// Pays currReward once per call and relies on its callers for the count: once for a result, once
// more for its doubling. A key other than "Coins" or "spins" adds nothing to the balances but is
// still recorded as the last wheel reward.
void SpinController::GiveReward() {
    if (!currReward) return;
    // The payout goes by the key while SetDisplay goes by the type, so a new kind of slice has to
    // be handled in both places.
    if (currReward->Key() == "Coins") {
        if (CurrencyManager* currency = CurrencyManager::Instance())
            currency->UpdateCurrency(CurrencyType::coins, currReward->Val());
    } else if (currReward->Key() == "spins") {
        if (SpinWheelManager* spins = SpinWheelManager::Instance())
            spins->AddSpin(currReward->Val(), false, true);
    }
    if (SpinWheelManager* spins = SpinWheelManager::Instance())
        spins->SetLastWheelReward(*currReward);
}

void SpinController::SetDisplay(bool isDoubled) {
    if (!currReward) return;
    engine::SetShown(claimDisplay, true);
    SetInteractable(spinButton, true);
    const std::string& type = currReward->Type();
    if (engine::Image* icon = rewardImage.Get()) {
        if (type == "currency") {
            if (CurrencyManager* currency = CurrencyManager::Instance())
                icon->sprite = currency->GetCurrencyIcon(CurrencyType::coins);
        } else if (type == "spins" || type == "spin") {
            if (GameManager* gm = GameManager::Instance()) icon->sprite = gm->GetIcon("spinIcon");
        } else if (type == "none") {
            if (GameManager* gm = GameManager::Instance()) icon->sprite = gm->GetIcon("offIcon");
        }
    }
    const int val = currReward->Val() * (isDoubled ? 2 : 1);
    // A value of zero leaves the text empty, so a losing slice does not show a "0" under "Try
    // Again".
    engine::SetText(rewardText, currReward->Val() == 0 ? std::string() : std::to_string(val));
    engine::SetText(headerRewardText, type == "none" ? "Try Again" : "You Got");
    if (doubleButton && doubleText) {
        // The button is offered for a first win even when no ad is ready; its text then says so.
        SetButtonShown(doubleButton, type != "none" && !isDoubled);
        engine::SetText(doubleText, IsDoubleAdReady() ? "Double" : "No ad available");
    }
    Reveal(type != "none");
}

void SpinController::Reveal(bool won) {
    SpinWheelManager* spins = SpinWheelManager::Instance();
    if (AudioManager* audio = AudioManager::Instance(); audio && spins) {
        const std::string& sound = won ? spins->CoinSFX() : spins->FailedSFX();
        if (!sound.empty()) audio->PlayAudio(sound);
    }
    // A losing slice gets its sound above but no particles.
    if (!won) return;
    for (const auto& burst : rewardParticles) {
        if (engine::ParticleSystem* particles = burst.Get()) particles->Play();
    }
}

}  // namespace game
