#pragma once
// The item catalogue, the player's inventory, the equipped skin and the piggy bank's daily
// flag. The inventory is saved at once on every change, as JSON in "playerInventory".
//
// Record sharing: the working catalogue holds the item table's own records, and the inventory
// holds those same records, so an owned item's count and level live on its catalogue record
// and GetItem and GetInventoryItem return the same object for it.
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/prefab.h"
#include "engine/core/event.h"
#include "engine/fwd.h"
#include "game/economy/item_data.h"
#include "game/economy/item_save_data.h"
#include "game/economy/player_asset_data.h"
#include "game/foundations/base_data.h"
#include "game/foundations/base_manager.h"

namespace game {

class ItemObjectDatabase;
class SaveManager;

class ItemManager : public BaseManager<ItemManager> {
public:
    static constexpr const char* kInventoryFile = "playerInventory";

    /// Raised after the inventory or the equipped skin changes.
    engine::Event<ItemManager> OnItemUpdated;

    bool ClaimedBank() const { return claimedBank; }
    const std::string& SavedInventoryJson() const { return savedInventoryJson; }
    const PlayerAssetDatabase* AssetDB() const { return playerAssetDB; }
    /// The in-level buttons of usable items, by item id.
    const ItemObjectDatabase* ItemObjDB() const { return itemObjDB; }
    const std::vector<ItemData*>& CurrInventory() const { return currInventory; }
    /// The working catalogue (the table's records, and rows appended at run time).
    const std::vector<ItemData*>& ItemDB() const { return itemDBCopy; }
    const PlayerAssetData* CurrPlayerAsset() const {
        return currPlayerAsset ? &*currPlayerAsset : nullptr;
    }

    ItemData* GetItem(std::string_view id);
    ItemData* GetInventoryItem(std::string_view id);
    bool OwnedItem(std::string_view id) const;
    bool EquippedItem(std::string_view id);
    void AddItem(std::string_view id, int addAmount);
    void DeductItem(std::string_view id, int deductAmount);
    void SetNewPlayerAsset(std::string_view id);
    void SetNewPlayerAsset(const PlayerAssetData& data);
    /// Appends a record to the working catalogue (the piggy bank's server row).
    ItemData& AppendToCatalogue(ItemData item);
    /// The quantity a purchase grants, as authored: the shared record's count is the owned one.
    int PackQuantity(std::string_view id) const;
    bool HasBuyableItem();
    engine::SpriteRef GetIcon(const std::string& iconId) const;

    void LoadInventory();
    /// Installs an inventory from the cloud; the next save keeps what the local record held too.
    void LoadInventory(const game::SaveInventory& inv);
    void SaveInventory();
    void GiveStartingItems();
    void MakeInvJson();
    void CloudSaveInventory();

    /// The piggy bank's day check against the server time at start.
    void LoadTimedData(const game::PlayerSave& playerData) override;
    /// The bank counts as broken when it was broken on the calendar day of the server start.
    void CheckLastBreak(const std::string& lastBreak);
    void ClaimTVLBank();
    /// The break's payment was not made: the bank is whole again today.
    void UndoClaimTVLBank();

    void Start() override;

    static void Register(engine::Registry& r);

private:
    void LoadEntries(const game::SaveInventory& inv);
    void EquipSaved(const std::string& assetId);
    void WriteInventoryFile(const game::SaveInventory& inv);

    ItemDatabase* itemDB = nullptr;
    PlayerAssetDatabase* playerAssetDB = nullptr;
    IconDatabase* iconDB = nullptr;
    ItemObjectDatabase* itemObjDB = nullptr;
    std::string defaultPlayerAsset;
    std::vector<StartingItemsData> startingItems;
    std::vector<ItemData*> currInventory;
    std::vector<ItemData*> itemDBCopy;
    std::map<std::string, int> packQuantities;  // authored at start, before any inventory load
    std::deque<ItemData> appendedItems;         // owns the records appended at run time
    bool claimedBank = false;
    std::string savedInventoryJson;
    game::SaveInventory saveInventory;
    ManagerRef<SaveManager> saveManager;
    std::optional<PlayerAssetData> currPlayerAsset;
};

}  // namespace game
