/*
 * Tracks what the player owns as pointers into the catalogue: the inventory list holds a subset of
 * the records the catalogue list points to, so an owned count is written into the catalogue record
 * itself. Start has to fill the catalogue before it loads the inventory, because saved entries are
 * matched to records by id. Adding, deducting and changing the look alter memory first, then save
 * to the file and, for a logged-in player, the cloud, and then raise OnItemUpdated.
 */
#include "game/economy/item_manager.h"

#include <algorithm>

#include "engine/content/reflect.h"
#include "engine/log.h"
#include "game/cloud/cloud_manager.h"
#include "game/core/save_manager.h"
#include "game/economy/currency_manager.h"
#include "game/foundations/json_record.h"
#include "game/foundations/reference_clock.h"
#include "game/gameplay/item_object_data.h"
#include "platform/date_time.h"

namespace game {
namespace {

// Works on lists of pointers, none of which may be null. It returns the first match, or the end of
// the list, so ids should be unique.
template <class List>
auto FindById(const List& list, std::string_view id) {
    return std::find_if(list.begin(), list.end(),
                        [&](const auto* item) { return item->ID() == id; });
}

}  // namespace

void ItemManager::Register(engine::Registry& r) {
    SaveManager::AddRecordOwner<ItemManager>(30);
    engine::RegisterComponent<ItemManager>(r, "ItemManager")
        .Field("itemDB", &ItemManager::itemDB)
        .Field("playerAssetDB", &ItemManager::playerAssetDB)
        .Field("iconDB", &ItemManager::iconDB)
        .Field("itemObjDB", &ItemManager::itemObjDB)
        .Field("defaultPlayerAsset", &ItemManager::defaultPlayerAsset)
        .Field("startingItems", &ItemManager::startingItems);
}

void ItemManager::Start() {
    BaseManager::Start();
    saveManager.Get();
    if (itemDB) {
        for (ItemData& item : itemDB->data) {
            // These pointers hold only while the table's records keep their addresses, so the
            // table must not be rearranged afterwards.
            itemDBCopy.push_back(&item);
            // Copied before loading writes owned counts into the same records: for a pack of 3
            // with 7 owned, Quantity() gives 7 and PackQuantity still gives 3.
            packQuantities[item.ID()] = item.Quantity();
        }
    }
    // A player with a Tavlo account gets the cloud copy after the automatic login; the local
    // inventory is theirs until it arrives, and stays if it never does.
    LoadInventory();
}

// An unknown id logs an error and gives null, which callers have to check.
ItemData* ItemManager::GetItem(std::string_view id) {
    const auto it = FindById(itemDBCopy, id);
    if (it != itemDBCopy.end()) return *it;
    engine::Log::Error("{0} doesnt exist from itemDBCopy!", id);
    return nullptr;
}

ItemData* ItemManager::GetInventoryItem(std::string_view id) {
    const auto it = FindById(currInventory, id);
    if (it != currInventory.end()) return *it;
    engine::Log::Error("{0} doesnt exit from currInventory!", id);
    return nullptr;
}

// Unlike GetInventoryItem, this logs nothing for a missing item, so it suits plain ownership
// checks.
bool ItemManager::OwnedItem(std::string_view id) const {
    return FindById(currInventory, id) != currInventory.end();
}

// This question can change state: with nothing equipped, it first equips a look or gives the
// starting items, and the latter also rewrites the inventory file.
bool ItemManager::EquippedItem(std::string_view id) {
    if (!currPlayerAsset) {
        engine::Log::Error("No player asset equipped! Giving starting equipment");
        // Only a new player gets the starting items: a saved inventory keeps its items.
        if (!saveInventory.savedInventory.empty()) {
            EquipSaved(defaultPlayerAsset);
        } else {
            GiveStartingItems();
        }
    }
    // Tested again because both attempts above can leave nothing equipped, for instance without a
    // player asset table.
    return currPlayerAsset && currPlayerAsset->ID() == id;
}

void ItemManager::AddItem(std::string_view id, int addAmount) {
    if (const auto owned = FindById(currInventory, id); owned != currInventory.end()) {
        (*owned)->AddQuantity(addAmount);
    } else if (ItemData* item = GetItem(id)) {
        // The first copy replaces the catalogue's number instead of adding to it: a pack record of
        // 3 given 5 ends at 5, not 8.
        item->SetQuantity(addAmount);
        currInventory.push_back(item);
    }
    SaveInventory();
    OnItemUpdated.Raise();
}

void ItemManager::DeductItem(std::string_view id, int deductAmount) {
    const auto owned = FindById(currInventory, id);
    // An item that is not owned causes no save and no event.
    if (owned == currInventory.end()) return;
    // The pointer is taken before the erase below, which invalidates the iterator; the record
    // itself lives on in the catalogue.
    ItemData* item = *owned;
    // The record is the catalogue's too: a negative count would be granted by the next purchase.
    item->SetQuantity(std::max(0, item->Quantity() - deductAmount));
    // Deducting 8 from 5 also ends here, as the count stops at 0.
    if (item->Quantity() == 0) {
        currInventory.erase(owned);
        // Its saved entry goes too, or the next load would hand the spent item back.
        std::erase_if(saveInventory.savedInventory,
                      [&](const ItemSaveData& e) { return e.ID() == item->ID(); });
    }
    SaveInventory();
    OnItemUpdated.Raise();
}

void ItemManager::SetNewPlayerAsset(std::string_view id) {
    const PlayerAssetData* asset = playerAssetDB ? playerAssetDB->GetFile(id) : nullptr;
    if (asset) {
        currPlayerAsset = *asset;
    } else {
        // The current look stays in place; the save and the event still follow.
        engine::Log::Error("{0} doesnt exist from the player asset table!", id);
    }
    SaveInventory();
    OnItemUpdated.Raise();
}

void ItemManager::SetNewPlayerAsset(const PlayerAssetData& data) {
    // The record is taken without a table lookup. Only its id is saved, so a look the table lacks
    // becomes the default one at the next load.
    currPlayerAsset = data;
    SaveInventory();
    OnItemUpdated.Raise();
}

ItemData& ItemManager::AppendToCatalogue(ItemData item) {
    // The catalogue list keeps the address of this element, so appendedItems must be a container
    // whose elements stay put as it grows. The id should be new, since a lookup stops at an
    // earlier record with the same id.
    ItemData& stored = appendedItems.emplace_back(std::move(item));
    itemDBCopy.push_back(&stored);
    packQuantities[stored.ID()] = stored.Quantity();
    return stored;
}

int ItemManager::PackQuantity(std::string_view id) const {
    const auto it = packQuantities.find(std::string(id));
    // 0 stands for an unknown id as well as for a pack of none.
    return it == packQuantities.end() ? 0 : it->second;
}

bool ItemManager::HasBuyableItem() {
    CurrencyManager* currency = CurrencyManager::Instance();
    if (!currency) return false;
    // Each price against the balance of its own currency: a gem item is not bought with coins.
    return std::any_of(itemDBCopy.begin(), itemDBCopy.end(), [&](const ItemData* item) {
        const bool starting =
            std::any_of(startingItems.begin(), startingItems.end(),
                        [&](const StartingItemsData& row) { return row.id == item->ID(); });
        // Price-only records, starting items and owned items do not count. A price equal to the
        // balance does: 120 coins buy an item costing 120.
        return item->Type() != ItemType::game && !starting && !OwnedItem(item->ID()) &&
               item->Cost() <= currency->GetCurrency(item->CostType());
    });
}

engine::SpriteRef ItemManager::GetIcon(const std::string& iconId) const {
    const IconData* row = iconDB ? iconDB->GetFile(iconId) : nullptr;
    // A row without a valid sprite is treated like a missing row.
    if (row && row->IconSprite().Valid()) return row->IconSprite();
    engine::Log::Error("{0} doesnt exist from IconDB!", iconId);
    return {};
}

// Adds to the current inventory, so callers clear it first; otherwise items already listed would
// keep their old level and count.
void ItemManager::LoadEntries(const game::SaveInventory& inv) {
    for (const ItemSaveData& entry : inv.savedInventory) {
        ItemData* item = GetItem(entry.ID());
        // Skips ids the catalogue lacks and repeated entries, of which the first wins.
        if (!item || OwnedItem(entry.ID())) continue;
        item->SetLevel(entry.Level());
        item->SetQuantity(entry.Quanitity());
        currInventory.push_back(item);
    }
}

void ItemManager::EquipSaved(const std::string& assetId) {
    const PlayerAssetData* asset = playerAssetDB ? playerAssetDB->GetFile(assetId) : nullptr;
    if (!asset && playerAssetDB) {
        // An id the table lacks (an older build's skin, a damaged record): the new-player
        // look is the one the player can always have.
        asset = playerAssetDB->GetFile(defaultPlayerAsset);
        engine::Log::Warning("Player asset {0} not found; equipping {1}", assetId,
                             defaultPlayerAsset);
    }
    // If the default look is missing too, whatever was equipped before stays.
    if (asset) currPlayerAsset = *asset;
}

void ItemManager::WriteInventoryFile(const game::SaveInventory& inv) {
    SaveManager::SaveData(inv, kInventoryFile, false);
}

void ItemManager::LoadInventory() {
    currInventory.clear();
    if (!SaveManager::HasFile(kInventoryFile)) {
        GiveStartingItems();
    } else if (auto loaded = SaveManager::LoadFile<game::SaveInventory>(kInventoryFile, false)) {
        // Moved first and read from the member afterwards, since the loaded object is no longer
        // usable after the move.
        saveInventory = std::move(*loaded);
        LoadEntries(saveInventory);
        EquipSaved(saveInventory.savedEquipped);
    } else {
        // The damaged file has to be set aside before GiveStartingItems runs, because that deletes
        // the inventory file.
        const std::string keptAs = SaveManager::KeepDamagedFile(kInventoryFile);
        engine::Log::Error(
            "The saved inventory could not be read: kept it as {0} and gave the starting items",
            keptAs.empty() ? std::string("nothing") : keptAs);
        GiveStartingItems();
    }
    // A successful load does not go through SaveInventory, so the JSON text has to be built here.
    savedInventoryJson = json_record::ToText(saveInventory);
}

void ItemManager::LoadInventory(const game::SaveInventory& inv) {
    currInventory.clear();
    SaveManager::DeleteFile(kInventoryFile);
    LoadEntries(inv);
    EquipSaved(inv.savedEquipped);
    savedInventoryJson = json_record::ToText(inv);
    WriteInventoryFile(inv);
}

void ItemManager::SaveInventory() {
    // This merge updates or adds entries but never removes one. Code that drops an item must
    // remove its saved entry itself, as DeductItem and GiveStartingItems do.
    for (const ItemData* item : currInventory) {
        auto entry =
            std::find_if(saveInventory.savedInventory.begin(), saveInventory.savedInventory.end(),
                         [&](const ItemSaveData& e) { return e.ID() == item->ID(); });
        if (entry != saveInventory.savedInventory.end()) {
            entry->UpdateData(*item);
        } else {
            saveInventory.savedInventory.emplace_back(*item);
        }
    }
    // Only the id is stored; EquipSaved looks the record up again on load.
    saveInventory.savedEquipped = currPlayerAsset ? currPlayerAsset->ID() : std::string();
    savedInventoryJson = json_record::ToText(saveInventory);
    WriteInventoryFile(saveInventory);
    CloudSaveInventory();
}

void ItemManager::GiveStartingItems() {
    // An empty list is logged but does not stop the method: the default look is still equipped and
    // an inventory without items is saved.
    if (startingItems.empty()) engine::Log::Error("Item Manager: No initial inventory set!");
    currInventory.clear();
    // Without this, the merge in SaveInventory would carry the old entries into the new inventory.
    saveInventory.savedInventory.clear();
    SaveManager::DeleteFile(kInventoryFile);
    for (const StartingItemsData& row : startingItems) {
        const auto item = FindById(itemDBCopy, row.id);
        // Unknown ids are passed over without a log line, and a repeated row does not change the
        // first one's quantity.
        if (item == itemDBCopy.end() || OwnedItem(row.id)) continue;
        (*item)->SetQuantity(row.quantity);
        currInventory.push_back(*item);
    }
    if (defaultPlayerAsset.empty()) {
        engine::Log::Error(
            "Item Manager: Default Player asset is empty! Unable to set player inventory and "
            "store");
    } else if (const PlayerAssetData* asset =
                   playerAssetDB ? playerAssetDB->GetFile(defaultPlayerAsset) : nullptr) {
        currPlayerAsset = *asset;
    } else {
        engine::Log::Error("{0} doesnt exist from the player asset table!", defaultPlayerAsset);
    }
    // Saves even when no look was found. No OnItemUpdated is raised here, so a caller that needs
    // listeners told must see to it.
    SaveInventory();
}

void ItemManager::MakeInvJson() {
    if (SaveManager::HasFile(kInventoryFile)) {
        // If the file cannot be read, the text is built from the inventory record already in
        // memory. The list of owned items is not touched either way.
        if (auto loaded = SaveManager::LoadFile<game::SaveInventory>(kInventoryFile, false))
            saveInventory = *loaded;
    }
    savedInventoryJson = json_record::ToText(saveInventory);
}

void ItemManager::CloudSaveInventory() {
    if (CloudManager* cloud = CloudManager::InstanceIfLoggedIn()) cloud->SaveUserInventory();
}

void ItemManager::LoadTimedData(const game::PlayerSave& playerData) {
    CheckLastBreak(playerData.lastBreak);
}

// Derives claimedBank by comparing the last break with the server time received at start: with a
// start on 4 May, a break on 4 May gives true and one on 3 May gives false.
void ItemManager::CheckLastBreak(const std::string& lastBreak) {
    platform::DateTime breakDate = platform::DateTime::MinValue();
    if (const auto parsed = platform::DateTime::Parse(lastBreak)) {
        breakDate = *parsed;
        // The whole calendar date counts, not the day of the month alone; the minimum date
        // means never broken.
        claimedBank = breakDate != platform::DateTime::MinValue() &&
                      breakDate.SameCalendarDay(ReferenceClock::Get().ServerTimeStart());
    } else {
        engine::Log::Error("Unable to parse last break date");
        claimedBank = false;
    }
    if (SaveManager* save = saveManager.Get()) {
        // The date is written back in the platform's own text form; text that could not be parsed
        // is replaced by the minimum date.
        save->PlayerSave().lastBreak = breakDate.ToText();
        save->SavePlayerData(true);
    }
}

void ItemManager::UndoClaimTVLBank() {
    // Takes back the flag in memory only; neither the player record nor the cloud is written.
    claimedBank = false;
}

void ItemManager::ClaimTVLBank() {
    claimedBank = true;
    // Without a logged-in player, the claim changes just the flag.
    if (CloudManager* cloud = CloudManager::InstanceIfLoggedIn()) cloud->SaveUser(false);
}

}  // namespace game
