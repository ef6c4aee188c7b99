#include "game/rewards/daily_login_controller.h"

#include <string>

#include "engine/content/reflect.h"
#include "game/cloud/cloud_manager.h"
#include "game/core/audio_manager.h"
#include "game/core/game_manager.h"
#include "game/core/save_manager.h"
#include "game/core/scene_controller.h"
#include "game/foundations/json_record.h"
#include "game/foundations/player_save.h"
#include "game/foundations/reference_clock.h"
#include "game/rewards/tvl_manager.h"
#include "game/rewards/tvl_records.h"

namespace game {

namespace {

void CloseDaily() {
    if (SceneController* scenes = SceneController::Instance()) {
        scenes->CloseSceneAsync(DailyLoginController::kScene);
    }
}

}  // namespace

bool DailyLoginController::IsDue() {
    const TVLManager* tvl = TVLManager::FindInstance();
    const SaveManager* saves = SaveManager::FindInstance();
    const ReferenceClock& clock = ReferenceClock::Get();
    if (!tvl || !saves || !tvl->LoggedIn() || !clock.HasServerTime()) return false;
    if (tvl->IsPaying(TVLPurpose::Daily)) return false;
    const auto last = platform::DateTime::Parse(saves->PlayerSave().dailyLastClaim);
    return last && last->AddDays(1) <= clock.CurrTime();
}

void DailyLoginController::Register(engine::Registry& r) {
    engine::RegisterComponent<DailyLoginController>(r, "DailyLoginController")
        .Field("tvlRewardText", &DailyLoginController::tvlRewardText)
        .Field("loadingSpinner", &DailyLoginController::loadingSpinner)
        .Method("ClaimDaily", &DailyLoginController::ClaimDaily);
}

void DailyLoginController::SetSpinner(bool shown) {
    if (engine::SceneObject* spinner = loadingSpinner.Get()) spinner->SetActive(shown);
}

void DailyLoginController::ShowReward() {
    if (engine::Text* label = tvlRewardText.Get())
        label->SetText(std::to_string(dailyReward.Get()));
}

void DailyLoginController::Start() {
    // Opened on an answer that may be stale (a claim since, on this visit or an earlier one).
    if (!IsDue()) {
        engine::Log::Info("Daily already claimed");
        CloseDaily();
        return;
    }
    if (const TVLManager* tvl = TVLManager::FindInstance()) dailyReward = tvl->DailyLoginReward();
    GetDailyFromServer();
}

void DailyLoginController::GetDailyFromServer() {
    SetSpinner(true);
    CloudManager* cloud = CloudManager::Instance();
    if (!cloud) {
        SetSpinner(false);
        ShowReward();
        return;
    }
    engine::Ref<DailyLoginController> self(this);
    readingAmount = true;
    cloud->GetData("tvlValues", "dailyLogin", [self](const std::string& json, bool success) {
        DailyLoginController* popup = self.Get();
        if (!popup) return;
        popup->readingAmount = false;
        TVLValue value;
        std::string why;
        // A row that does not read leaves the manager's amount on offer.
        if (success && json_record::ParseRecord(json, value, &why)) popup->dailyReward = value.val;
        popup->SetSpinner(false);
        popup->ShowReward();
    });
}

void DailyLoginController::ClaimDaily() {
    TVLManager* tvl = TVLManager::FindInstance();
    // A second tap while the claim is paid does nothing.
    if (!tvl || tvl->IsPaying(TVLPurpose::Daily)) return;
    if (!IsDue()) {
        engine::Log::Info("Daily already claimed");
        CloseDaily();
        return;
    }
    // A tap before the amount is known would pay the wrong amount, or nothing.
    if (readingAmount) return;
    SetSpinner(true);
    const int amount = dailyReward.Get();
    engine::Ref<DailyLoginController> self(this);
    // The day is marked claimed at once, and given back only if the payment is refused.
    const bool started = tvl->GiveTVLReward(
        amount,
        [self, amount](TVLPaymentResult result, const std::string&) {
            if (DailyLoginController* popup = self.Get()) popup->SetSpinner(false);
            switch (result) {
                case TVLPaymentResult::FailedNotPaid:
                    return;  // "Claim Error" is up; the offer stays open
                case TVLPaymentResult::FailedMaybePaid:
                    CloseDaily();  // the manager has said it is not confirmed
                    return;
                case TVLPaymentResult::Success:
                    break;
            }
            if (CloudManager* cloud = CloudManager::FindInstance()) {
                cloud->LogEvent("claimDailyTokens", "amount", std::to_string(amount));
            }
            if (GameManager* gm = GameManager::Instance()) {
                gm->SetMsgPopup("Prepaid Rewards Claimed", "Succesfully claimed Prepaid Rewards",
                                "checkIcon");
            }
            CloseDaily();
            if (AudioManager* audio = AudioManager::FindInstance()) audio->PlayAudio("gift");
        },
        {.purpose = TVLPurpose::Daily});
    // Another payment in flight answers for itself; this tap asked for nothing.
    if (!started) SetSpinner(false);
}

}  // namespace game
