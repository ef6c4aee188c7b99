/*
 * Shows a won jackpot and settles it once, by a claim or by keeping it as saved TVL. Initialize
 * opens the dialog for one amount, and the login state picks which of two displays is seen. Login
 * asks the TVL manager for a device login, whose answer comes back through the OnLogin event.
 * ClaimTVL, KeepForLater and OnDisable all test and set the settled flag, so whichever comes first
 * decides and the others leave the jackpot alone.
 */
#include "game/spinwheel/spin_tvl_controller.h"

#include "engine/content/reflect.h"
#include "engine/core/random.h"
#include "engine/ui/ui.h"
#include "game/cloud/cloud_manager.h"
#include "game/core/save_manager.h"
#include "game/core/scene_controller.h"
#include "game/foundations/player_save.h"

namespace game {

void SpinTVLController::Register(engine::Registry& r) {
    engine::RegisterComponent<SpinTVLController>(r, "SpinTVLController")
        .Field("tvlDisplay", &SpinTVLController::tvlDisplay)
        .Field("loggedInDisplay", &SpinTVLController::loggedInDisplay)
        .Field("loggedOutDisplay", &SpinTVLController::loggedOutDisplay)
        .Field("loggedInPopup", &SpinTVLController::loggedInPopup)
        .Field("tvlSentPopup", &SpinTVLController::tvlSentPopup)
        .Field("tvlAmount", &SpinTVLController::tvlAmount)
        .Method("Login", &SpinTVLController::Login)
        .Method("ClaimTVL", &SpinTVLController::ClaimTVL)
        .Method("KeepForLater", &SpinTVLController::KeepForLater)
        .Method("HideLoggedInPopup", &SpinTVLController::HideLoggedInPopup)
        .Method("Close", &SpinTVLController::Close);
}

namespace {}  // namespace

void SpinTVLController::OnEnable() {
    if (TVLManager* tvl = tvlManager.Get()) Listen(tvl->OnLogin, [this](bool ok) { OnLogin(ok); });
}

PlayerSave* SpinTVLController::GetPlayerSave() {
    SaveManager* saves = SaveManager::Instance();
    return saves ? &saves->PlayerSave() : nullptr;
}

// The cast drops the fraction: for a row of 10 to 20, a draw of 17.8 gives 17, and 20 comes up
// only when the draw itself reaches 20.
int SpinTVLController::DrawAmount(const WheelServerData& jackpot) {
    return static_cast<int>(engine::Random::Global().Range(static_cast<float>(jackpot.minVal),
                                                           static_cast<float>(jackpot.maxVal)));
}

void SpinTVLController::Initialize(const WheelServerData& rewardToGive, int amount) {
    jackpot = rewardToGive;
    // Opens this jackpot for one claim or one keep. The flag starts out true, so a dialog that was
    // never given a jackpot has nothing to claim, nor to save when it is disabled.
    settled = false;
    amountToGive = amount;
    if (CloudManager* cloud = CloudManager::Instance())
        cloud->LogEvent("winWheelTokens", "amount", std::to_string(amountToGive));
    engine::SetShown(tvlDisplay, true);
    // With no TVL manager the player counts as logged out and gets the login offer.
    const bool loggedIn = tvlManager.Or(false, [](TVLManager& t) { return t.LoggedIn(); });
    engine::SetShown(loggedInDisplay, loggedIn);
    engine::SetShown(loggedOutDisplay, !loggedIn);
    if (engine::Text* label = tvlAmount.Get()) label->SetText(std::to_string(amountToGive));
}

void SpinTVLController::Login() {
    TVLManager* tvl = tvlManager.Get();
    if (!tvl) return;
    tvl->loginRequested = true;
    // Set before the request, so that an answer arriving at once already finds it. OnLogin shows
    // its popup only after a login was asked for here.
    sceneLogin = true;
    tvl->DeviceLogin();
    SceneController::ShowLoadSpinner();
}

// Hears the manager's logins whoever started them. The spinner goes on failure too, so it is
// hidden before the early return; the displays change only for a success after this dialog's own
// request.
void SpinTVLController::OnLogin(bool success) {
    SceneController::HideLoadSpinner();
    if (!success || !sceneLogin) return;
    engine::SetShown(loggedInPopup, true);
    engine::SetShown(loggedInDisplay, true);
    engine::SetShown(loggedOutDisplay, false);
}

void SpinTVLController::ClaimTVL() {
    TVLManager* tvl = tvlManager.Get();
    if (!tvl || settled) return;
    if (!tvl->LoggedIn()) {  // logged out meanwhile: back to the login offer
        engine::SetShown(loggedInDisplay, false);
        engine::SetShown(loggedOutDisplay, true);
        // Not settled yet: the jackpot can still be claimed after a new login, or kept.
        return;
    }
    const int saved = tvl->SavedTVL().Get();
    // A win of 50 with 120 saved asks for 170 in one payment; the 50 also goes along separately as
    // wheelJackpot, so the manager can tell the new win from the saved part.
    const int total = amountToGive + saved;
    engine::Log::Info("SpinTVL: Giving {0} + {1} = {2}", amountToGive, saved, total);
    // The manager settles the record (the won jackpot, the saved TVL, the day's cap) before it
    // asks, and on a refusal keeps the jackpot as saved TVL, also when this screen has closed.
    engine::Ref<SpinTVLController> self(this);
    // The return value says whether the request was taken. If it is false, the jackpot stays open
    // for another try and no spinner is shown.
    settled = tvl->GiveTVLReward(total,
                                 [self](TVLPaymentResult result, const std::string& text) {
                                     SceneController::HideLoadSpinner();
                                     // The answer may come after the dialog is gone, so it is
                                     // reached through the Ref and tested; the spinner above
                                     // belongs to no dialog and is hidden in either case.
                                     SpinTVLController* dialog = self.Get();
                                     if (result == TVLPaymentResult::Success) {
                                         if (dialog) engine::SetShown(dialog->tvlSentPopup, true);
                                         return;
                                     }
                                     engine::Log::Error("{0}", text);
                                     if (dialog) dialog->Close();
                                 },
                                 {.purpose = TVLPurpose::Wheel, .wheelJackpot = amountToGive});
    if (settled) SceneController::ShowLoadSpinner();
}

// The jackpot leaves the record's won slot as saved TVL, in one save (nothing, when a copy of
// the record from the cloud says it was settled meanwhile).
void SpinTVLController::SaveTVL() {
    if (TVLManager* tvl = tvlManager.Get()) tvl->EndWonJackpot(true);
}

void SpinTVLController::KeepForLater() {
    if (settled) return Close();
    // Set before closing, so that a later OnDisable does not save the same jackpot a second time.
    settled = true;
    SaveTVL();
    Close();
}

void SpinTVLController::OnDisable() {
    // While the TVL manager is shutting down it is not called, and the won slot is left as it
    // stands.
    if (settled || TVLManager::IsShuttingDown()) return;
    settled = true;
    SaveTVL();
}

void SpinTVLController::HideLoggedInPopup() {
    engine::SetShown(loggedInPopup, false);
}

// Only hides; it does not settle. A jackpot closed without a choice is still kept by OnDisable.
void SpinTVLController::Close() {
    engine::SetShown(loggedInPopup, false);
    engine::SetShown(tvlSentPopup, false);
    engine::SetShown(tvlDisplay, false);
}

}  // namespace game
