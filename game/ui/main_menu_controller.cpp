#include "game/ui/main_menu_controller.h"

#include <cmath>
#include <memory>

#include "engine/content/reflect.h"
#include "engine/log.h"
#include "engine/ui/ui.h"
#include "game/cloud/cloud_manager.h"
#include "game/core/game_manager.h"
#include "game/core/save_manager.h"
#include "game/core/scene_controller.h"
#include "game/economy/currency_manager.h"
#include "game/economy/item_data.h"
#include "game/economy/item_manager.h"
#include "game/foundations/json_record.h"
#include "game/gameplay/level_manager.h"
#include "game/rewards/tvl_manager.h"
#include "game/spinwheel/spin_wheel_manager.h"

namespace game {

namespace {
constexpr const char* kHighscoreFile = "highscore";
constexpr const char* kPhoneIdFile = "phoneID";
constexpr const char* kCostTable = "dynamicCost";
constexpr const char* kDailyScene = "DailyLogin";
// Alive while a daily check's balance read is out (the menu may be gone and back meanwhile).
std::weak_ptr<bool> dailyCheckOut;

}  // namespace

void MainMenuController::Register(engine::Registry& r) {
    engine::RegisterComponent<MainMenuController>(r, "MainMenuController")
        .Field("wheelNotif", &MainMenuController::wheelNotif)
        .Field("storeNotif", &MainMenuController::storeNotif)
        .Field("loggedOffNotif", &MainMenuController::loggedOffNotif)
        .Field("highScoreText", &MainMenuController::highScoreText)
        .Method("EndLoginProcess", &MainMenuController::EndLoginProcess)
        .Method("CheckDaily", &MainMenuController::CheckDaily);
}

void MainMenuController::OnEnable() {
    if (TVLManager* tvl = tvlManager.Get()) {
        Listen(tvl->OnLogin, [this](bool loggedIn) { UpdateLoginDisplay(loggedIn); });
    }
    Listen(TVLManager::OnRewardDone, [this] { UpdateDisplay(); });
    Listen(CloudManager::OnPlayerLoaded, [this] { CloseLoginSpinner(); });
    if (ItemManager* items = itemManager.Get()) {
        Listen(items->OnItemUpdated, [this] { UpdateDisplay(); });
    }
    // The badge follows the spins as they accrue while the menu is open.
    if (SpinWheelManager* wheel = SpinWheelManager::FindInstance()) {
        Listen(wheel->OnSpinsUpdated, [this] { UpdateDisplay(); });
    }
}

void MainMenuController::Start() {
    // The menu lies between runs and its Play plays the levels: an endless run left for the
    // menu is over (endless is entered from the level select, or the debug panel over here).
    if (LevelManager* levels = LevelManager::Instance()) levels->SetEndless(false);
    TVLManager* tvl = tvlManager.Get();
    if (tvl && tvl->LoggedIn()) CheckDaily();
    // A later menu in the same run finds the bank the first one added, for its store badge.
    if (ItemManager* items = itemManager.Get()) {
        const auto& db = items->ItemDB();
        for (const ItemData* item : db) {
            if (item->ID() == kPiggyBankId) tvlBank = item;
        }
    }
    UpdateDisplay();
    GameManager* gm = GameManager::Instance();
    if (!gm || gm->RetrievedServerData()) return;
    SceneController::ShowLoadSpinner();
    if (tvl) tvl->GetTvlThreshold();
    ReadPiggyBank();
    if (SpinWheelManager* wheel = SpinWheelManager::FindInstance()) wheel->GetJackpotServer();
}

void MainMenuController::ReadPiggyBank() {
    CloudManager* cloud = CloudManager::Instance();
    if (!cloud) {
        PiggyBankRead(this, "", false);
        return;
    }
    engine::Ref<MainMenuController> self(this);
    cloud->GetData(kCostTable, kPiggyBankId, [self](const std::string& json, bool success) {
        PiggyBankRead(self.Get(), json, success);
    });
}

// The run's part (the catalogue row, the flag, the spinner, the login) is done even when the
// player has left the menu before the answer came; only the badges need the menu.
void MainMenuController::PiggyBankRead(MainMenuController* menu, const std::string& json,
                                       bool success) {
    ItemServerData row;
    std::string why;
    if (!success || !json_record::ParseRecord(json, row, &why)) {
        engine::Log::Error("MainMenu: Unable to get piggybank cost");
        SceneController::HideLoadSpinner();
        return;
    }
    ItemManager* items = ItemManager::FindInstance();
    if (items) {
        // A second read in the same run (after a failed one) must not add it twice.
        bool present = false;
        for (const ItemData* item : items->ItemDB()) present = present || item->ID() == row.id;
        if (!present) items->AppendToCatalogue(row.ToItemData());
        const ItemData* bank = items->GetItem(kPiggyBankId);
        if (menu) menu->tvlBank = bank;
    }
    if (GameManager* gm = GameManager::Instance()) gm->SetRetrievedServerData();
    const TVLManager* tvl = TVLManager::FindInstance();
    if (tvl && tvl->LoggedIn()) {
        SceneController::HideLoadSpinner();
    } else if (menu) {
        menu->AutoLogin();
    } else {
        StartAutoLogin();
    }
    if (menu) menu->UpdateDisplay();
}

void MainMenuController::UpdateDisplay() {
    SpinWheelManager* wheel = SpinWheelManager::FindInstance();
    engine::SetShown(wheelNotif, wheel && wheel->HasSpin());
    if (engine::Text* label = highScoreText.Get()) {
        label->SetText("0");
        if (SaveManager::HasFile(kHighscoreFile)) {
            const float best = SaveManager::LoadFile<float>(kHighscoreFile, false);
            label->SetText(std::to_string(static_cast<long long>(std::lround(best))));
        } else {
            SaveManager::SaveData(0.0f, kHighscoreFile, false);
        }
    }
    UpdateStoreBadge();
    TVLManager* tvl = tvlManager.Get();
    UpdateLoginDisplay(tvl && tvl->LoggedIn());
}

void MainMenuController::UpdateStoreBadge() {
    ItemManager* items = itemManager.Get();
    if (!storeNotif.Get() || !tvlBank || !items) return;
    bool shown = items->HasBuyableItem();
    if (!items->ClaimedBank()) {
        CurrencyManager* currency = CurrencyManager::Instance();
        shown = shown ||
                (currency && currency->HasEnoughCurrency(tvlBank->CostType(), tvlBank->Cost()));
    }
    engine::SetShown(storeNotif, shown);
}

void MainMenuController::UpdateLoginDisplay(bool loggedOn) {
    TVLManager* tvl = tvlManager.Get();
    engine::SetShown(loggedOffNotif, !loggedOn || (tvl && tvl->SavedTVL() > 0));
}

void MainMenuController::AutoLogin() {
    if (!SaveManager::HasFile(kPhoneIdFile)) {
        SceneController::HideLoadSpinner();
        return;
    }
    engine::SetShown(loggedOffNotif, false);
    StartAutoLogin();
}

void MainMenuController::StartAutoLogin() {
    if (!SaveManager::HasFile(kPhoneIdFile)) {
        SceneController::HideLoadSpinner();
        return;
    }
    TVLManager* tvl = TVLManager::FindInstance();
    if (!tvl) {
        SceneController::HideLoadSpinner();
        return;
    }
    // The manager hides the spinner when the login ends; a successful one loads the cloud
    // copy, whose end (OnPlayerLoaded) refreshes the menu.
    tvl->loginRequested = true;
    tvl->DeviceLogin([](TVLServerResponse status, const std::string& /*error*/) {
        if (status == TVLServerResponse::Failed) return;
        if (TVLManager* manager = TVLManager::FindInstance()) manager->TrackLogin();
    });
}

void MainMenuController::EndLoginProcess() {
    engine::SetShown(loggedOffNotif, true);
}

void MainMenuController::CloseLoginSpinner() {
    UpdateDisplay();
    SceneController::HideLoadSpinner();
}

void MainMenuController::CheckDaily() {
    TVLManager* tvl = tvlManager.Get();
    if (tvl && tvl->LoggedIn()) OpenDaily();
}

void MainMenuController::OpenDaily() {
    TVLManager* tvl = tvlManager.Get();
    GameManager* gm = GameManager::Instance();
    SceneController* scenes = SceneController::Instance();
    if (!tvl || !gm || !scenes) return;
    const auto last = platform::DateTime::Parse(tvl->PlayerSave().dailyLastClaim);
    if (!last) return;
    if (last->AddDays(1) > gm->CurrTime()) {
        engine::Log::Info("Daily already claimed");
        return;
    }
    // Still open from an earlier visit of the menu: it stays the one offer.
    if (scenes->IsSceneOpen(kDailyScene)) return;
    // A check from an earlier visit still waits for its balance: its answer is the offer for
    // this visit too, so two answers cannot both open the popup.
    if (!dailyCheckOut.expired()) return;
    // The check hides only a spinner it put up: one already up (a login, an earlier check) is
    // its owner's to hide.
    const int showing = SceneController::ShowLoadSpinner();
    // Owned by the request, so it lapses with it even when the answer never comes.
    auto out = std::make_shared<bool>(true);
    dailyCheckOut = out;
    tvl->GetTVLBalance([showing, out](double balance, const std::string& /*error*/) {
        SceneController* controller = SceneController::Instance();
        if (!controller) return;
        SceneController::HideLoadSpinner(showing);
        const TVLManager* manager = TVLManager::FindInstance();
        if (!manager || manager->testNoTVL || !(balance > manager->TvlCap())) return;
        if (controller->IsSceneOpen(kDailyScene)) return;
        controller->OpenSceneAsync(kDailyScene, true);
    });
}

}  // namespace game
