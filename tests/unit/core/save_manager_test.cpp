/*
 * Checks how SaveManager turns single values and the player record into encrypted files and back,
 * and how it hands the record to the managers that own parts of it. The simpler tests call its
 * static functions over a TestWorld; the others boot a GameRun, whose scene holds the real
 * managers. Saves pass through a write queue, so a test that reads raw bytes flushes first, which
 * PlainText does by itself, while LoadFile is called straight after a save. Two runs over one
 * folder stand for a restart, and the first must end before the second is built.
 */
#include "game/core/save_manager.h"

#include <gtest/gtest.h>

#include "engine/content/reflect.h"
#include "game/core/game_manager.h"
#include "game/economy/currency_manager.h"
#include "game/economy/item_manager.h"
#include "game/rewards/tvl_manager.h"
#include "game/spinwheel/spin_wheel_manager.h"
#include "tests/unit/core/save_test_support.h"

namespace game {

// Two owners of parts of the record that note each hook call.
std::vector<std::string> g_ownerCalls;

// Runs first by rank and writes the coins that SecondOwner reads. It reports the coins it is given
// on a load, so the log shows both the order and the record passed.
class FirstOwner : public BaseManager<FirstOwner> {
public:
    void NewPlayerData(PlayerSave& newPlayer) override {
        g_ownerCalls.push_back("first new");
        newPlayer.coins = 40;
    }
    void LoadSavedData(const PlayerSave& record) override {
        g_ownerCalls.push_back("first load " + std::to_string(record.coins));
    }
};

// Derives its spins from the coins already in the record: 40 coins give 4 spins. Run before
// FirstOwner, it would log and use whatever coins the record held until then.
class SecondOwner : public BaseManager<SecondOwner> {
public:
    void NewPlayerData(PlayerSave& newPlayer) override {
        g_ownerCalls.push_back("second new " + std::to_string(newPlayer.coins));
        newPlayer.spins = newPlayer.coins / 10;
    }
    void LoadSavedData(const PlayerSave& record) override {
        g_ownerCalls.push_back("second load " + std::to_string(record.coins));
    }
};

}  // namespace game

