/*
 * Drives the player's items through a booted game: what is owned, what is equipped, and what the
 * playerInventory file holds after each change. The catalogue and the inventory point at the same
 * item records, so a count or level changed through one is seen through the other. Adding and
 * deducting items save the file and raise OnItemUpdated, and the tests compare that file as exact
 * text. Further tests cover restarts, a damaged file, an inventory from the cloud, the piggy
 * bank's day check and the shipped content. The manager is a singleton fetched after Boot, which
 * loads the inventory or gives the starting items.
 */
#include "game/economy/item_manager.h"

#include <gtest/gtest.h>

#include <memory>

#include "game/economy/currency_manager.h"
#include "game/rewards/tvl_manager.h"
#include "tests/support/shipped_game.h"
#include "tests/unit/core/save_test_support.h"

namespace {

using game::ItemManager;
using save_test::GameRun;
using save_test::PlainText;
using save_test::TempDataFolder;

// What a first boot writes, character for character: field order and spacing count, so a change to
// the record's layout or to the starting items shows up here.
constexpr const char* kStartingInventory =
    R"({"savedInventory":[{"id":"default","quantity":1,"level":0},{"id":"shield","quantity":2,"level":1}],)"
    R"("savedEquipped":"default"})";

// Reduces the inventory to pairs of id and count in its own order, so comparisons check the order
// of the items as well.
std::vector<std::pair<std::string, int>> Owned(const ItemManager& items) {
    std::vector<std::pair<std::string, int>> owned;
    for (const game::ItemData* item : items.CurrInventory())
        owned.emplace_back(item->ID(), item->Quantity());
    return owned;
}

using Inventory = std::vector<std::pair<std::string, int>>;

class ItemTest : public ::testing::Test {
protected:
    // Connected after Boot, so updates_ counts only what a test does itself.
    void SetUp() override {
        run_.Boot();
        items_ = ItemManager::Instance();
        onUpdated_ = items_->OnItemUpdated.Sink().Connect([this] { ++updates_; });
    }
    TempDataFolder folder_;
    GameRun run_{folder_};
    ItemManager* items_ = nullptr;
    engine::ScopedConnection onUpdated_;
    int updates_ = 0;
};

TEST_F(ItemTest, AFirstStartGivesTheStartingItemsAndTheDefaultAssetAndSavesThem) {
    EXPECT_EQ(Owned(*items_), (Inventory{{"default", 1}, {"shield", 2}}));
    ASSERT_TRUE(items_->CurrPlayerAsset());
    EXPECT_EQ(items_->CurrPlayerAsset()->ID(), "default");
    EXPECT_EQ(PlainText(folder_, "playerInventory"), kStartingInventory);
    EXPECT_EQ(items_->SavedInventoryJson(), kStartingInventory);
}

TEST_F(ItemTest, TheCatalogueAndTheInventoryShareTheirRecords) {
    // Compares addresses, not contents: both lookups must return the very same record.
    game::ItemData* inCatalogue = items_->GetItem("shield");
    ASSERT_EQ(inCatalogue, items_->GetInventoryItem("shield"));
    // A level's item use lowers the count on the shared record without saving; at 0 the item
    // is still owned, and the next save stores the 0.
    inCatalogue->AddQuantity(-2);
    EXPECT_EQ(items_->GetInventoryItem("shield")->Quantity(), 0);
    EXPECT_TRUE(items_->OwnedItem("shield"));
    items_->SaveInventory();
    EXPECT_NE(
        PlainText(folder_, "playerInventory").find(R"({"id":"shield","quantity":0,"level":1})"),
        std::string::npos);
}

TEST_F(ItemTest, AddingAndDeductingChangeCountsSaveAndNotify) {
    items_->AddItem("shield", 3);
    EXPECT_EQ(items_->GetInventoryItem("shield")->Quantity(), 5);
    items_->AddItem("magnet", 4);  // not owned: the catalogue record joins the inventory
    EXPECT_EQ(Owned(*items_), (Inventory{{"default", 1}, {"shield", 5}, {"magnet", 4}}));
    // 5 - 8 stops at 0, and the item leaves the inventory. Its catalogue record stays, now with a
    // count of 0. This differs from lowering the count on the record directly, which leaves a
    // spent item owned.
    items_->DeductItem("shield", 8);  // more than owned: none left, never a negative count
    EXPECT_FALSE(items_->OwnedItem("shield"));
    EXPECT_EQ(items_->GetItem("shield")->Quantity(), 0);
    // Two additions and one deduction, each announced once.
    EXPECT_EQ(updates_, 3);

    items_->DeductItem("ember", 1);  // not owned: nothing at all
    EXPECT_EQ(updates_, 3);
    run_.World().ExpectError("nothing doesnt exist from itemDBCopy!");
    items_->AddItem("nothing",
                    1);  // not in the catalogue: changes nothing, still saves and notifies
    EXPECT_EQ(updates_, 4);
    // Asking the inventory for an item that is not owned logs this error and returns null;
    // OwnedItem answers the same question with a bool.
    run_.World().ExpectError("shield doesnt exit from currInventory!");
    EXPECT_FALSE(items_->GetInventoryItem("shield"));
    EXPECT_EQ(
        PlainText(folder_, "playerInventory"),
        R"({"savedInventory":[{"id":"default","quantity":1,"level":0},{"id":"magnet","quantity":4,"level":0}],)"
        R"("savedEquipped":"default"})");
}

TEST(ItemRestartTest, TheInventoryAndTheEquippedSkinSurviveARestartAndSpentItemsStayGone) {
    TempDataFolder folder;
    {
        // The scope ends the first run before the second starts, so only the files carry state
        // across.
        GameRun first(folder);
        first.Boot();
        ItemManager* items = ItemManager::Instance();
        items->AddItem("magnet", 2);
        // Sets the level on the shared record; the deduction that follows saves the whole
        // inventory, this level included.
        items->GetItem("magnet")->SetLevel(3);
        items->DeductItem("shield", 2);
        items->SetNewPlayerAsset("ember");
    }
    GameRun second(folder);
    second.Boot();
    ItemManager* items = ItemManager::Instance();
    // The shield was a starting item and all 2 were spent. It must not come back, because starting
    // items are for a player without a saved inventory.
    EXPECT_EQ(Owned(*items), (Inventory{{"default", 1}, {"magnet", 2}}));
    EXPECT_EQ(items->GetItem("magnet")->ItemLevel(), 3);
    EXPECT_EQ(items->CurrPlayerAsset()->ID(), "ember");
    EXPECT_TRUE(items->EquippedItem("ember"));
}

TEST_F(ItemTest, ABuyableItemIsAnUnownedNonGameItemWithinTheBalanceOfItsOwnCurrency) {
    auto* currency = game::CurrencyManager::Instance();
    // UpdateCurrency takes a change, not a target, so the difference is passed: from 5 to 80
    // premium it is 75. This lands exactly only while the multiplier is 1, as it is after a boot.
    auto setBalance = [&](game::CurrencyType type, int value) {
        currency->UpdateCurrency(type, value - currency->GetCurrency(type));
    };
    // 100 coins and 5 gems: the cheapest coin item is 150, and "frost" (80) is priced in gems.
    EXPECT_FALSE(items_->HasBuyableItem());
    // Coins are emptied first, so that only the gems can make the next check true.
    setBalance(game::CurrencyType::coins, 0);
    // "frost" costs 80 premium: the gems buy it though there are no coins.
    setBalance(game::CurrencyType::premium, 80);
    EXPECT_TRUE(items_->HasBuyableItem());
    // Coins enough for everything, no gems, every coin item owned: nothing is buyable.
    setBalance(game::CurrencyType::premium, 0);
    setBalance(game::CurrencyType::coins, 100000);
    // With both of these owned, "frost" is still unowned, but its 80 gems cannot be paid from a
    // balance of 0, however many coins there are.
    for (const char* id : {"ember", "magnet"}) items_->AddItem(id, 1);
    EXPECT_FALSE(items_->HasBuyableItem());
}

TEST_F(ItemTest, ThePiggyBankCountsAsBrokenOnlyOnTheSameCalendarDay) {
    // Fixes the server time at 09:30 on 5 December 2026; a case counts as claimed only if year,
    // month and day all match.
    const auto serverStart = platform::DateTime::FromCivil(2026, 12, 5, 9, 30);
    // ScopedClock is built from *clock. Being declared second, it is also destroyed first, so the
    // clock outlives its use.
    auto clock = std::make_unique<game::FixedClock>(serverStart);
    auto installed = std::make_unique<game::ScopedClock>(*clock);
    struct Case {
        std::string lastBreak;
        bool claimed;
        std::string writtenBack;
    };
    // The third column is the text stored afterwards: a readable date comes back in the form with
    // "T" and "Z", while the minimum date keeps its form without "Z". Text that cannot be read
    // logs an error and is replaced by that minimum.
    const Case cases[] = {
        {"2026-12-05T00:10:00Z", true, "2026-12-05T00:10:00Z"},
        {"2026-12-05 23:59:59", true, "2026-12-05T23:59:59Z"},
        {"2026-11-05T09:30:00Z", false, "2026-11-05T09:30:00Z"},  // the 5th of another month
        {"2025-12-05T09:30:00Z", false, "2025-12-05T09:30:00Z"},
        {"2026-12-04T23:59:59Z", false, "2026-12-04T23:59:59Z"},
        {"0001-01-01T00:00:00", false, "0001-01-01T00:00:00"},  // never broken
        {"yesterday", false, "0001-01-01T00:00:00"},
    };
    run_.World().ExpectError("Unable to parse last break date");
    for (const Case& c : cases) {
        items_->CheckLastBreak(c.lastBreak);
        EXPECT_EQ(items_->ClaimedBank(), c.claimed) << c.lastBreak;
        EXPECT_EQ(game::SaveManager::Instance()->PlayerSave().lastBreak, c.writtenBack);
        EXPECT_EQ(game::SaveManager::LoadFile<game::PlayerSave>("playerData", false)->lastBreak,
                  c.writtenBack);
    }
    // Never broken, even before the server time has arrived (both at the minimum date-time).
    installed.reset();
    items_->CheckLastBreak("0001-01-01T00:00:00");
    EXPECT_FALSE(items_->ClaimedBank());
    // Claiming sets the flag at once, with no need for another CheckLastBreak.
    items_->ClaimTVLBank();
    EXPECT_TRUE(items_->ClaimedBank());
}

TEST_F(ItemTest, ACloudInventoryReplacesTheOwnedItemsAndTheNextSaveKeepsTheLocalEntriesToo) {
    game::SaveInventory cloud;
    std::string error;
    ASSERT_TRUE(game::json_record::ParseRecord(
        R"({"savedInventory":[{"id":"magnet","quantity":4,"level":2},{"id":"gone","quantity":1,"level":0}],"savedEquipped":"frost"})",
        cloud, &error))
        << error;
    // "gone" is not in the catalogue, so it is reported and left out of the inventory, while the
    // rest of the cloud data still loads.
    run_.World().ExpectError("gone doesnt exist from itemDBCopy!");
    items_->LoadInventory(cloud);

    EXPECT_EQ(Owned(*items_), (Inventory{{"magnet", 4}}));
    EXPECT_EQ(items_->CurrPlayerAsset()->ID(), "frost");
    // Right after the load, the file and the JSON text hold the cloud record as it came, with
    // "gone" still in it.
    EXPECT_EQ(PlainText(folder_, "playerInventory"), game::json_record::ToText(cloud));
    EXPECT_EQ(items_->SavedInventoryJson(), game::json_record::ToText(cloud));

    // This save writes the default and shield entries from before the load, then magnet with 4 + 1
    // = 5. "gone" is no longer in the file, and "frost" stays equipped without being in the
    // inventory.
    items_->AddItem("magnet", 1);
    EXPECT_EQ(
        PlainText(folder_, "playerInventory"),
        R"({"savedInventory":[{"id":"default","quantity":1,"level":0},{"id":"shield","quantity":2,"level":1},)"
        R"({"id":"magnet","quantity":5,"level":2}],"savedEquipped":"frost"})");
}

TEST(ItemLoadTest, ADamagedInventoryIsKeptAsideAndTheStartingItemsAreGiven) {
    TempDataFolder folder;
    {
        GameRun first(folder);
        first.Boot();
        ItemManager::Instance()->AddItem("magnet", 1);
    }
    GameRun second(folder);
    // Written between building the second run and booting it, so the boot finds valid JSON whose
    // savedInventory is a string instead of a list.
    game::SaveManager::SaveData(std::string(R"({"savedInventory":"many"})"), "playerInventory",
                                false);
    second.World().ExpectError(
        "Unable to read save playerInventory: \"savedInventory\" has the wrong kind of value");
    second.Boot();
    std::string keptAs;
    // The end of the kept file's name is not known beforehand, so the file is found by its prefix.
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
        if (entry.path().filename().string().starts_with("playerInventory.damaged-"))
            keptAs = entry.path().filename();
    }
    ASSERT_FALSE(keptAs.empty());
    EXPECT_TRUE(second.World().LogCapture().Contains(
        engine::LogLevel::Error, "The saved inventory could not be read: kept it as " + keptAs +
                                     " and gave the starting items"));
    // The message contains the kept file's name, so it can be declared as expected only now, after
    // the boot has logged it.
    second.World().ExpectError("The saved inventory could not be read: kept it as " + keptAs +
                               " and gave the starting items");
    EXPECT_EQ(Owned(*ItemManager::Instance()), (Inventory{{"default", 1}, {"shield", 2}}));
    // The magnet added in the first run is gone from the active file: the reset writes exactly the
    // starting inventory.
    EXPECT_EQ(PlainText(folder, "playerInventory"), kStartingInventory);
}

