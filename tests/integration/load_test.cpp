// A burst of clients at the backend stand-in, set up as the game runs it (with the run's
// token): 50 clients, 10,000 requests, half of them writes. No request may fail and no
// write may be lost. The latency is printed for the record, not judged.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include "tests/support/running_emulator.h"

namespace {

using platform::HttpMethod;

TEST(StandInLoad, FiftyClientsTenThousandRequestsNoErrorNoLostWrite) {
    constexpr int kClients = 50, kRequestsEach = 200;
    testing_support::RunningEmulator emulator(testing_support::SeedTablesFile(), {}, "load-token");
    const std::string base = emulator.Get().DatabaseUrl();
    std::atomic<int> errors{0};
    std::mutex mutex;
    std::vector<double> latencies;
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c) {
        clients.emplace_back([&, c] {
            platform::CompletionQueue queue;
            platform::CurlHttpClient http(
                [&](std::function<void()> fn) { queue.Post(std::move(fn)); });
            std::vector<double> mine;
            for (int n = 0; n < kRequestsEach; ++n) {
                const bool write = n % 2 == 0;
                const std::string path =
                    "/load/c" + std::to_string(c) + "/r" + std::to_string(n / 2);
                platform::HttpRequest request{
                    write ? HttpMethod::Put : HttpMethod::Get,
                    base + path + ".json",
                    {{"X-Galerun-Token", "load-token"}, {"Content-Type", "application/json"}},
                    write ? std::to_string(n) : std::string(),
                    5,
                    30};
                bool done = false;
                platform::HttpResponse answer;
                const auto start = std::chrono::steady_clock::now();
                http.Send(std::move(request), [&](const platform::HttpResponse& r) {
                    answer = r;
                    done = true;
                });
                testing_support::DrainUntil(
                    queue, [&] { return done; }, 60);
                mine.push_back(std::chrono::duration<double, std::milli>(
                                   std::chrono::steady_clock::now() - start)
                                   .count());
                // A read follows its own write: it must see it.
                const bool ok = answer.Ok() && (write || answer.body == std::to_string(n - 1));
                if (!ok && ++errors <= 5) {
                    std::lock_guard lock(mutex);
                    ADD_FAILURE() << path << ": " << answer.status << " " << answer.error << " "
                                  << answer.body.substr(0, 200);
                }
            }
            std::lock_guard lock(mutex);
            latencies.insert(latencies.end(), mine.begin(), mine.end());
        });
    }
    for (auto& t : clients) t.join();
    EXPECT_EQ(errors, 0);
    ASSERT_EQ(latencies.size(), size_t{kClients * kRequestsEach});

    // Every write is there afterwards.
    const platform::Json all = emulator.Json("/db/load.json");
    int writes = 0;
    for (int c = 0; c < kClients; ++c) {
        for (int r = 0; r < kRequestsEach / 2; ++r) {
            const platform::Json::json_pointer at("/c" + std::to_string(c) + "/r" +
                                                  std::to_string(r));
            writes += all.contains(at) && all[at].is_number() && all[at].get<int>() == 2 * r;
        }
    }
    EXPECT_EQ(writes, kClients * kRequestsEach / 2);

    std::sort(latencies.begin(), latencies.end());
    std::printf(
        "backend stand-in: %zu requests from %d clients, %d errors, p50 %.1f ms, p99 %.1f ms\n",
        latencies.size(), kClients, errors.load(), latencies[latencies.size() / 2],
        latencies[latencies.size() * 99 / 100]);
}

}  // namespace