namespace {

using game::PlayerSave;
using game::SaveManager;
using save_test::GameRun;
using save_test::PlainText;
using save_test::TempDataFolder;

// The whole record of a new player as text, with the amounts BootScene sets: 100 coins, 5 premium,
// 3 spins. Tests compare it as one string, so a new field, another key order or a changed default
// in PlayerSave must be matched here.
constexpr const char* kNewPlayerJson =
    R"({"lastSpin":"0001-01-01T00:00:00","lastBreak":"0001-01-01T00:00:00","hitWheelCapDate":"0001-01-01T00:00:00",)"
    R"("dailyLastClaim":"0001-01-01T00:00:00","accruedExpiry":"0001-01-01T00:00:00","coins":100,"premium":5,)"
    R"("spins":3,"savedTVL":0,"dailyWheelClaimed":0,"claimedAccrued":false,"wonJackpot":0,"wonJackpotId":"","payments":[],"settledJackpots":[]})";

TEST(SaveManagerTest, PlainValuesAreStoredAsTheirOwnTextAndReadBack) {
    TempDataFolder folder;
    testing_support::TestWorld world(save_test::ConfigFor(folder));
    SaveManager::SaveData(2, "rateState", false);
    // 0.1f is not exactly 0.1, yet its text must be the short "0.1" and must still read back as
    // the same float.
    SaveManager::SaveData(0.1f, "highscore", false);
    SaveManager::SaveData(1e300, "big", false);
    SaveManager::SaveData(true, "flag", false);
    SaveManager::SaveData(std::string("déjà vu ✓"), "phoneID", false);
    // The quarter second checks that the fraction is kept and written without padding zeros, as
    // 07.25.
    const auto when = platform::DateTime::FromCivil(2026, 12, 23, 13, 45, 7.25);
    SaveManager::SaveData(when, "when", false);

    EXPECT_EQ(PlainText(folder, "rateState"), "2");
    EXPECT_EQ(PlainText(folder, "highscore"), "0.1");
    EXPECT_EQ(PlainText(folder, "when"), "2026-12-23T13:45:07.25Z");
    EXPECT_EQ(SaveManager::LoadFile<int>("rateState", false), 2);
    EXPECT_EQ(SaveManager::LoadFile<float>("highscore", false), 0.1f);
    EXPECT_EQ(SaveManager::LoadFile<double>("big", false), 1e300);
    EXPECT_TRUE(SaveManager::LoadFile<bool>("flag", false));
    EXPECT_EQ(SaveManager::LoadFile<std::string>("phoneID", false), "déjà vu ✓");
    EXPECT_EQ(SaveManager::LoadFile<platform::DateTime>("when", false), when);
    // Plain kinds are stored as bare text, while a struct such as PlayerSave is stored as JSON;
    // this is the test that tells the two apart.
    EXPECT_TRUE(SaveManager::IsNotJsonConvertible(2));
    EXPECT_FALSE(SaveManager::IsNotJsonConvertible(PlayerSave{}));
}

TEST(SaveManagerTest, MissingOrUnreadableFilesGiveTheDefaultWithALogLine) {
    TempDataFolder folder;
    testing_support::TestWorld world(save_test::ConfigFor(folder));
    world.ExpectWarning("Unable to find save: highscore");
    world.ExpectWarning("Unable to find save: playerData");
    // A plain kind falls back to its zero value, so the caller cannot tell a missing file from a
    // stored zero except by the warning or HasFile. The record comes back empty instead, which the
    // next check relies on.
    EXPECT_EQ(SaveManager::LoadFile<float>("highscore", false), 0.0f);
    EXPECT_FALSE(SaveManager::LoadFile<PlayerSave>("playerData", false));

    // Written past SaveData, so the bytes are not encrypted. The text is 17 bytes long, which is
    // no whole number of cipher blocks, hence the message about an incomplete block.
    platform::AtomicWriteFile(SaveManager::MakePath("garbage", ".sav"), "not a cipher text");
    world.ExpectError("Exception caught The input data is not a complete block.");
    world.ExpectError("Decrypt failed!");
    EXPECT_EQ(SaveManager::LoadFile<int>("garbage", false), 0);

    // This file decrypts without error but holds a word where a number is asked for, so the
    // failure comes from reading the text and no decrypt error is expected.
    SaveManager::SaveData(std::string("twelve"), "rateState", false);
    world.ExpectError("Unable to read save rateState: the text is not a value of the saved kind");
    EXPECT_EQ(SaveManager::LoadFile<int>("rateState", false), 0);

    // Only an empty text cannot be encrypted; nothing is written for it.
    world.ExpectError("Exception caught Value cannot be null. (Parameter 'plainText')");
    SaveManager::SaveData(std::string(), "empty", false);
    EXPECT_FALSE(SaveManager::HasFile("empty"));
}

TEST(SaveManagerTest, DeletingAMissingFileDoesNothing) {
    TempDataFolder folder;
    testing_support::TestWorld world(save_test::ConfigFor(folder));
    SaveManager::DeleteFile("nothingHere");
    SaveManager::SaveData(7, "savedLoad", false);
    // No flush stands between the save and this check, so HasFile has to answer correctly even
    // while the write may still be queued.
    EXPECT_TRUE(SaveManager::HasFile("savedLoad"));
    SaveManager::DeleteFile("savedLoad");
    EXPECT_FALSE(SaveManager::HasFile("savedLoad"));
    // Covers the whole test: neither the delete of a missing file nor the save and the real delete
    // may log a line.
    EXPECT_EQ(world.LogCapture().Lines().size(), 0u);
}

TEST(SaveManagerTest, ThePlayerRecordRoundTripsFieldByField) {
    TempDataFolder folder;
    testing_support::TestWorld world(save_test::ConfigFor(folder));
    PlayerSave record;
    record.lastSpin = platform::DateTime::FromCivil(2026, 2, 28, 23, 59, 59.5).ToText();
    record.lastBreak = "2026-12-05T10:00:00Z";
    // Dates are plain strings in the record, so a text that is no date must survive unchanged,
    // with its non-ASCII characters unescaped in the JSON. Judging it is left to the hooks that
    // use the date.
    record.accruedExpiry = "not a date: «kept as it is»";
    // The largest 32-bit int, to show that the number does not lose digits on its way through the
    // text.
    record.coins = 2147483647;
    record.premium = -3;
    record.spins = 12;
    record.savedTVL = 3;
    record.dailyWheelClaimed = 1;
    record.claimedAccrued = true;
    SaveManager::SaveData(record, "playerData", false);
    const auto loaded = SaveManager::LoadFile<PlayerSave>("playerData", false);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(*loaded, record);
    // Fields left alone above are still written with their defaults, and the keys keep one fixed
    // order, since the text is compared as a whole.
    EXPECT_EQ(
        PlainText(folder, "playerData"),
        R"({"lastSpin":"2026-02-28T23:59:59.5Z","lastBreak":"2026-12-05T10:00:00Z",)"
        R"("hitWheelCapDate":"0001-01-01T00:00:00","dailyLastClaim":"0001-01-01T00:00:00",)"
        R"("accruedExpiry":"not a date: «kept as it is»","coins":2147483647,"premium":-3,"spins":12,)"
        R"("savedTVL":3,"dailyWheelClaimed":1,"claimedAccrued":true,"wonJackpot":0,"wonJackpotId":"","payments":[],"settledJackpots":[]})");
}

TEST(SaveManagerTest, ReadingKeepsDefaultsForAbsentKeysIgnoresUnknownOnesAndRefusesWrongKinds) {
    PlayerSave record;
    std::string error;
    // Three tolerated oddities in one text: an unknown key with a nested object is skipped, 2.0
    // counts as the whole number 2, and a null does not make the parse fail.
    ASSERT_TRUE(game::json_record::ParseRecord(
        R"({"coins":40,"future":{"x":1},"spins":2.0,"savedTVL":null})", record, &error))
        << error;
    EXPECT_EQ(record.coins, 40);
    EXPECT_EQ(record.spins, 2);
    EXPECT_EQ(record.lastSpin, "0001-01-01T00:00:00");

    // In order: a string where a number belongs, a fraction for an int, a number beyond the int
    // range (1e12 against about 2.1e9), an array instead of an object, and an object cut off
    // before its closing brace.
    const char* bad[] = {R"({"coins":"40"})", R"({"spins":2.5})", R"({"coins":1e12})", R"([1,2])",
                         R"({"coins":4)"};
    for (const char* text : bad) {
        // A fresh record for each text, because a refused parse must leave its target as it was.
        PlayerSave untouched;
        EXPECT_FALSE(game::json_record::ParseRecord(text, untouched, &error)) << text;
        EXPECT_EQ(untouched, PlayerSave{}) << text;
    }
}

// The ranks decide the order, not the order of registration or of the scene; a type registered
// again keeps its first rank, and a registered owner that is not loaded is passed over.
TEST(SaveManagerTest, RecordOwnersAreCalledInRankOrderAndSeeWhatEarlierOnesWrote) {
    TempDataFolder folder;
    testing_support::TestWorld world(save_test::ConfigFor(folder));
    engine::Registry& registry = world.GetEngine().GetRegistry();
    // Registered under the names the scene uses, so that it can create them. SecondOwner comes
    // first here, in AddRecordOwner and in the scene, so only the ranks can put FirstOwner ahead.
    engine::RegisterComponent<game::SecondOwner>(registry, "SecondOwner");
    engine::RegisterComponent<game::FirstOwner>(registry, "FirstOwner");
    SaveManager::AddRecordOwner<game::SecondOwner>(25);
    SaveManager::AddRecordOwner<game::FirstOwner>(5);
    // If this 99 replaced the 5, SecondOwner with its 25 would be called first and the expected
    // order below would fail.
    SaveManager::AddRecordOwner<game::FirstOwner>(99);
    world.AddScene("Boot", R"({ "objects": [ { "name": "Managers", "components": [
        { "type": "SaveManager" }, { "type": "SecondOwner" }, { "type": "FirstOwner" } ] } ] })");
    // The list is global and outlives a test, so it is emptied before the part that is measured.
    game::g_ownerCalls.clear();
    world.LoadScene("Boot");
    world.Step();

    // With no saved file only the new-player hooks run; the load hooks are not called as well.
    EXPECT_EQ(game::g_ownerCalls, (std::vector<std::string>{"first new", "second new 40"}));
    const auto stored = SaveManager::LoadFile<PlayerSave>("playerData", false);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->coins, 40);
    // 40 / 10 = 4: what the second owner derived from the first one's coins has reached the stored
    // record.
    EXPECT_EQ(stored->spins, 4);

    game::g_ownerCalls.clear();
    PlayerSave cloud;
    cloud.coins = 7;
    // A record handed in from outside goes through the load hooks in the same rank order, and the
    // new-player hooks stay silent.
    SaveManager::Instance()->LoadPlayer(cloud);
    EXPECT_EQ(game::g_ownerCalls, (std::vector<std::string>{"first load 7", "second load 7"}));
}

