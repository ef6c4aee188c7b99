/*
 * Runs the player's TVL account screen: device login, logout and the payout of saved TVL. Taps
 * enter through the methods named in Register; logout and claim go on as routines that wait for
 * the cloud or the balance, with results coming back through callbacks. What is shown is read
 * afresh from the TVL manager and the player record by UpdateLoginDisplay and UpdateClaimDisplay,
 * which the events joined in OnEnable also call. The `claiming` flag admits one claim at a time,
 * and a logout drops the account only after both cloud writes have succeeded.
 */
#include "game/rewards/tvl_login_controller.h"

#include <cmath>

#include "engine/content/reflect.h"
#include "engine/ui/ui.h"
#include "game/cloud/cloud_manager.h"
#include "game/cloud/notif_manager.h"
#include "game/core/game_manager.h"
#include "game/core/save_manager.h"
#include "game/core/scene_controller.h"
#include "game/foundations/json_record.h"
#include "game/foundations/reference_clock.h"
#include "game/rewards/device/tvl_login.h"
#include "game/rewards/tvl_manager.h"
#include "platform/android.h"

namespace game {
namespace {

void Popup(const std::string& header, const std::string& text, const std::string& icon) {
    if (GameManager* gm = GameManager::Instance()) gm->SetMsgPopup(header, text, icon);
}

}  // namespace

void TVLLoginController::Register(engine::Registry& r) {
    // Content refers to these members by the strings, so a C++ member can be renamed freely, but
    // changing a string breaks the content that uses it.
    engine::RegisterComponent<TVLLoginController>(r, "TVLLoginController")
        .Field("spinner", &TVLLoginController::spinner)
        .Field("loggedInPanel", &TVLLoginController::loggedInPanel)
        .Field("claimButton", &TVLLoginController::claimButton)
        .Field("launchAppButton", &TVLLoginController::launchAppButton)
        .Field("loginButton", &TVLLoginController::loginButton)
        .Field("signupGroup", &TVLLoginController::signupGroup)
        .Field("permissionPanel", &TVLLoginController::permissionPanel)
        .Field("errorText", &TVLLoginController::errorText)
        .Field("unclaimedText", &TVLLoginController::unclaimedText)
        .Field("expiryDurationText", &TVLLoginController::expiryDurationText)
        .Field("loginEmailText", &TVLLoginController::loginEmailText)
        .Field("noRewardsPanel", &TVLLoginController::noRewardsPanel)
        .Method("DeviceLogin", &TVLLoginController::DeviceLogin)
        .Method("LogOut", &TVLLoginController::LogOut)
        .Method("GetUnclaimedTVL", &TVLLoginController::GetUnclaimedTVL)
        .Method("HidePermissionPanel", &TVLLoginController::HidePermissionPanel);
}

// Gives hours:minutes:seconds without zero padding, dropping fractions: 3725 gives "1:2:5" and
// -90.5 gives "-0:1:30". Hours do not roll over into days, so 90000 gives "25:0:0".
std::string TVLLoginController::FormatExpiry(double seconds) {
    const long long total = static_cast<long long>(std::floor(std::abs(seconds)));
    return (seconds < 0 ? "-" : "") + std::to_string(total / 3600) + ":" +
           std::to_string(total / 60 % 60) + ":" + std::to_string(total % 60);
}

// ---- Lifecycle ----

void TVLLoginController::OnEnable() {
    Listen(CloudManager::OnPlayerLoaded, [this] { UpdateClaimDisplay(); });
    Listen(TVLManager::OnRewardDone, [this] { UpdateClaimDisplay(); });
    // OnLogin belongs to the manager object, unlike the two events above, so it can be joined only
    // when there is a manager.
    if (TVLManager* tvl = TVLManager::Instance())
        Listen(tvl->OnLogin, [this](bool result) { UpdateLoginDisplay(result); });
}

void TVLLoginController::Start() {
    // Comes before the displays are drawn, so that they show whatever this check leaves of the
    // saved TVL.
    if (TVLManager* tvl = TVLManager::Instance()) tvl->CheckSavedTVL();
    engine::SetShown(errorText, false);
    if (!SaveManager::FindInstance()) {
        engine::Log::Error("No player loaded!");
        return;
    }
    UpdateLoginDisplay(false);
    UpdateClaimDisplay();
}

void TVLLoginController::Update() {
    TVLManager* tvl = TVLManager::FindInstance();
    SaveManager* saves = SaveManager::FindInstance();
    if (!tvl || !saves) return;
    const PlayerSave& record = saves->PlayerSave();
    // The countdown runs only while there is saved TVL left to claim; otherwise the text and
    // `expiryDuration` keep their last values.
    if (tvl->SkipCheck() || tvl->SavedTVL() <= 0 || record.claimedAccrued) return;
    // Positive while time is left: 90 seconds before the expiry the text reads "Expires in
    // 0:1:30".
    expiryDuration = tvl->ExpirationDate().SecondsSince(ReferenceClock::Get().CurrTime());
    if (engine::Text* t = expiryDurationText.Get())
        t->text = "Expires in " + FormatExpiry(expiryDuration);
    // The expiry stays in the past on later frames, so `hasEnded` keeps the check from running
    // again on each of them. Exactly 0 seconds does not count as expired yet.
    if (expiryDuration < 0 && !hasEnded && record.savedTVL != 0) {
        engine::Log::Info("Delete TVL");
        hasEnded = true;
        tvl->CheckSavedTVL();
        UpdateClaimDisplay();
    }
}

// ---- Displays ----

void TVLLoginController::UpdateLoginDisplay(bool loggedIn) {
    // The argument decides only whether the success message appears. The panels follow LoggedIn(),
    // so Start can pass false and still show a logged-in player correctly.
    if (loggedIn) Popup("Login Success", "You have logged in succesfully", "checkIcon");
    const TVLManager* tvl = TVLManager::FindInstance();
    const bool hasAccount = tvl && tvl->LoggedIn();
    engine::SetShown(loggedInPanel, hasAccount);
    engine::SetShown(loginButton, !hasAccount);
    engine::SetShown(signupGroup, !hasAccount);
    if (engine::Text* t = loginEmailText.Get()) {
        t->GetObject().SetActive(hasAccount);
        // `hasAccount` also proves that `tvl` is not null. AccountID() is dereferenced without a
        // test, so LoggedIn() must be true only while an account id is held.
        if (hasAccount) t->text = tvl->AccountID()->id;
    }
    UpdateClaimDisplay();
}

// A true answer also proves that the manager exists. UpdateClaimDisplay depends on this when it
// uses FindInstance() without a null test, so the `tvl` condition must stay.
bool TVLLoginController::RewardsVisible() const {
    const TVLManager* tvl = TVLManager::FindInstance();
    const SaveManager* saves = SaveManager::FindInstance();
    return tvl && saves && tvl->SavedTVL() > 0 && !saves->PlayerSave().claimedAccrued;
}

void TVLLoginController::UpdateClaimDisplay() {
    const bool visible = RewardsVisible();
    if (engine::Text* t = unclaimedText.Get()) {
        t->GetObject().SetActive(visible);
        if (visible)
            t->text = "You have " + std::to_string(TVLManager::FindInstance()->SavedTVL().Get()) +
                      " unclaimed Prepaid Rewards";
    }
    if (engine::Text* t = expiryDurationText.Get()) t->GetObject().SetActive(visible);
    engine::SetShown(claimButton, visible);
    engine::SetShown(launchAppButton, !visible);
    engine::SetShown(noRewardsPanel, !visible);
}

// ---- Login ----

void TVLLoginController::DeviceLogin() {
    // The device id reader returns an empty id without this permission, so no login is started;
    // DeviceLogin has to be called again once it is granted.
    if (!platform::Android::HasPermission(TVLHelper::Constants::READ_EXTERNAL_STORAGE)) {
        engine::SetShown(permissionPanel, true);
        return;
    }
    engine::SetShown(permissionPanel, false);
    if (TVLManager* tvl = TVLManager::Instance()) {
        // Set before the call, so the manager can already see it while DeviceLogin runs.
        tvl->loginRequested = true;
        tvl->DeviceLogin();
    }
}

void TVLLoginController::HidePermissionPanel() {
    engine::SetShown(permissionPanel, false);
}

// ---- Logout ----

void TVLLoginController::LogOut() {
    // LogOutCR hides this spinner again before it reports an error or logs out, so both outcomes
    // uncover the screen.
    SceneController::ShowLoadSpinner();
    StartRoutine(LogOutCR());
}

engine::Routine TVLLoginController::LogOutCR() {
    // A logout that failed earlier leaves these true; without the reset the wait below would end
    // before the new writes had answered.
    isUserSaveDone = false;
    isInvSaveDone = false;
    // Each write reports whether it reached the cloud; nothing is dropped unless both did.
    auto saved = std::make_shared<std::pair<bool, bool>>(false, false);
    CloudManager* cloud = CloudManager::Instance();
    // The login's load first: until it has read the account's copy nothing is written.
    if (cloud) co_await engine::WaitUntil([cloud] { return !cloud->IsLoading(); });
    // Looked up again because frames may have passed during the wait, and the manager may be gone
    // by now.
    cloud = CloudManager::Instance();
    if (cloud) {
        engine::Ref<TVLLoginController> self(this);
        // The callbacks share ownership of `saved` and test `self`, so an answer that arrives
        // after this component is gone touches only the pair.
        cloud->SaveUser(false, [self, saved](bool ok) {
            saved->first = ok;
            if (TVLLoginController* c = self.Get()) c->isUserSaveDone = true;
        });
        cloud->SaveUserInventory([self, saved](bool ok) {
            saved->second = ok;
            if (TVLLoginController* c = self.Get()) c->isInvSaveDone = true;
        });
        // The flags mean "answered", not "saved": a failed write sets its flag too, so the wait
        // can end. The writes may answer in either order.
        co_await engine::WaitUntil([this] { return isUserSaveDone && isInvSaveDone; });
    }
    engine::SetShown(spinner, false);
    SceneController::HideLoadSpinner();
    // One failure is enough to stay logged in, as with {true, false}. Having no cloud manager
    // counts as a failure too.
    if (!cloud || !saved->first || !saved->second) {
        Popup("Logout Error",
              "Your progress could not be saved to the cloud, so you are still logged in. "
              "Please try again later.",
              "default");
        co_return;
    }
    // The manager logs out first because UpdateLoginDisplay reads the account state from it; in
    // the other order the panels would still show the account.
    if (TVLManager* tvl = TVLManager::Instance()) tvl->LogOut();
    UpdateLoginDisplay(false);
    SaveManager::DeleteFile(TVLManager::kLoginDetails);
    if (NotifManager* notifs = NotifManager::FindInstance()) notifs->ScheduleNotifs();
}

// ---- Claim ----

void TVLLoginController::GetUnclaimedTVL() {
    // One claim at a time: a second tap while one runs does nothing.
    if (claiming) return;
    SetClaiming(true);
    StartRoutine(ClaimCR());
}

// Moves the claim lock together with its spinner and button. An early exit added to ClaimCR has to
// call this with false, or later taps on the claim button would be ignored.
void TVLLoginController::SetClaiming(bool active) {
    claiming = active;
    engine::SetShown(spinner, active);
    if (engine::SceneObject* button = claimButton.Get()) {
        if (auto* b = button->GetComponent<engine::Button>()) b->interactable = !active;
    }
}

// Works in stages: ask the cloud whether the TVL was claimed elsewhere, stop if either record says
// so, check the balance, then pay. The claim lock stays on while a payment runs, and the payment's
// callback lifts it.
engine::Routine TVLLoginController::ClaimCR() {
    isDone = false;
    hasTVL = false;
    isError = false;
    // The cloud copy only answers whether it was claimed elsewhere: it never replaces local
    // progress here (that would undo spending made since it was written).
    bool cloudClaimed = false;
    // With no cloud manager, or a copy that does not parse, `cloudClaimed` stays false and the
    // local record alone decides.
    if (CloudManager* cloud = CloudManager::Instance()) {
        engine::Routine read = cloud->GetUserCR([&cloudClaimed](const std::string& json) {
            PlayerSave record;
            if (json_record::ParseKnownRecord(json, record, nullptr))
                cloudClaimed = record.claimedAccrued;
        });
        co_await read;
    }
    SaveManager* saves = SaveManager::Instance();
    TVLManager* tvl = TVLManager::Instance();
    // The cloud's claim is a settlement: it stands here too.
    if (cloudClaimed && tvl && saves && !saves->PlayerSave().claimedAccrued) {
        tvl->ClearSavedTVL(true);
        UpdateClaimDisplay();
    }
    if (cloudClaimed || (saves && saves->PlayerSave().claimedAccrued)) {
        Popup("Claim Error", "Already claimed Prepaid Reward", "default");
        SetClaiming(false);
        // The amount file takes precedence over the saved TVL further down, so if it were left
        // here it could set the amount of a later claim.
        SaveManager::DeleteFile(TVLManager::kSavedLoad);
        co_return;
    }
    if (tvl) {
        engine::Routine balance =
            tvl->GetBalanceCR([this, tvl](double tvlBalance, const std::string& error) {
                if (error.empty()) {
                    // The balance must be strictly above TvlCap(): with a cap of 100, a balance of
                    // 100 is not enough and 100.5 is. `testNoTVL` forces the "not enough" answer.
                    hasTVL = !tvl->testNoTVL && tvl->TvlCap() < tvlBalance;
                } else {
                    hasTVL = false;
                    isError = true;
                }
                isDone = true;
            });
        co_await balance;
    }
    co_await engine::WaitUntil([this] { return isDone; });
    saves = SaveManager::FindInstance();
    if (!saves) {
        engine::Log::Error("No player loaded!");
        SetClaiming(false);
        co_return;
    }
    if (!isError && hasTVL) {
        const int saved = tvl->SavedTVL();
        // When the amount file exists, its number is paid: with 40 in the file and 55 saved, 40 is
        // asked for. The file survives a sure refusal, so the next attempt asks for the same
        // amount.
        const int amount = SaveManager::HasFile(TVLManager::kSavedLoad)
                               ? SaveManager::LoadFile<int>(TVLManager::kSavedLoad, false)
                               : saved;
        engine::Ref<TVLLoginController> self(this);
        const bool started = tvl->GiveTVLReward(
            amount,
            [self, saved](TVLPaymentResult result, const std::string&) {
                if (result == TVLPaymentResult::Success) {
                    Popup("Prepaid Rewards Claimed", "Succesfully claimed Prepaid Rewards",
                          "checkIcon");
                    if (CloudManager* cloud = CloudManager::Instance())
                        cloud->LogEvent("claimTokens", "amount", std::to_string(saved));
                }
                // Paid, or maybe paid: either way the amount file has been spent.
                if (result != TVLPaymentResult::FailedNotPaid)
                    SaveManager::DeleteFile(TVLManager::kSavedLoad);
                // Only the display needs this component; the message and the file's removal above
                // happen even if the screen has closed meanwhile.
                if (TVLLoginController* c = self.Get()) {
                    c->UpdateClaimDisplay();
                    c->SetClaiming(false);
                }
            },
            {.purpose = TVLPurpose::Claim});
        // No payment began, so the lock is lifted here instead of in the callback.
        if (!started) SetClaiming(false);
        co_return;
    }
    // A failed balance request also leaves `hasTVL` false, so it opens "NoTVL" just as a balance
    // that is too low does.
    if (!hasTVL) {
        if (SceneController* scenes = SceneController::Instance())
            scenes->OpenSceneAsync("NoTVL", true);
    }
    SetClaiming(false);
}

}  // namespace game
