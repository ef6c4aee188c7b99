/*
 * Gives the game one call that passes a single registry on to the Register function of each
 * economy type, starting with the data records.
 */
#include "game/economy/register_economy.h"

#include "game/economy/currency_display.h"
#include "game/economy/currency_manager.h"
#include "game/economy/item_data.h"
#include "game/economy/item_manager.h"
#include "game/economy/level_item_controller.h"
#include "game/economy/level_select_controller.h"
#include "game/economy/player_asset_data.h"
#include "game/economy/store_controller.h"
#include "game/economy/store_item_controller.h"

namespace game {

void RegisterEconomyTypes(engine::Registry& r) {
    ItemData::Register(r);
    // This also registers PlayerAssetDatabase, so the table needs no line of its own.
    PlayerAssetData::Register(r);
    CurrencyManager::Register(r);
    CurrencyDisplay::Register(r);
    ItemManager::Register(r);
    LevelSelectController::Register(r);
    LevelItemController::Register(r);
    StoreController::Register(r);
    StoreItemController::Register(r);
}

}  // namespace game