TEST(SaveManagerTest, ANewInstallCreatesThePlayerWithTheStartingAmounts) {
    TempDataFolder folder;
    GameRun run(folder);
    run.Boot();
    EXPECT_EQ(PlainText(folder, "playerData"), kNewPlayerJson);
    // PlainText has just flushed the queue, so the file is complete. Its raw bytes must not show a
    // key name such as coins.
    const auto bytes = platform::ReadFile(folder.File("playerData.sav"));
    EXPECT_EQ(bytes->find("coins"), std::string::npos);
    EXPECT_EQ(game::CurrencyManager::Instance()->GetCurrency(game::CurrencyType::coins), 100);
    // This line marks the loading of an existing record, as the restart test expects it; creating
    // a player must not log it.
    EXPECT_FALSE(run.World().LogCapture().Contains(engine::LogLevel::Info, "Player Loaded!"));
}

TEST(SaveManagerTest, ARestartLoadsTheRecordAndHandsItToTheManagers) {
    TempDataFolder folder;
    {
        // The inner scope ends this run before the second one starts, so that Instance() then
        // gives the second run's managers and the record can only come from the folder.
        GameRun first(folder);
        first.Boot();
        game::CurrencyManager::Instance()->UpdateCurrency(game::CurrencyType::coins, 23);
        // PlayerSave() gives the live record by reference, so this changes it in memory; the
        // SavePlayerData call after it stores the change.
        SaveManager::Instance()->PlayerSave().spins = 9;
        SaveManager::Instance()->SavePlayerData(true);
    }
    GameRun second(folder);
    second.Boot();
    EXPECT_TRUE(second.World().LogCapture().Contains(engine::LogLevel::Info, "Player Loaded!"));
    // 100 starting coins plus the 23 added before the restart.
    EXPECT_EQ(game::CurrencyManager::Instance()->GetCurrency(game::CurrencyType::coins), 123);
    EXPECT_EQ(SaveManager::Instance()->PlayerSave().spins, 9);
}

