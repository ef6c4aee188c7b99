#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/cloud/cloud_manager.h"
#include "game/core/save_manager.h"
#include "game/economy/item_manager.h"
#include "game/foundations/json_record.h"
#include "game/rewards/tvl_manager.h"
#include "tests/support/tvl_account.h"
#include "tests/unit/cloud/cloud_game.h"
#include "tests/unit/core/save_test_support.h"

namespace {

using game::CloudManager;
using testing_support::CloudGame;
using testing_support::RunningEmulator;
using testing_support::TempFolder;

// The account is the key under both nodes. The load cases spell it out in their expected error
// texts, so the two have to change together.
constexpr const char* kAccount = "tvl-acc-42";

// Counts completions and remembers whether all of them reported true. allTrue starts as true, so
// it means nothing until calls is above 0. The callback captures this, so the object has to
// outlive the save it is given to.
struct Completions {
    int calls = 0;
    bool allTrue = true;
    CloudManager::OnSaveComplete Callback() {
        return [this](bool isDone) {
            ++calls;
            allTrue = allTrue && isDone;
        };
    }
};

// The cloud world plus the managers that own the player record and the inventory.
class CloudSaveGame : public CloudGame {
public:
    CloudSaveGame(RunningEmulator& emulator, const std::filesystem::path& data,
                  std::string serviceUrl = {})
        : CloudGame(emulator, data, std::move(serviceUrl)), emu(emulator) {
        save_test::AddRecordTables(world);
        world.AddScene("Saves", save_test::BootScene());
        world.LoadScene("Saves");
        world.Step();
        saves = game::SaveManager::Instance();
        items = game::ItemManager::Instance();
    }

    bool Ready() {
        return StepUntil([&] { return cloud->IsBackendReady(); });
    }
    /// The raw text the database holds at node/account ("null" when nothing is there).
    std::string Node(const char* node) {
        return emu
            .Call(platform::HttpMethod::Get, std::string("/db/") + node + "/" + kAccount + ".json")
            .body;
    }
    /// Writes `text` at node/account, as another phone would have.
    bool Put(const char* node, const std::string& text) {
        return emu
            .Call(platform::HttpMethod::Put, std::string("/db/") + node + "/" + kAccount + ".json",
                  text)
            .Ok();
    }
    /// Steps until node/account holds `text`.
    bool NodeBecomes(const char* node, const std::string& text) {
        return StepUntil([&] { return Node(node) == text; });
    }

