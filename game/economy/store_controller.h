#pragma once
// The store: a row per buyable catalogue item (skins of the current 2D/3D mode, consumables,
// power-ups), the confirm and not-enough dialogs, and the piggy bank a logged-in Tavlo player
// may break once a day for TVL. View references may be absent; their steps are then skipped.
#include <string>
#include <vector>

#include "engine/content/prefab.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/fwd.h"
#include "engine/ui/ui.h"
#include "game/foundations/base_manager.h"

namespace game {

class CurrencyManager;
class ItemData;
class ItemManager;
class MainMenuController;

class StoreController : public engine::Component {
public:
    engine::Ref<engine::SceneObject> confirmDisplay;
    engine::Prefab storeItemPrefab;
    engine::Ref<engine::SceneObject> bankBrokenDisplay;
    engine::Ref<engine::SceneObject> brokeNotif;
    engine::Ref<engine::SceneObject> notEnoughDisplay;
    engine::Ref<engine::SceneObject> tvlReceiveDisplay;
    engine::Ref<engine::SceneObject> loadingSpinner;
    engine::Ref<engine::SceneObject> claimButton;
    engine::Ref<engine::SceneObject> loginButton;
    engine::Ref<engine::SceneObject> storeItemArea;
    engine::Ref<engine::Image> confirmImage;
    engine::Ref<engine::Image> confirmCostImage;
    engine::Ref<engine::Image> notEnoughIcon;
    engine::Ref<engine::Image> bankCostIcon;
    engine::Ref<engine::Text> confirmNameText;
    engine::Ref<engine::Text> confirmCostText;
    engine::Ref<engine::Text> confirmDescText;
    engine::Ref<engine::Text> buyText;
    engine::Ref<engine::Text> breakCostText;
    engine::Ref<engine::Text> notEnoughText;
    engine::Ref<engine::Text> tvlAmountText;
    engine::Ref<engine::Text> breakQuantityText;
    bool showCostTypeName = false;

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

    /// A row was tapped for an item that needs confirming.
    void SetSelectedItem(const ItemData& data);
    /// The confirm button.
    void BuyItem();
    /// The claim button.
    void BreakBank();
    void ShowBuyFail(const std::string& reason);
    /// The dialogs' close buttons: every dialog goes.
    void CloseDialogs();
    bool LoggedIn();
    void UpdateBankDisplay();
    void UpdateBankUI();
    void UpdateMainMenu();
    void RewardTVLAndShowConfirm(int quantity);
    void SpawnStoreItems();

    const ItemData* SelectedItem() const { return selectedItem; }
    const ItemData* TvlBank() const { return tvlBank; }
    const std::vector<engine::Ref<engine::SceneObject>>& Rows() const { return rows; }

    static void Register(engine::Registry& r);

private:
    /// Says that a payment that may have gone through can take a while to arrive.
    /// Charges the break, marks the day and asks for the payment.
    void PayForBreak();
    /// What the store shows of the payment's result (the manager has settled the charge).
    static void SettleBreak(StoreController* store, int quantity, int result);
    static void UpdateMenu(StoreController* store);
    void SetClaimEnabled(bool enabled);
    void ShowNotEnough(int costType, bool premiumDisplayName);

    ManagerRef<CurrencyManager> currencyManager;
    ManagerRef<ItemManager> itemManager;
    const ItemData* selectedItem = nullptr;
    const ItemData* tvlBank = nullptr;
    engine::Ref<MainMenuController> mainMenu;
    std::vector<engine::Ref<engine::SceneObject>> rows;
};

}  // namespace game