TEST(SaveManagerTest, LoadPlayerMakesTheRecordActiveBeforeTheHooksRunInOrderThenSavesIt) {
    TempDataFolder folder;
    GameRun run(folder);
    run.Boot();
    SaveManager* saves = SaveManager::Instance();
    PlayerSave cloud;
    cloud.coins = 777;
    cloud.lastBreak = "unreadable";

    // The currency hook runs first: the record is already the active one, and the item hook
    // (which rewrites an unreadable break date) has not run yet.
    std::vector<std::string> seen;
    // Connected after Boot, so the start-up changes are not noted. It is declared after the list
    // it fills and is therefore disconnected before that list is destroyed.
    engine::ScopedConnection onCurrency =
        game::CurrencyManager::Instance()->UpdatedCurrency.Sink().Connect([&] {
            seen.push_back(std::to_string(saves->PlayerSave().coins) + " " +
                           saves->PlayerSave().lastBreak);
        });
    run.World().ExpectError("Unable to parse last break date");
    // A fixed clock for the rest of the test keeps the hooks' date comparisons from depending on
    // the day the test runs.
    const game::FixedClock clock(platform::DateTime::FromCivil(2026, 12, 23, 12, 0));
    const game::ScopedClock installed(clock);
    saves->LoadPlayer(cloud);

    // Exactly one notification, which already sees the new coins and still the unreadable date.
    EXPECT_EQ(seen, std::vector<std::string>{"777 unreadable"});
    EXPECT_EQ(saves->PlayerSave().lastBreak, "0001-01-01T00:00:00");
    const auto stored = SaveManager::LoadFile<PlayerSave>("playerData", false);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->coins, 777);
    // The file holds the date as the item hook repaired it, so the save happens after the hooks
    // and not before them.
    EXPECT_EQ(stored->lastBreak, "0001-01-01T00:00:00");
    EXPECT_EQ(saves->MakePlayerSaveData(), game::json_record::ToText(*stored));
}