    // Held by reference: the emulator has to outlive the game.
    RunningEmulator& emu;
    game::SaveManager* saves = nullptr;
    game::ItemManager* items = nullptr;
};

// One emulator and folder per test. The load test at the end makes its own pair for each case,
// because a record stored for one case would change the outcome of the next.
class CloudSaveTest : public ::testing::Test {
protected:
    RunningEmulator emulator;
    TempFolder data;
};

TEST_F(CloudSaveTest, WritesTheRecordAndTheInventoryAsTheirOwnersText) {
    CloudSaveGame game(emulator, data.Path());
    ASSERT_TRUE(game.Ready());
    game::TVLManagerTestAccess::LogIn(kAccount);

    Completions player, inventory;
    // False means that this is not the account's first save, so the record is written alone and
    // the inventory node stays empty.
    game.cloud->SaveUser(false, player.Callback());
    ASSERT_TRUE(game.StepUntil([&] { return player.calls > 0; }));
    // The stored text has to equal SaveManager's own output character for character.
    EXPECT_EQ(game.Node(CloudManager::kPlayersNode), game.saves->MakePlayerSaveData());
    EXPECT_TRUE(game.Logged("Saved user"));
    EXPECT_EQ(game.Node(CloudManager::kInventoryNode), "null");  // not the first time

    game.cloud->SaveUserInventory(inventory.Callback());
    EXPECT_TRUE(game.Logged("Start saving inventory"));
    ASSERT_TRUE(game.StepUntil([&] { return inventory.calls > 0; }));
    // Makes sure that the comparison below is not between two empty texts.
    ASSERT_FALSE(game.items->SavedInventoryJson().empty());
    EXPECT_EQ(game.Node(CloudManager::kInventoryNode), game.items->SavedInventoryJson());
    EXPECT_TRUE(game.Logged("Saved user inventory"));

    game.world.Step(5);
    EXPECT_EQ(player.calls, 1);
    EXPECT_EQ(inventory.calls, 1);
    EXPECT_TRUE(player.allTrue && inventory.allTrue);
}

TEST_F(CloudSaveTest, AFirstTimeSaveAlsoWritesTheInventory) {
    CloudSaveGame game(emulator, data.Path());
    ASSERT_TRUE(game.Ready());
    game::TVLManagerTestAccess::LogIn(kAccount);

    Completions done;
    // True marks a first save: once the record is written, the inventory follows without a call of
    // its own.
    game.cloud->SaveUser(true, done.Callback());
    EXPECT_TRUE(game.NodeBecomes(CloudManager::kInventoryNode, game.items->SavedInventoryJson()));
    EXPECT_EQ(game.Node(CloudManager::kPlayersNode), game.saves->MakePlayerSaveData());
    // The node can hold the text before the client has handled the reply, so the log line needs
    // its own wait.
    EXPECT_TRUE(game.StepUntil([&] { return game.Logged("Saved user inventory"); }));
    // Two writes, yet one completion.
    EXPECT_EQ(done.calls, 1);
}

// The save store, a change of inventory and the piggy-bank claim each reach the cloud.
TEST_F(CloudSaveTest, TheGameSavesToTheCloudWhileLoggedIn) {
    CloudSaveGame game(emulator, data.Path());
    ASSERT_TRUE(game.Ready());
    game::TVLManagerTestAccess::LogIn(kAccount);

    game.saves->PlayerSave().coins = 777;
    // From here on nothing calls the CloudManager directly; the uploads have to be set off by the
    // managers themselves.
    game.saves->SavePlayerData(false);
    EXPECT_TRUE(game.NodeBecomes(CloudManager::kPlayersNode, game.saves->MakePlayerSaveData()));

    game.items->AddItem("magnet", 1);
    EXPECT_TRUE(game.NodeBecomes(CloudManager::kInventoryNode, game.items->SavedInventoryJson()));
    // Equal texts alone would not show that the new item is in them, so the magnet's entry is
    // looked for as well.
    EXPECT_NE(
        game.Node(CloudManager::kInventoryNode).find(R"({"id":"magnet","quantity":1,"level":0})"),
        std::string::npos);

    game.saves->PlayerSave().spins = 9;  // changed in place, saved by the claim
    game.items->ClaimTVLBank();
    // The expected text is built once, after the claim, and stays fixed while the node is polled.
    EXPECT_TRUE(game.NodeBecomes(CloudManager::kPlayersNode, game.saves->MakePlayerSaveData()));
    EXPECT_TRUE(game.items->ClaimedBank());
}

TEST_F(CloudSaveTest, NothingIsWrittenOrCalledBackWhileLoggedOut) {
    CloudSaveGame game(emulator, data.Path());
    ASSERT_TRUE(game.Ready());

    Completions done;
    // All the ways to save are tried while logged out. Neither callback runs, not even with false,
    // unlike a write that fails.
    game.cloud->SaveUser(true, done.Callback());
    game.cloud->SaveUserInventory(done.Callback());
    game.saves->SavePlayerData(false);
    game.items->AddItem("magnet", 1);
    game.items->ClaimTVLBank();
    // The condition never holds, so the full 0.3 seconds pass and a stray write would have time to
    // land.
    game.StepUntil([] { return false; }, 0.3);

    EXPECT_EQ(done.calls, 0);
    EXPECT_EQ(game.Node(CloudManager::kPlayersNode), "null");
    EXPECT_EQ(game.Node(CloudManager::kInventoryNode), "null");
    EXPECT_EQ(game.CountStartingWith("Start saving inventory"), 0);
    EXPECT_EQ(game.CountStartingWith("Saved user"), 0);
}

// A failed write is logged, changes nothing in the cloud and calls back once with false; a
// first-time save whose player write fails does not go on to the inventory.
TEST_F(CloudSaveTest, AFailedWriteIsLoggedAndCallsBackWithFalse) {
    CloudSaveGame game(emulator, data.Path());
    ASSERT_TRUE(game.Ready());
    game::TVLManagerTestAccess::LogIn(kAccount);
    // A failed inventory write logs the same words as a failed player write, so this one text
    // covers both cases.
    game.world.ExpectError("Backend: Unable to add user: HTTP status 503: injected fault");

    struct Case {
        const char* prefix;
        std::function<void(CloudManager::OnSaveComplete)> save;
    };
    // The player case asks for a first-time save on purpose: had its failure not ended the save,
    // the inventory would have been started too.
    const Case cases[] = {
        {"/db/players", [&](auto cb) { game.cloud->SaveUser(true, std::move(cb)); }},
        {"/db/playerInventory", [&](auto cb) { game.cloud->SaveUserInventory(std::move(cb)); }},
    };
    int errors = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefix);
        emulator.SetFault({{"prefix", c.prefix}, {"status", 503}});
        Completions done;
        c.save(done.Callback());
        ASSERT_TRUE(game.StepUntil([&] { return done.calls > 0; }));
        // The extra frames also run before done goes out of scope, as its callback points to it.
        game.world.Step(5);
        EXPECT_EQ(done.calls, 1);
        EXPECT_FALSE(done.allTrue);
        // The log is not cleared between cases, so the running total is compared: 1 error after
        // the first case, 2 after the second.
        EXPECT_EQ(game.world.LogCapture().Count(engine::LogLevel::Error), ++errors);
        // Status 0 lifts the fault on this prefix, so that the Node calls after the loop can read
        // the database.
        emulator.SetFault({{"prefix", c.prefix}, {"status", 0}});
    }
    EXPECT_EQ(game.Node(CloudManager::kPlayersNode), "null");
    EXPECT_EQ(game.Node(CloudManager::kInventoryNode), "null");
    EXPECT_EQ(game.CountStartingWith("Saved user"), 0);
    EXPECT_EQ(game.CountStartingWith("Start saving inventory"), 1);  // the first-time save stopped
}