// With a Tavlo account the cloud copy replaces the inventory once it arrives; until then, or if
// it never does, the local one is the player's, and nothing hands out the starting items over it.
TEST(ItemLoadTest, WithATavloAccountTheLocalInventoryStandsUntilACloudCopyArrives) {
    TempDataFolder folder;
    {
        GameRun first(folder);
        first.Boot();
        ItemManager::Instance()->AddItem("magnet", 1);
        ItemManager::Instance()->SetNewPlayerAsset("ember");
    }
    const std::string saved = PlainText(folder, "playerInventory");
    GameRun second(folder);
    // The login record has to be on disk before Boot, so that the game starts with an account.
    game::SaveManager::SaveData(game::TVLAccountData{"acct-1"}, "loginDetails", false);
    second.Boot();
    ItemManager* items = ItemManager::Instance();
    EXPECT_EQ(Owned(*items), (Inventory{{"default", 1}, {"shield", 2}, {"magnet", 1}}));
    EXPECT_TRUE(items->EquippedItem("ember"));
    second.World().Step(3);
    // Stepping the game on without a cloud copy must leave the file as it was, with no starting
    // items written over it.
    EXPECT_EQ(PlainText(folder, "playerInventory"), saved);
    // Rebuilds the JSON text from the inventory in memory; it equals the file, so nothing was lost
    // in loading.
    items->MakeInvJson();
    EXPECT_EQ(items->SavedInventoryJson(), saved);

    game::SaveInventory cloud;
    ASSERT_TRUE(game::json_record::ParseRecord(
        R"({"savedInventory":[{"id":"frost","quantity":1,"level":0}],"savedEquipped":"frost"})",
        cloud, nullptr));
    items->LoadInventory(cloud);
    EXPECT_EQ(Owned(*items), (Inventory{{"frost", 1}}));
    EXPECT_TRUE(items->EquippedItem("frost"));
}

