// The money invariant under chaos: seeded episodes of the real game against misbehaving
// stand-ins (tests/chaos/money_episode.h). The suite runs a short set with short delays;
// scripts/money-chaos runs a long one by hand, in parallel shards, through the same test:
//   GALERUN_CHAOS_EPISODES  episodes in this shard (default 4)
//   GALERUN_CHAOS_FIRST     the shard's first episode number (default 0)
//   GALERUN_CHAOS_SEED      the run's seed (default 1): the same seed replays the same taps,
//                           faults and kill times
//   GALERUN_CHAOS_LATENCY_MS  the longest delay a fault adds (default 2500)
//   GALERUN_CHAOS_FLOW      "" (random moves), or one flow killed every run: claim, daily,
//                           wheel, piggy, logout
//   GALERUN_CHAOS_RUNS      game runs (each maybe killed) before the clean one (default 1)
//   GALERUN_CHAOS_JOBS      episodes at once (default 2)
//   GALERUN_CHAOS_SUMMARY   a file for the shard's figures (JSON)
//   GALERUN_CHAOS_KEEP      keep every episode's folder (with its episode.log), not only
//                           the failed ones
//   GALERUN_CHAOS_GAME      the game executable (default: the one built beside this test)
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/json.h"
#include "tests/chaos/money_episode.h"

namespace {

namespace fs = std::filesystem;

std::string Env(const char* name, const std::string& fallback) {
    const char* value = std::getenv(name);
    return value && *value ? value : fallback;
}

void Add(platform::Json& summary, int episode, const chaos::EpisodeResult& r) {
    auto add = [&](const char* key, int value) { summary[key] = summary[key].get<int>() + value; };
    add("episodes", 1);
    add("conclusive", r.conclusive);
    add("failed", !r.Ok());
    add("kills", r.kills);
    add("paidTVL", r.paidTVL);
    add("earnedTVL", r.earnedTVL);
    add("doubledTVL", r.doubledTVL);
    add("lostTVL", r.lostTVL);
    add("savedTVL", r.savedTVL);
    add("unconfirmedTVL", r.unconfirmedTVL);
    add("createdTVL", r.createdTVL);
    add("doubledEpisodes", r.doubledTVL > 0);
    add("lostEpisodes", r.lostTVL > 0);
    add("gemsCreated", r.gemsCreated);
    add("gemsLost", r.gemsLost);
    for (const auto& f : r.faults)
        summary["faults"].push_back("episode " + std::to_string(episode) + ": " + f);
}

TEST(MoneyChaos, NoEarnedUnitIsPaidTwiceOrLost) {
    const int episodes = std::stoi(Env("GALERUN_CHAOS_EPISODES", "4"));
    const int first = std::stoi(Env("GALERUN_CHAOS_FIRST", "0"));
    const uint64_t seed = std::stoull(Env("GALERUN_CHAOS_SEED", "1"));
    const std::string flow = Env("GALERUN_CHAOS_FLOW", "");
    const fs::path root =
        fs::temp_directory_path() / ("galerun-chaos-" + std::to_string(::getpid()));
    std::string error;
    ASSERT_TRUE(chaos::PrepareAssets(GALERUN_ASSETS_DIR, root / "assets", flow == "wheel", &error))
        << error;
    platform::Json summary = {{"episodes", 0},     {"conclusive", 0},
                              {"failed", 0},       {"kills", 0},
                              {"paidTVL", 0},      {"earnedTVL", 0},
                              {"doubledTVL", 0},   {"lostTVL", 0},
                              {"savedTVL", 0},     {"unconfirmedTVL", 0},
                              {"createdTVL", 0},   {"doubledEpisodes", 0},
                              {"lostEpisodes", 0}, {"gemsCreated", 0},
                              {"gemsLost", 0},     {"faults", platform::Json::array()}};
    // Episodes mostly wait for the game's frames and the stand-ins, so several run at once.
    const int jobs = std::max(1, std::stoi(Env("GALERUN_CHAOS_JOBS", "2")));
    const std::string summaryFile = Env("GALERUN_CHAOS_SUMMARY", "");
    std::mutex mutex;
    std::atomic<int> next{first};
    auto work = [&] {
        for (int i = next++; i < first + episodes; i = next++) {
            chaos::EpisodeOptions options;
            options.game = Env("GALERUN_CHAOS_GAME", GALERUN_EXE);
            options.assets = root / "assets";
            options.work = root / ("episode" + std::to_string(i));
            options.seed = seed * 1'000'003 + static_cast<uint64_t>(i);
            options.maxLatencyMs = std::stoi(Env("GALERUN_CHAOS_LATENCY_MS", "2500"));
            options.flow = flow;
            options.runs = flow.empty() ? std::stoi(Env("GALERUN_CHAOS_RUNS", "1")) : 1;
            const chaos::EpisodeResult r = chaos::RunEpisode(options);
            std::lock_guard lock(mutex);
            Add(summary, i, r);
            std::string faults;
            for (const auto& f : r.faults) faults += "  " + f + "\n";
            EXPECT_TRUE(r.Ok()) << "episode " << i << " (seed " << options.seed << ", kept in "
                                << options.work << "):\n"
                                << r.log << faults;
            if (r.Ok() && Env("GALERUN_CHAOS_KEEP", "").empty()) {
                fs::remove_all(options.work);
            } else {
                std::ofstream(options.work / "episode.log") << r.log << faults;
            }
            // After every episode, so that a long run stopped early keeps its figures.
            if (!summaryFile.empty()) std::ofstream(summaryFile) << summary.dump() << "\n";
        }
    };
    std::vector<std::thread> threads;
    for (int j = 0; j < jobs; ++j) threads.emplace_back(work);
    for (auto& t : threads) t.join();
    std::error_code ignored;
    fs::remove_all(root / "assets", ignored);
    fs::remove(root, ignored);  // unless a failed episode's folder is kept there
}

}  // namespace
