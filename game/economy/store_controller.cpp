/*
 * Runs the store: rows for items on sale, a confirm dialog with its purchase, and the breaking of
 * the piggy bank. SetSelectedItem remembers the item that BuyItem then charges for and grants. A
 * break goes in steps: BreakBank reads the pool balance, PayForBreak starts the payment, and
 * SettleBreak shows the outcome, possibly after the store has closed. UpdateBankDisplay keeps the
 * bank's row in tvlBank, which the break needs, and also refreshes the claim button after a failed
 * attempt.
 */
#include "game/economy/store_controller.h"

#include "engine/content/reflect.h"
#include "engine/core/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/ui.h"
#include "game/cloud/cloud_manager.h"
#include "game/core/audio_manager.h"
#include "game/core/game_manager.h"
#include "game/core/save_manager.h"
#include "game/core/scene_controller.h"
#include "game/economy/currency_manager.h"
#include "game/economy/item_data.h"
#include "game/economy/item_manager.h"
#include "game/economy/player_asset_data.h"
#include "game/economy/store_item_controller.h"
#include "game/foundations/player_save.h"
#include "game/rewards/tvl_manager.h"
#include "game/ui/main_menu_controller.h"

namespace game {

namespace {
constexpr const char* kBuySound = "test";
constexpr const char* kNoTvlScene = "NoTVL";
}  // namespace

void StoreController::Register(engine::Registry& r) {
    engine::RegisterComponent<StoreController>(r, "StoreController")
        .Field("confirmDisplay", &StoreController::confirmDisplay)
        .Field("storeItemPrefab", &StoreController::storeItemPrefab)
        .Field("bankBrokenDisplay", &StoreController::bankBrokenDisplay)
        .Field("brokeNotif", &StoreController::brokeNotif)
        .Field("notEnoughDisplay", &StoreController::notEnoughDisplay)
        .Field("tvlReceiveDisplay", &StoreController::tvlReceiveDisplay)
        .Field("loadingSpinner", &StoreController::loadingSpinner)
        .Field("claimButton", &StoreController::claimButton)
        .Field("loginButton", &StoreController::loginButton)
        .Field("storeItemArea", &StoreController::storeItemArea)
        .Field("confirmImage", &StoreController::confirmImage)
        .Field("confirmCostImage", &StoreController::confirmCostImage)
        .Field("notEnoughIcon", &StoreController::notEnoughIcon)
        .Field("bankCostIcon", &StoreController::bankCostIcon)
        .Field("confirmNameText", &StoreController::confirmNameText)
        .Field("confirmCostText", &StoreController::confirmCostText)
        .Field("confirmDescText", &StoreController::confirmDescText)
        .Field("buyText", &StoreController::buyText)
        .Field("breakCostText", &StoreController::breakCostText)
        .Field("notEnoughText", &StoreController::notEnoughText)
        .Field("tvlAmountText", &StoreController::tvlAmountText)
        .Field("breakQuantityText", &StoreController::breakQuantityText)
        .Field("showCostTypeName", &StoreController::showCostTypeName)
        .Method("BuyItem", &StoreController::BuyItem)
        .Method("BreakBank", &StoreController::BreakBank)
        .Method("CloseDialogs", &StoreController::CloseDialogs);
}

void StoreController::OnEnable() {
    // The level's player stays out of sight behind the store.
    if (GameManager* gm = GameManager::Instance()) gm->TogglePlayerActive(false);
    // A login from the store's own button ends with the player's cloud copy: the bank's face
    // follows it (logged in: the claim button, and the day's break).
    Listen(CloudManager::OnPlayerLoaded, [this] { UpdateBankDisplay(); });
    // A break refused because another payment was out can be tried once that one has ended.
    if (TVLManager* tvl = TVLManager::FindInstance()) {
        Listen(tvl->OnPaying, [this](bool paying) {
            if (!paying) UpdateBankDisplay();
        });
    }
}

void StoreController::OnDisable() {
    // Must mirror OnEnable, or the player would stay hidden after the store closes.
    if (GameManager* gm = GameManager::FindInstance()) gm->TogglePlayerActive(true);
}

void StoreController::Start() {
    currencyManager.Get();
    itemManager.Get();
    engine::SetShown(confirmDisplay, false);
    UpdateBankDisplay();
    SpawnStoreItems();
    engine::SetShown(loadingSpinner, false);
}

void StoreController::SpawnStoreItems() {
    ItemManager* items = itemManager.Get();
    if (!items) return;
    const GameManager* gm = GameManager::Instance();
    const bool use2D = gm && gm->Use2D();
    for (const auto& row : rows) {
        if (engine::SceneObject* object = row.Get()) engine::Engine::Current().Destroy(object);
    }
    rows.clear();
    for (const ItemData* item : items->ItemDB()) {
        if (item->Type() == ItemType::game) continue;
        if (item->Type() == ItemType::asset) {
            const PlayerAssetDatabase* assets = items->AssetDB();
            const PlayerAssetData* asset = assets ? assets->GetFile(item->ID()) : nullptr;
            // A skin needs an entry in the skin table under the same id, made for the mode in
            // play: with use2D true, a skin whose Is2D is false is left out. Without a GameManager
            // use2D is false, so only non-2D skins are listed.
            if (!asset || asset->Is2D() != use2D) continue;
        }
        engine::SceneObject* row =
            engine::Engine::Current().Instantiate(storeItemPrefab, storeItemArea.Get());
        if (!row) continue;
        row->SetName(item->ID());  // so a row can be named from outside, by its item
        if (auto* controller = row->GetComponent<StoreItemController>()) {
            controller->Initialize(*item, this);
        }
        rows.emplace_back(row);
    }
}

void StoreController::SetSelectedItem(const ItemData& data) {
    // A pointer to the shared catalogue record, not a copy: BuyItem reads price and type from it
    // later, so the record has to stay in place. CloseDialogs does not reset it.
    selectedItem = &data;
    engine::SetShown(confirmDisplay, true);
    // Clears a refusal such as "Already owned" left from the item shown before.
    engine::SetText(buyText, "");
    ItemManager* items = itemManager.Get();
    CurrencyManager* currency = currencyManager.Get();
    if (engine::Image* image = confirmImage.Get(); image && items) {
        image->sprite = items->GetIcon(data.ItemIcon());
    }
    engine::SetText(confirmNameText, data.Name());
    if (currency)
        engine::SetText(confirmCostText, currency->MakeCostString(data, showCostTypeName));
    engine::SetText(confirmDescText, data.Desc());
    if (engine::Image* image = confirmCostImage.Get(); image && currency) {
        image->sprite = currency->GetCurrencyIcon(data.CostType());
    }
    if (AudioManager* audio = AudioManager::Instance()) audio->PlayAudio(kBuySound);
}

void StoreController::BuyItem() {
    const ItemData* item = selectedItem;
    CurrencyManager* currency = currencyManager.Get();
    ItemManager* items = itemManager.Get();
    if (!item || !currency || !items) return;
    // Affordability comes first, so an owned skin the player cannot pay for gets the not-enough
    // dialog, not the owned message.
    if (currency->HasEnoughCurrency(item->CostType(), item->Cost())) {
        if (item->Type() == ItemType::asset) {
            // A skin can be bought once. This has to stay ahead of the equip and the charge; the
            // confirm dialog stays open to show the reason, and no sound is played.
            if (items->OwnedItem(item->ID())) {
                ShowBuyFail("Already owned " + item->Name());
                return;
            }
            items->SetNewPlayerAsset(item->ID());
        }
        // UpdateCurrency takes a signed change: a cost of 50 is passed as -50.
        currency->UpdateCurrency(item->CostType(), -item->Cost());
        // The pack as authored: the shared record's count is what the player owns.
        items->AddItem(item->ID(), items->PackQuantity(item->ID()));
        engine::SetShown(confirmDisplay, false);
    } else {
        ShowNotEnough(static_cast<int>(item->CostType()), true);
    }
    if (AudioManager* audio = AudioManager::Instance()) audio->PlayAudio(kBuySound);
}

// The currency comes as an int and is cast back to CurrencyType. BuyItem asks for the premium
// currency's display name; BreakBank and PayForBreak pass false and get the plain CurrencyName
// whatever the type.
void StoreController::ShowNotEnough(int costType, bool premiumDisplayName) {
    const auto type = static_cast<CurrencyType>(costType);
    CurrencyManager* currency = currencyManager.Get();
    std::string name(CurrencyName(type));
    if (premiumDisplayName && type == CurrencyType::premium && currency) {
        name = currency->PremiumName();
    }
    engine::SetShown(notEnoughDisplay, true);
    engine::SetText(notEnoughText, "Not enough " + name);
    if (engine::Image* icon = notEnoughIcon.Get(); icon && currency) {
        icon->sprite = currency->GetCurrencyIcon(type);
    }
}

void StoreController::CloseDialogs() {
    engine::SetShown(confirmDisplay, false);
    engine::SetShown(notEnoughDisplay, false);
    engine::SetShown(tvlReceiveDisplay, false);
}

void StoreController::ShowBuyFail(const std::string& reason) {
    engine::SetText(buyText, reason);
}

bool StoreController::LoggedIn() {
    const TVLManager* tvl = TVLManager::FindInstance();
    // A missing TVLManager counts as logged out.
    return tvl && tvl->LoggedIn();
}

// Looks the bank up afresh on each call, since its row is appended to the catalogue at run time
// and may not be there yet when the store opens. It runs at start, when the player's cloud copy
// loads, when a payment ends and after a failed break, so it works from the current state and not
// from what was shown before.
void StoreController::UpdateBankDisplay() {
    ItemManager* items = itemManager.Get();
    tvlBank = nullptr;
    if (items) {
        for (const ItemData* item : items->ItemDB()) {
            // The loop runs to the end, so with two rows of this id the later one is used.
            if (item->ID() == MainMenuController::kPiggyBankId) tvlBank = item;
        }
    }
    if (!tvlBank) {
        // The server row was not read in this run: there is nothing to break.
        engine::SetShown(claimButton, false);
        return;
    }
    engine::SetText(breakQuantityText, std::to_string(items->PackQuantity(tvlBank->ID())));
    const bool loggedIn = LoggedIn();
    engine::SetShown(claimButton, loggedIn);
    engine::SetShown(loginButton, !loggedIn);
    CurrencyManager* currency = currencyManager.Get();
    if (engine::Image* icon = bankCostIcon.Get(); icon && currency) {
        icon->sprite = currency->GetCurrencyIcon(tvlBank->CostType());
    }
    // Price, broken overlay and the button's enabled state are set only for a logged-in player;
    // logged out, they stay as last set.
    if (!loggedIn) return;
    if (currency)
        engine::SetText(breakCostText, currency->MakeCostString(*tvlBank, showCostTypeName));
    const bool broken = items->ClaimedBank();
    engine::SetShown(bankBrokenDisplay, broken);
    engine::SetShown(brokeNotif, broken);
    // A break whose payment is still out keeps the button off, in this store or a reopened one.
    const TVLManager* tvl = TVLManager::FindInstance();
    SetClaimEnabled(!broken && !(tvl && tvl->IsRewarding()));
}

void StoreController::UpdateBankUI() {
    engine::SetShown(bankBrokenDisplay, true);
    // The overlay stops taps on the claim button under it.
    for (engine::SceneObject* o = bankBrokenDisplay.Get(); o; o = o->Parent()) {
        // Walks from the overlay itself up through its parents and switches off the nearest
        // button; the break leaves buttons further out working.
        if (auto* b = o->GetComponent<engine::Button>()) {
            b->SetEnabled(false);
            break;
        }
    }
    engine::SetShown(brokeNotif, true);
}

void StoreController::UpdateMainMenu() {
    if (!mainMenu) mainMenu = engine::Engine::Current().FindObjectOfType<MainMenuController>();
    if (MainMenuController* menu = mainMenu.Get()) menu->UpdateDisplay();
}

void StoreController::BreakBank() {
    // tvlBank is null until UpdateBankDisplay has found the row.
    if (!tvlBank) return;
    CurrencyManager* currency = currencyManager.Get();
    // An early check that saves the pool read; PayForBreak makes it again before the payment is
    // started.
    if (!currency || !currency->HasEnoughCurrency(tvlBank->CostType(), tvlBank->Cost())) {
        ShowNotEnough(static_cast<int>(tvlBank->CostType()), false);
        return;
    }
    TVLManager* tvl = TVLManager::FindInstance();
    if (!tvl) return;
    engine::SetShown(loadingSpinner, true);
    // Off while the balance is read, so a second tap cannot start a second break. The outcomes
    // below that do not go on to pay refresh it through UpdateBankDisplay.
    SetClaimEnabled(false);
    // The answer may come after the store is gone; the ref then yields null, where a captured this
    // would dangle.
    engine::Ref<StoreController> self(this);
    tvl->GetTVLBalance([self](double balance, const std::string& error) {
        StoreController* store = self.Get();
        if (!store) return;  // the store closed first: nothing was spent
        engine::SetShown(store->loadingSpinner, false);
        const TVLManager* manager = TVLManager::FindInstance();
        // Without a known balance the break does not go on: nothing has been spent, so restoring
        // the display is enough.
        if (!error.empty() || !manager) {
            store->UpdateBankDisplay();
            return;
        }
        if (!manager->IsBalanceAboveThreshold(balance)) {
            if (SceneController* scenes = SceneController::Instance()) {
                scenes->OpenSceneAsync(kNoTvlScene, true);
            }
            store->UpdateBankDisplay();
            return;
        }
        store->PayForBreak();
    });
}

void StoreController::PayForBreak() {
    CurrencyManager* currency = currencyManager.Get();
    ItemManager* items = itemManager.Get();
    TVLManager* tvl = TVLManager::FindInstance();
    if (!tvlBank || !currency || !items || !tvl) return;
    // The balance may have changed while the pool was read.
    if (!currency->HasEnoughCurrency(tvlBank->CostType(), tvlBank->Cost())) {
        ShowNotEnough(static_cast<int>(tvlBank->CostType()), false);
        UpdateBankDisplay();
        return;
    }
    // Fixed here and captured by value, so that the amount asked for, logged and shown is the same
    // number even if the catalogue changes meanwhile.
    const int quantity = items->PackQuantity(tvlBank->ID());
    // The manager spends the price and marks the day before it asks, and gives both back only
    // on a sure refusal, whether or not the store is still open by then.
    engine::Ref<StoreController> self(this);
    const bool started = tvl->GiveTVLReward(
        quantity,
        [self, quantity](TVLPaymentResult result, const std::string& /*text*/) {
            // self.Get() is null once the store is gone, and SettleBreak accepts that. The result
            // is passed as an int and cast back there.
            SettleBreak(self.Get(), quantity, static_cast<int>(result));
        },
        {.purpose = TVLPurpose::Piggy, .price = tvlBank->Cost(), .costType = tvlBank->CostType()});
    if (!started) {
        // Another payment is in flight: nothing was asked, so nothing was charged.
        if (GameManager* manager = GameManager::Instance()) {
            manager->SetMsgPopup("Claim Error", "Another payment is on its way. Try again soon.",
                                 "default");
        }
        // While the other payment is out the button stays off; the OnPaying listener refreshes it
        // when that one ends.
        UpdateBankDisplay();
    }
}

// Runs with or without a store: the log entry, the menu refresh and the sound belong to the
// payment, while the overlay and the amount dialog need an open store.
void StoreController::SettleBreak(StoreController* store, int quantity, int result) {
    if (static_cast<TVLPaymentResult>(result) == TVLPaymentResult::Success) {
        if (CloudManager* cloud = CloudManager::FindInstance()) {
            cloud->LogEvent("buyTokens", "amount", std::to_string(quantity));
        }
        if (store) {
            store->UpdateBankUI();
            store->RewardTVLAndShowConfirm(quantity);
        }
        UpdateMenu(store);
        if (AudioManager* audio = AudioManager::FindInstance()) audio->PlayAudio("gift");
        return;
    }
    // Refused: the price is back and the day free; maybe paid: both stay, and the manager
    // has told the player. Either way its popup says what happened.
    if (store) store->UpdateBankDisplay();
    UpdateMenu(store);
}

// An open store reuses its stored menu ref; without a store the menu is searched for each time,
// and a missing menu is ignored.
void StoreController::UpdateMenu(StoreController* store) {
    if (store) {
        store->UpdateMainMenu();
    } else if (auto* menu = engine::Engine::Current().FindObjectOfType<MainMenuController>()) {
        menu->UpdateDisplay();
    }
}

// Only shows the amount. SettleBreak calls it after the payment has succeeded, so nothing is paid
// out here.
void StoreController::RewardTVLAndShowConfirm(int quantity) {
    engine::SetText(tvlAmountText, std::to_string(quantity));
    engine::SetShown(tvlReceiveDisplay, true);
}

// Switches the Button component, not the object: whether the button is visible at all is decided
// in UpdateBankDisplay.
void StoreController::SetClaimEnabled(bool enabled) {
    if (engine::SceneObject* button = claimButton.Get()) {
        if (auto* b = button->GetComponent<engine::Button>()) b->SetEnabled(enabled);
    }
}

}  // namespace game
