// Saves under SIGKILL. The driver boots the save path and saves as fast as it allows,
// printing each value once it is on disk; the test kills it at random moments and checks
// that every save still decrypts, no value goes backwards, the next boot loads the last one
// and no temporary file is left.
//
// The suite kills a few times; scripts/crash-test N runs N kills.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "game/economy/currency_manager.h"
#include "game/foundations/crypto.h"
#include "game/foundations/json_record.h"
#include "tests/unit/core/save_test_support.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
constexpr const char* kDriverFolder = "GALERUN_CRASH_DRIVER_FOLDER";

// Run only as the child of the test below.
TEST(SaveCrashDriver, DISABLED_SavesUntilKilled) {
    const char* folder = std::getenv(kDriverFolder);
    ASSERT_TRUE(folder);
    save_test::GameRun run{fs::path(folder)};
    run.Boot();
    auto* currency = game::CurrencyManager::Instance();
    ASSERT_TRUE(currency);
    while (true) {
        currency->UpdateCurrency(game::CurrencyType::coins, 1);
        if (!game::SaveManager::FlushWrites()) continue;
        std::printf("saved %d\n", currency->GetCurrency(game::CurrencyType::coins));
        std::fflush(stdout);
    }
}

struct Driver {
    pid_t pid = -1;
    FILE* out = nullptr;
};

Driver StartDriver(const fs::path& folder) {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::string self = fs::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=SaveCrashDriver.DISABLED_SavesUntilKilled";
    std::string disabled = "--gtest_also_run_disabled_tests";
    char* argv[] = {self.data(), filter.data(), disabled.data(), nullptr};
    const std::string env = std::string(kDriverFolder) + "=" + folder.string();
    std::vector<char*> envp;
    for (char** e = environ; *e; ++e) envp.push_back(*e);
    envp.push_back(const_cast<char*>(env.c_str()));
    envp.push_back(nullptr);
    Driver d;
    EXPECT_EQ(posix_spawn(&d.pid, argv[0], &actions, nullptr, argv, envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    d.out = fdopen(fds[0], "r");
    return d;
}

// The coins in the player record on disk, or -1 when it does not decrypt or parse.
int CoinsOnDisk(const fs::path& folder) {
    const auto bytes = platform::ReadFile(folder / "playerData.sav");
    if (!bytes) return -1;
    game::PlayerSave record;
    const std::string text = game::Crypto::DecryptStringFromBytes(*bytes);
    if (text.empty() || !game::json_record::ParseRecord(text, record, nullptr)) return -1;
    return record.coins;
}

int KillCount() {
    const char* env = std::getenv("GALERUN_KILLS");
    return env ? std::max(1, std::atoi(env)) : 12;
}

TEST(SaveCrashTest, SavesSurviveSigkillAtRandomMoments) {
    save_test::TempDataFolder folder;
    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<int> delayMs(5, 120);
    const int kills = KillCount();
    int survived = 0, lastSeen = 0;
    for (int i = 0; i < kills; ++i) {
        Driver d = StartDriver(folder.Path());
        // Once it saves, let it run a random while, then kill it mid-stride.
        char line[4096];
        int confirmed = lastSeen;
        // The game's own log lines come first on the same output.
        while (std::fgets(line, sizeof line, d.out) &&
               std::sscanf(line, "saved %d", &confirmed) != 1) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(random)));
        kill(d.pid, SIGKILL);
        while (std::fgets(line, sizeof line, d.out)) std::sscanf(line, "saved %d", &confirmed);
        std::fclose(d.out);
        int status = 0;
        waitpid(d.pid, &status, 0);
        const int coins = CoinsOnDisk(folder.Path());
        const bool ok = coins >= confirmed && coins >= lastSeen;
        EXPECT_TRUE(ok) << "kill " << i << ": on disk " << coins << ", confirmed " << confirmed
                        << ", before " << lastSeen;
        survived += ok;
        lastSeen = std::max(lastSeen, coins);
    }
    std::printf("kills tried %d, survived %d, last value %d\n", kills, survived, lastSeen);
    EXPECT_EQ(survived, kills);

    // The next boot loads the last value and leaves no temporary file behind.
    {
        save_test::GameRun run(folder);
        run.Boot();
        EXPECT_EQ(game::CurrencyManager::Instance()->GetCurrency(game::CurrencyType::coins),
                  lastSeen);
    }
    for (const auto& entry : fs::directory_iterator(folder.Path())) {
        const std::string name = entry.path().filename().string();
        EXPECT_EQ(name.find(".tmp-"), std::string::npos) << name;
        EXPECT_EQ(name.find(".damaged"), std::string::npos) << name;
    }
}

}  // namespace