TEST(ItemLoadTest, MissingStartingContentIsReportedAndTheRestOfTheResetRuns) {
    TempDataFolder folder;
    // The boot scene has an empty list of starting items and no default asset id. Each gap is
    // reported, and the boot still finishes and saves an empty inventory.
    GameRun run(folder, save_test::BootScene("[]", ""));
    run.World().ExpectError("Item Manager: No initial inventory set!");
    run.World().ExpectError(
        "Item Manager: Default Player asset is empty! Unable to set player inventory and store");
    run.World().ExpectError("No player asset equipped! Giving starting equipment");
    run.Boot();
    ItemManager* items = ItemManager::Instance();
    EXPECT_TRUE(items->CurrInventory().empty());
    EXPECT_FALSE(items->EquippedItem("default"));
    EXPECT_EQ(PlainText(folder, "playerInventory"), R"({"savedInventory":[],"savedEquipped":""})");
}

TEST_F(ItemTest, IconsComeFromTheIconTable) {
    EXPECT_EQ(items_->GetIcon("shieldIcon").name, "shield");
    run_.World().ExpectError("missing doesnt exist from IconDB!");
    run_.World().ExpectError("noSprite doesnt exist from IconDB!");
    // A failed lookup logs an error and returns a sprite that is not Valid(), so callers have to
    // check it before use.
    EXPECT_FALSE(items_->GetIcon("missing").Valid());
    EXPECT_FALSE(items_->GetIcon("noSprite").Valid());
}

