#pragma once
// One store row: the item's icon, name and price, and for skins the equip state. It refreshes
// on every inventory change while enabled, so buying or equipping updates every row.
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/fwd.h"
#include "engine/ui/ui.h"
#include "game/foundations/base_manager.h"

namespace game {

class CurrencyManager;
class ItemData;
class ItemManager;
class StoreController;

class StoreItemController : public engine::Component {
public:
    engine::Ref<engine::Text> itemNameText;
    engine::Ref<engine::Text> costText;
    engine::Ref<engine::Text> equipText;
    engine::Ref<engine::Image> itemImage;
    engine::Ref<engine::Image> costTypeImage;
    engine::Ref<engine::SceneObject> equipDisplay;
    engine::Ref<engine::SceneObject> equippedDisplay;
    bool showCostTypeName = false;

    void Initialize(const ItemData& data, StoreController* storeToLoad);
    void SetDisplay();
    /// The row's button.
    void BuyItem();
    void OnEnable() override;

    const ItemData* Item() const { return itemData; }

    static void Register(engine::Registry& r);

private:
    const ItemData* itemData = nullptr;
    ManagerRef<CurrencyManager> currencyManager;
    ManagerRef<ItemManager> itemManager;
    engine::Ref<StoreController> store;
};

}  // namespace game