// A backend that never became ready has no database to write to: the write fails at once.
TEST_F(CloudSaveTest, AWriteWithoutAReadyBackendFailsAndStillCallsBack) {
    CloudSaveGame game(emulator, data.Path(), "http://backend.example.com");
    game.world.ExpectError("Could not resolve all Backend dependencies: UnavailableInvalid");
    game.world.ExpectError("Backend: Unable to add user: the backend is not ready");
    // There is no wait for readiness here, since it would never come; the saves go out right after
    // the login.
    game::TVLManagerTestAccess::LogIn(kAccount);
    Completions done;
    game.cloud->SaveUser(true, done.Callback());
    game.cloud->SaveUserInventory(done.Callback());
    // Three errors are due: one from the dependency check and one from each write.
    ASSERT_TRUE(game.StepUntil(
        [&] { return game.world.LogCapture().Count(engine::LogLevel::Error) == 3; }));
    game.world.Step(3);
    EXPECT_FALSE(game.cloud->IsBackendReady());
    EXPECT_EQ(done.calls, 2);
}

}  // namespace

// The load after a login, over each answer the database can give: the cloud copy wins when
// there is one, local progress is uploaded when there is none (the inventory alone when only it
// is missing), and a read that fails, runs out of time or does not parse changes nothing,
// locally or in the cloud.
TEST_F(CloudSaveTest, TheLoadAfterALoginFollowsWhatTheCloudHolds) {
    enum class Stored { Both, Nothing, RecordOnly, UnreadableRecord };
    struct Case {
        const char* name;
        Stored stored;
        platform::Json fault;  ///< on the reads, null for none
        bool applied;          ///< the cloud record (777 coins, Ember worn) is in the game
        bool loaded;           ///< OnPlayerLoaded raised, once
        bool localUploaded;    ///< the local record or inventory filled the empty node
        std::vector<std::string> errors;  ///< error lines, by how they start
    };
    const Case cases[] = {
        {"a record", Stored::Both, nullptr, true, true, false, {}},
        {"no record", Stored::Nothing, nullptr, false, true, true, {}},
        // The database's word for no record, however it is padded; a blank answer is no JSON.
        {"a blank answer",
         Stored::Nothing,
         {{"prefix", "/db/players"}, {"method", "GET"}, {"status", 200}, {"body", " \n"}},
         false,
         false,
         false,
         {"Backend: Unable to Get User", "Timed out retrieving player"}},
        {"no record, as a padded null",
         Stored::Nothing,
         {{"prefix", "/db/players"}, {"method", "GET"}, {"status", 200}, {"body", " null\n"}},
         false,
         true,
         true,
         {}},
        {"a record without inventory",
         Stored::RecordOnly,
         nullptr,
         true,
         true,
         true,
         {"No inventory found for tvl-acc-42"}},
        {"an unreadable record",
         Stored::UnreadableRecord,
         nullptr,
         false,
         false,
         false,
         {"Backend: The cloud player of tvl-acc-42 cannot be read"}},
        {"a failed inventory read",
         Stored::Both,
         {{"prefix", "/db/playerInventory"}, {"status", 500}},
         false,
         false,
         false,
         {"Backend: Unable to get user inventry", "Timed out retrieving player"}},
        {"a timed-out inventory read",
         Stored::Both,
         {{"prefix", "/db/playerInventory"}, {"latencyMs", 10000}},
         false,
         false,
         false,
         {"Timed out retrieving player"}},
        {"a failed player read",
         Stored::Nothing,
         {{"prefix", "/db/players"}, {"status", 500}},
         false,
         false,
         false,
         {"Backend: Unable to Get User", "Timed out retrieving player"}},
        {"a timed-out player read",
         Stored::Nothing,
         {{"prefix", "/db/players"}, {"latencyMs", 10000}},
         false,
         false,
         false,
         {"Timed out retrieving player"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunningEmulator emu;
        TempFolder folder;
        CloudSaveGame game(emu, folder.Path());
        ASSERT_TRUE(game.Ready());
        game.cloud->saveInterval = 0;  // only the load writes
        // Game time, counted in frames that step about a millisecond apart: long enough for
        // a loaded machine's stand-in to answer, well short of the faults' 10 s of latency.
        game.cloud->readTimeout = 2.0f;

        const int localCoins = game.saves->PlayerSave().coins;
        game::PlayerSave cloudRecord = game.saves->PlayerSave();
        cloudRecord.coins = 777;
        platform::Json cloudInventory = platform::Json::parse(game.items->SavedInventoryJson());
        cloudInventory["savedInventory"].push_back(
            {{"id", "ember"}, {"quantity", 1}, {"level", 0}});
        cloudInventory["savedEquipped"] = "ember";
        auto put = [&](const char* node, const std::string& text) {
            ASSERT_TRUE(emu.Call(platform::HttpMethod::Put,
                                 std::string("/db/") + node + "/" + kAccount + ".json", text)
                            .Ok());
        };
        if (c.stored == Stored::UnreadableRecord) put(CloudManager::kPlayersNode, "[1, 2]");
        if (c.stored == Stored::Both || c.stored == Stored::RecordOnly)
            put(CloudManager::kPlayersNode, game::json_record::ToText(cloudRecord));
        if (c.stored == Stored::Both) put(CloudManager::kInventoryNode, cloudInventory.dump());
        const std::string playersBefore = game.Node(CloudManager::kPlayersNode);
        const std::string inventoryBefore = game.Node(CloudManager::kInventoryNode);
        const std::string localRecord = game.saves->MakePlayerSaveData();
        const std::string localInventory = game.items->SavedInventoryJson();
        if (!c.fault.is_null()) emu.SetFault(c.fault);

        int loaded = 0;
        engine::ScopedConnection onLoaded =
            CloudManager::OnPlayerLoaded.Sink().Connect([&] { ++loaded; });
        game::TVLManagerTestAccess::LogIn(kAccount);
        game.cloud->LoadUser();
        const std::string lastLine = c.loaded ? "" : c.errors.back();
        ASSERT_TRUE(game.StepUntil(
            [&] { return c.loaded ? loaded > 0 : game.CountStartingWith(lastLine) > 0; }));
        game.world.Step(10);
        if (!c.fault.is_null()) {
            EXPECT_TRUE(emu.Call(platform::HttpMethod::Delete, "/admin/faults").Ok());
        }
        if (c.localUploaded) {
            const bool newPlayer = c.stored == Stored::Nothing;
            if (newPlayer) {
                EXPECT_TRUE(game.NodeBecomes(CloudManager::kPlayersNode, localRecord));
            }
            EXPECT_TRUE(game.NodeBecomes(CloudManager::kInventoryNode, localInventory));
            EXPECT_EQ(game.Logged("Making new player"), newPlayer);
        } else {
            game.world.Step(10);
            EXPECT_EQ(game.Node(CloudManager::kPlayersNode), playersBefore);
            EXPECT_EQ(game.Node(CloudManager::kInventoryNode), inventoryBefore);
            EXPECT_FALSE(game.Logged("Making new player"));
        }
        onLoaded.Disconnect();
        EXPECT_EQ(loaded, c.loaded ? 1 : 0);
        EXPECT_EQ(game.saves->PlayerSave().coins, c.applied ? 777 : localCoins);
        const bool emberWorn = c.applied && c.stored == Stored::Both;
        EXPECT_EQ(game.items->EquippedItem("ember"), emberWorn);
        if (!emberWorn) {
            EXPECT_EQ(game.items->SavedInventoryJson(), localInventory) << "the local inventory";
        }
        for (const std::string& error : c.errors) game.ExpectErrorStartingWith(error);
    }
}

// A login whose load is slowed on one read, over a cloud copy of 777 coins and the local
// inventory: the tests act while the load reads.
class SlowLoadTest : public CloudSaveTest {
protected:
    void StartSlowLoad(const char* slowNode) {
        ASSERT_TRUE(game.Ready());
        game.cloud->saveInterval = 0;
        game::PlayerSave cloudRecord = game.saves->PlayerSave();
        cloudRecord.coins = 777;
        ASSERT_TRUE(game.Put(CloudManager::kPlayersNode, game::json_record::ToText(cloudRecord)));
        ASSERT_TRUE(game.Put(CloudManager::kInventoryNode, game.items->SavedInventoryJson()));
        emulator.SetFault(
            {{"prefix", std::string("/db/") + slowNode}, {"method", "GET"}, {"latencyMs", 600}});
        game::TVLManagerTestAccess::LogIn(kAccount);
        game.cloud->LoadUser();
        game.world.Step(3);
    }

    CloudSaveGame game{emulator, data.Path()};
    int loaded = 0;
    const engine::ScopedConnection counted =
        CloudManager::OnPlayerLoaded.Sink().Connect([this] { ++loaded; });
};

// A load whose reads end after a logout applies nothing of the old account: the fresh player
// stays, and nothing is raised.
TEST_F(SlowLoadTest, ALoadThatEndsAfterALogoutAppliesNothing) {
    StartSlowLoad(CloudManager::kPlayersNode);
    game::TVLManager::Instance()->LogOut();
    const int freshCoins = game.saves->PlayerSave().coins;
    ASSERT_TRUE(game.StepUntil([&] {
        return emulator.Json("/admin/requests")
                   .value(std::string("/db/") + CloudManager::kInventoryNode + "/" + kAccount +
                              ".json",
                          0) > 0;
    }));
    game.StepUntil([] { return false; }, 1.0);
    EXPECT_EQ(loaded, 0);
    EXPECT_EQ(game.saves->PlayerSave().coins, freshCoins);
    EXPECT_NE(freshCoins, 777);
}

// A purchase made while the login's load reads the inventory is not undone by the copy it
// read: the record is the cloud's, the inventory keeps the purchase and goes to the cloud.
TEST_F(SlowLoadTest, AnInventoryChangedWhileTheLoadReadsItIsKept) {
    StartSlowLoad(CloudManager::kInventoryNode);
    game.items->AddItem("ember", 1);  // bought meanwhile
    const std::string bought = game.items->SavedInventoryJson();
    ASSERT_TRUE(game.StepUntil([&] { return loaded > 0; }));
    EXPECT_EQ(game.saves->PlayerSave().coins, 777);
    EXPECT_TRUE(game.items->OwnedItem("ember"));
    emulator.Call(platform::HttpMethod::Delete, "/admin/faults");
    EXPECT_TRUE(game.NodeBecomes(CloudManager::kInventoryNode, bought));
}

// With no inventory to write (its owner is gone) nothing is sent: an empty write would take the
// place of the account's copy.
TEST_F(CloudSaveTest, WithNoInventoryToWriteNothingIsSent) {
    CloudSaveGame game(emulator, data.Path());
    ASSERT_TRUE(game.Ready());
    game::TVLManagerTestAccess::LogIn(kAccount);
    const std::string path =
        std::string("/db/") + CloudManager::kInventoryNode + "/" + kAccount + ".json";
    ASSERT_TRUE(
        emulator.Call(platform::HttpMethod::Put, path, R"({"savedEquipped":"ember"})").Ok());
    const auto writes = [&] { return emulator.Json("/admin/requests").value(path, 0); };
    const int before = writes();
    game.world.GetEngine().Destroy(&game.items->GetObject());
    game.world.Step(2);
    Completions done;
    game.cloud->SaveUserInventory(done.Callback());
    ASSERT_TRUE(game.StepUntil([&] { return done.calls == 1; }));
    game.world.Step(5);
    EXPECT_FALSE(done.allTrue);
    EXPECT_EQ(writes(), before) << "nothing was sent";
    EXPECT_EQ(game.Node(CloudManager::kInventoryNode), R"({"savedEquipped":"ember"})");
    game.ExpectErrorStartingWith("Backend: Unable to add user");
    game.world.ExpectError("ItemManager is now shutting down! Returning null");
}