TEST_F(ItemTest, AServerPricedItemJoinsTheWorkingCatalogue) {
    game::ItemServerData row;
    std::string error;
    // The row has only an id, a cost and a cost type. The rest comes from the conversion: type
    // game, count 0 and an empty name.
    ASSERT_TRUE(game::json_record::ParseRecord(
        R"({"id":"piggyBankCost","cost":300,"costType":"Gems"})", row, &error));
    game::ItemData& bank = items_->AppendToCatalogue(row.ToItemData());
    // The returned reference is the catalogue's own record, not a copy: GetItem gives the same
    // address.
    EXPECT_EQ(items_->GetItem("piggyBankCost"), &bank);
    EXPECT_EQ(bank.Type(), game::ItemType::game);
    EXPECT_EQ(bank.Cost(), 300);
    EXPECT_EQ(bank.CostType(), game::CurrencyType::premium);
    EXPECT_EQ(bank.Quantity(), 0);
    EXPECT_EQ(bank.Name(), "");
    EXPECT_EQ(items_->ItemDB().size(), 7u);
}

TEST_F(ItemTest, EquippingAnUnknownSkinKeepsTheCurrentOne) {
    run_.World().ExpectError("robot doesnt exist from the player asset table!");
    items_->SetNewPlayerAsset("robot");
    EXPECT_EQ(items_->CurrPlayerAsset()->ID(), "default");
    game::PlayerAssetData built("default-scene", engine::Prefab(), true);
    // This overload takes a ready-made asset, so its id is not looked up in the player asset
    // table.
    items_->SetNewPlayerAsset(built);
    EXPECT_EQ(items_->CurrPlayerAsset()->ID(), "default-scene");
    // Both calls raise the event, including the first, which changed nothing.
    EXPECT_EQ(updates_, 2);
}

}  // namespace