// What the spin wheel and TVL hooks take from a loaded record, against the reference clock.
TEST(SaveManagerHooksTest, LoadedRecordsAccrueFreeSpinsAndDropExpiredSavedTVL) {
    TempDataFolder folder;
    GameRun run(folder);
    run.Boot();
    const auto now = platform::DateTime::FromCivil(2026, 12, 23, 12, 0);
    const game::FixedClock clock(now);
    const game::ScopedClock installed(clock);
    SaveManager* saves = SaveManager::Instance();
    // The record goes in through LoadPlayer; the fields after it are what the stored record must
    // hold afterwards.
    struct Case {
        const char* name;
        PlayerSave record;
        int spins;
        std::string lastSpin;
        int savedTVL;
        int dailyWheelClaimed;
    };
    // Builds a record relative to the fixed clock. Zero minutesSinceSpin leaves lastSpin at its
    // default, meaning never spun, and a negative expiryInDays is an expiry already past. The
    // wheel counter is 7 with the cap reached yesterday, so each case in the table expects it back
    // at 0.
    auto record = [&](int spins, double minutesSinceSpin, int saved, double expiryInDays,
                      bool claimed) {
        PlayerSave r;
        r.spins = spins;
        if (minutesSinceSpin > 0) r.lastSpin = now.AddSeconds(-minutesSinceSpin * 60).ToText();
        r.savedTVL = saved;
        r.accruedExpiry = now.AddDays(expiryInDays).ToText();
        r.claimedAccrued = claimed;
        r.hitWheelCapDate = now.AddDays(-1).ToText();
        r.dailyWheelClaimed = 7;
        return r;
    };
    // At the soft cap, 600 minutes would be worth ten spins, yet the count stays 5 and lastSpin
    // does not move. With only 30 minutes gone no spin is due, and the timer keeps its old start
    // so the partial hour is not lost. A claimed saved TVL is dropped even though its expiry is
    // still a day ahead.
    const Case cases[] = {
        // 150 minutes at one spin per 60: two spins, and the timer restarts now.
        {"accrues", record(2, 150, 0, 1, false), 4, now.ToText(), 0, 0},
        {"never spun", record(2, 0, 0, 1, false), 2, "0001-01-01T00:00:00", 0, 0},
        {"at the soft cap", record(5, 600, 0, 1, false), 5, now.AddSeconds(-600 * 60).ToText(), 0,
         0},
        {"expired saved TVL", record(1, 30, 3, -1, false), 1, now.AddSeconds(-30 * 60).ToText(), 0,
         0},
        {"saved TVL in time", record(1, 30, 3, 1, false), 1, now.AddSeconds(-30 * 60).ToText(), 3,
         0},
        {"claimed saved TVL", record(1, 30, 2, 1, true), 1, now.AddSeconds(-30 * 60).ToText(), 0,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One run serves all the cases, so an "Expired TVL" line from an earlier case would
        // otherwise be found again.
        run.World().LogCapture().Clear();
        saves->LoadPlayer(c.record);
        const PlayerSave stored = *SaveManager::LoadFile<PlayerSave>("playerData", false);
        EXPECT_EQ(stored.spins, c.spins);
        EXPECT_EQ(stored.lastSpin, c.lastSpin);
        EXPECT_EQ(stored.savedTVL, c.savedTVL);
        EXPECT_EQ(game::TVLManager::Instance()->SavedTVL(), c.savedTVL);
        EXPECT_EQ(stored.dailyWheelClaimed, c.dailyWheelClaimed);
        // Only an expiry is logged; the claimed case also ends at 0 but without this line.
        EXPECT_EQ(run.World().LogCapture().Contains(engine::LogLevel::Info, "Expired TVL"),
                  std::string(c.name) == "expired saved TVL");
    }
    // The daily wheel counter starts again only on the day after its cap was reached.
    PlayerSave sameDay = record(1, 30, 0, 1, false);
    // The cap date moves from yesterday to the clock's own day, so the counter of 7 must stand.
    sameDay.hitWheelCapDate = now.ToText();
    saves->LoadPlayer(sameDay);
    EXPECT_EQ(saves->PlayerSave().dailyWheelClaimed, 7);

    run.World().ExpectError("Unable to parse saved last spin time");
    PlayerSave badSpin;
    badSpin.lastSpin = "soon";
    saves->LoadPlayer(badSpin);
}

// At start the record is loaded before the server time arrives: what the hooks compare with the
// clock waits for it. Saved before a restart: a bank broken today, spins last used 150 minutes
// ago, saved TVL that expired, and the wheel's daily cap reached yesterday.
TEST(SaveManagerHooksTest, AtStartTheClockStepsOfTheHooksWaitForTheServerTime) {
    TempDataFolder folder;
    const auto serverTime = platform::DateTime::FromCivil(2026, 12, 23, 13, 45, 7);
    {
        GameRun first(folder);
        first.Boot();
        // The live record is edited after Boot, when the start-up hooks have already run, and is
        // then saved directly, so the old dates wait in the file for the second run.
        PlayerSave& record = SaveManager::Instance()->PlayerSave();
        record.spins = 2;
        record.lastSpin = serverTime.AddSeconds(-150 * 60).ToText();
        // One hour before the server time is 12:45:07 on the same day, which is why the bank
        // counts as claimed below.
        record.lastBreak = serverTime.AddSeconds(-3600).ToText();
        record.savedTVL = 3;
        record.accruedExpiry = serverTime.AddDays(-1).ToText();
        record.hitWheelCapDate = serverTime.AddDays(-1).ToText();
        record.dailyWheelClaimed = 7;
        SaveManager::Instance()->SavePlayerData(true);
    }
    // The added gate managers include the GameManager, whose time fetch is answered with
    // serverTime. The default boot scene of the first run has none.
    GameRun second(
        folder,
        save_test::BootScene(save_test::kStartingItems, "default", save_test::kGateManagers),
        serverTime.ToText());
    second.Boot();
    EXPECT_FALSE(game::ReferenceClock::Get().HasServerTime()) << "the fetch answers next frame";
    // The record is loaded, but no spin may be added yet: the 150 minutes are measured only once
    // the server time is known.
    EXPECT_EQ(SaveManager::Instance()->PlayerSave().spins, 2);
    second.World().Step(2);
    ASSERT_TRUE(game::ReferenceClock::Get().HasServerTime());

    const PlayerSave stored = *SaveManager::LoadFile<PlayerSave>("playerData", false);
    // 150 minutes at one spin per 60 give two more: 2 + 2 = 4. Reading it from the file shows that
    // the delayed steps were saved too.
    EXPECT_EQ(stored.spins, 4);
    EXPECT_TRUE(game::ItemManager::Instance()->ClaimedBank());
    EXPECT_EQ(stored.savedTVL, 0);
    EXPECT_EQ(game::TVLManager::Instance()->SavedTVL(), 0);
    EXPECT_EQ(stored.dailyWheelClaimed, 0);
}

// A record that does not decrypt or does not parse is kept aside, never overwritten, and a
// new player starts.
TEST(SaveManagerTest, ADamagedPlayerRecordIsKeptAsideAndANewPlayerStarts) {
    // Each damage function receives the good file's bytes and returns what replaces them; errors
    // lists the reading errors that damage must cause.
    struct Case {
        const char* name;
        std::function<std::string(const std::string& good)> damage;
        std::vector<std::string> errors;
    };
    // The four fail at different stages. Cutting 5 bytes leaves an incomplete block; 64 equal
    // bytes are whole blocks but decrypt to invalid padding; an empty file has nothing to decrypt;
    // and the last one decrypts properly to a text that is not JSON.
    const Case cases[] = {
        {"truncated",
         [](const std::string& good) { return good.substr(0, good.size() - 5); },
         {"Exception caught The input data is not a complete block."}},
        {"garbage",
         [](const std::string&) { return std::string(64, '\x7F'); },
         {"Exception caught Padding is invalid and cannot be removed."}},
        {"empty",
         [](const std::string&) { return std::string(); },
         {"Exception caught Value cannot be null. (Parameter 'cipherText')"}},
        {"not json",
         [](const std::string&) { return *game::Crypto::Encrypt("coins=100"); },
         {"Unable to read save playerData: not valid JSON"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDataFolder folder;
        std::string good;
        {
            GameRun first(folder);
            first.Boot();
            // Brings the old player to 150 coins, so the 100 found at the end can only belong to a
            // new player.
            game::CurrencyManager::Instance()->UpdateCurrency(game::CurrencyType::coins, 50);
            // The change may still be queued; without the flush the bytes read next could be older
            // or absent.
            SaveManager::FlushWrites();
            good = *platform::ReadFile(folder.File("playerData.sav"));
        }
        const std::string damaged = c.damage(good);
        platform::AtomicWriteFile(folder.File("playerData.sav"), damaged);

        GameRun second(folder);
        for (const auto& e : c.errors) second.World().ExpectError(e);
        // The three decrypt failures log a second, general line; the text that decrypts but is not
        // JSON does not.
        if (c.errors[0].starts_with("Exception")) second.World().ExpectError("Decrypt failed!");
        second.Boot();

        std::string keptAs;
        // The end of the kept file's name is not known in advance, so it is looked up by its fixed
        // beginning.
        for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
            if (entry.path().filename().string().starts_with("playerData.damaged-"))
                keptAs = entry.path().filename();
        }
        ASSERT_FALSE(keptAs.empty());
        EXPECT_EQ(*platform::ReadFile(folder.File(keptAs)), damaged);
        EXPECT_TRUE(second.World().LogCapture().Contains(
            engine::LogLevel::Error, "The saved player could not be read: kept it as " + keptAs +
                                         " and started a new player"));
        // The message contains the kept file's name, which is known only after the boot, so the
        // expectation can be declared only here.
        second.World().ExpectError("The saved player could not be read: kept it as " + keptAs +
                                   " and started a new player");
        EXPECT_EQ(PlainText(folder, "playerData"), kNewPlayerJson);
        EXPECT_EQ(game::CurrencyManager::Instance()->GetCurrency(game::CurrencyType::coins), 100);
        // The inventory, in its own file, is untouched.
        EXPECT_TRUE(game::ItemManager::Instance()->OwnedItem("shield"));
    }
}

// Two damaged saves kept aside within one second both survive, under different names.
TEST(SaveManagerTest, DamagedSavesKeptAsideInOneSecondBothSurvive) {
    TempDataFolder folder;
    GameRun run(folder);
    run.Boot();
    std::vector<std::string> kept;
    for (const char* bytes : {"first damage", "second damage"}) {
        platform::AtomicWriteFile(folder.File("highscore.sav"), bytes);
        // KeepDamagedFile returns the new name within the data folder. The loop then writes
        // highscore.sav afresh, and the second keeping must not replace the first.
        kept.push_back(SaveManager::KeepDamagedFile("highscore"));
    }
    ASSERT_NE(kept[0], kept[1]);
    EXPECT_EQ(*platform::ReadFile(folder.File(kept[0])), "first damage");
    EXPECT_EQ(*platform::ReadFile(folder.File(kept[1])), "second damage");
}

// A write that a crash interrupted leaves only its temporary file: the good file is what
// loads, and the leftover is cleared at start.
TEST(SaveManagerTest, AnInterruptedWriteNeverReplacesTheGoodFile) {
    TempDataFolder folder;
    GameRun run(folder);
    PlayerSave good;
    good.coins = 105;
    // Saved before Boot so that the start finds an existing record. Its 105 coins differ from a
    // new player's 100, which tells the two outcomes apart.
    SaveManager::SaveData(good, "playerData", false);
    SaveManager::FlushWrites();
    const std::string leftover = folder.File("playerData.sav.tmp-999-0").string();
    // The first 16 bytes of the good file under a temporary name, as if the write had stopped
    // partway before the rename.
    platform::AtomicWriteFile(leftover,
                              platform::ReadFile(folder.File("playerData.sav"))->substr(0, 16));

    run.Boot();
    EXPECT_EQ(game::CurrencyManager::Instance()->GetCurrency(game::CurrencyType::coins), 105);
    EXPECT_FALSE(std::filesystem::exists(leftover));
}

// A full disk during play: the change stays in memory and is what a read gives, the player
// is told once, and the next change after the disk frees up writes it.
TEST(SaveManagerTest, ASaveThatCannotBeWrittenIsKeptToldOnceAndRetriedWithTheNextChange) {
    namespace fs = std::filesystem;
    TempDataFolder folder;
    // The gate managers are needed for the GameManager, which shows the message; its popup scene
    // is added below because the run itself does not provide it.
    GameRun run(folder, save_test::BootScene(save_test::kStartingItems, "default",
                                             save_test::kGateManagers));
    run.World().AddScene("MessagePopup", R"({ "objects": [] })");
    run.Boot();
    // Gets the boot's own writes onto the disk first, so that the failure below belongs to the
    // coin change.
    ASSERT_TRUE(SaveManager::FlushWrites());
    // The disk refuses the file: a folder stands where it goes.
    const fs::path file = folder.File("playerData.sav");
    fs::remove(file);
    // A file cannot be renamed onto a folder, so the final step of the write fails for as long as
    // this stands.
    fs::create_directories(file / "full");
    run.World().ExpectError("Unable to write save: rename to " + file.string() +
                            ": Is a directory");
    auto* currency = game::CurrencyManager::Instance();
    auto* gm = game::GameManager::Instance();
    const int before = currency->GetCurrency(game::CurrencyType::coins);
    currency->UpdateCurrency(game::CurrencyType::coins, 25);
    EXPECT_FALSE(SaveManager::FlushWrites());
    run.World().Step(3);
    EXPECT_EQ(gm->MsgPopupHeader(), "Not saved");
    EXPECT_TRUE(run.World().GetEngine().Scenes().IsLoaded("MessagePopup"));

    // The first popup is still open, so setting another message warns but does change the header.
    // "Other" then serves as a marker: a second notice about the failed save would put "Not saved"
    // back.
    run.World().ExpectWarning("MessagePopup is already active!");
    gm->SetMsgPopup("Other", "popup", "default");
    currency->UpdateCurrency(game::CurrencyType::coins, 25);
    EXPECT_FALSE(SaveManager::FlushWrites());
    run.World().Step(3);
    EXPECT_EQ(gm->MsgPopupHeader(), "Other");  // told once
    // Both changes of 25 are there although the disk holds only a folder under that name, so the
    // read is answered from memory.
    EXPECT_EQ(SaveManager::LoadFile<PlayerSave>("playerData", false)->coins, before + 50);

    fs::remove_all(file);
    // A save under a different key is enough to have the waiting player record written again, with
    // no further change to the coins.
    SaveManager::SaveData(7, "highscore", false);  // any next change
    EXPECT_TRUE(SaveManager::FlushWrites());
    EXPECT_NE(PlainText(folder, "playerData").find("\"coins\":" + std::to_string(before + 50)),
              std::string::npos);
}

}  // namespace