namespace {

// The shipped content: the item table, the starting items, the default skin and the icons the
// economy names all load, and a new player gets them.
TEST(ShippedContentTest, ANewPlayerGetsTheAuthoredStartingAmountsAndItems) {
    testing_support::ShippedGame game;
    game.world.Step();

    game::CurrencyManager* currency = game::CurrencyManager::Instance();
    // The authored amount may change, so it is checked only to be above 0; the spins are held to
    // exactly 5.
    EXPECT_GT(currency->GetCurrency(game::CurrencyType::coins), 0);
    EXPECT_EQ(game::SaveManager::Instance()->PlayerSave().spins, 5);
    ItemManager* items = ItemManager::Instance();
    EXPECT_TRUE(items->EquippedItem("default"));
    EXPECT_FALSE(items->CurrInventory().empty());
    // HasBuyableItem passes over items of type game, so with another type these two could be
    // offered as something to buy.
    for (const char* id : {"retry", "spins"})
        EXPECT_EQ(items->GetItem(id)->Type(), game::ItemType::game);
    for (const char* icon : {"coinIcon", "gemIcon", "giftIcon", "tavloIcon", "spinIcon", "offIcon"})
        EXPECT_TRUE(items->GetIcon(icon).Valid()) << icon;
    // Goes through the whole shipped catalogue, so a new item whose icon name is not in the icon
    // table fails here under its id.
    for (const game::ItemData* item : items->ItemDB())
        EXPECT_TRUE(items->GetIcon(item->ItemIcon()).Valid()) << item->ID();
}

}  // namespace
