// A burst of clients at each stand-in, set up as the game runs it (with the run's token): 50
// clients, 10,000 requests, half of them writes. No request may fail and no write may be
// lost. The latency is printed for the record, not judged.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "devservices/partner_service.h"
#include "tests/support/running_emulator.h"
#include "tests/support/running_partner.h"

namespace {

using platform::HttpMethod;
using platform::HttpRequest;
using platform::HttpResponse;

// Keep kRequestsEach even: requests go in pairs, an even n writes and the odd n after it reads.
// With 201, a client would write 101 times while the totals below still expect 100.
constexpr int kClients = 50, kRequestsEach = 200;
constexpr const char* kToken = "load-token";

// RunBurst calls both functions from 50 threads at once, so whatever they capture must be ready
// before the burst and stay unchanged while it runs.
struct Burst {
    // The n-th request of client c, and whether its answer is right.
    std::function<HttpRequest(int c, int n)> request;
    // Called once per request, also when the request failed, so it must cope with an answer that
    // has no usable body.
    std::function<bool(int c, int n, const HttpResponse&)> check;
};

// Runs the burst; the number of requests that failed or answered wrong, with the first few
// named, and the latencies printed under `name`.
int RunBurst(const char* name, const Burst& burst) {
    // Shared by the client threads: `errors` is atomic, while `mutex` guards `latencies` and the
    // failure messages.
    std::atomic<int> errors{0};
    std::mutex mutex;
    std::vector<double> latencies;
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c) {
        // `c` is copied because the loop goes on changing it. The rest is held by reference, which
        // works because the threads are joined before this function returns.
        clients.emplace_back([&, c] {
            // A queue and a client per thread: the answer's callback is posted to this queue and
            // run while the thread drains it. The queue is declared first so that it outlives the
            // client that posts to it.
            platform::CompletionQueue queue;
            platform::CurlHttpClient http(
                [&](std::function<void()> fn) { queue.Post(std::move(fn)); });
            std::vector<double> mine;
            for (int n = 0; n < kRequestsEach; ++n) {
                HttpRequest request = burst.request(c, n);
                // The url is copied here because the request is moved into Send, and a failure
                // message needs it afterwards.
                const std::string what = request.url;
                bool done = false;
                HttpResponse answer;
                const auto start = std::chrono::steady_clock::now();
                http.Send(std::move(request), [&](const HttpResponse& r) {
                    answer = r;
                    done = true;
                });
                // The next request is not built until this wait returns, so a client's read goes
                // out after the write it is to see.
                testing_support::DrainUntil(
                    queue, [&] { return done; }, 60);
                mine.push_back(std::chrono::duration<double, std::milli>(
                                   std::chrono::steady_clock::now() - start)
                                   .count());
                // The check comes first, so `errors` goes up for wrong answers alone. The
                // increment hands each failure its own number, which limits the messages to five
                // across all clients while the count goes on.
                if (!burst.check(c, n, answer) && ++errors <= 5) {
                    std::lock_guard lock(mutex);
                    ADD_FAILURE() << what << ": " << answer.status << " " << answer.error << " "
                                  << answer.body.substr(0, 200);
                }
            }
            // Merged once per client, after its last request, so that waiting for the lock does
            // not add to the times being measured.
            std::lock_guard lock(mutex);
            latencies.insert(latencies.end(), mine.begin(), mine.end());
        });
    }
    for (auto& t : clients) t.join();
    // A failed request leaves a latency too, so a smaller count means that some client did not
    // finish its loop.
    EXPECT_EQ(latencies.size(), size_t{kClients * kRequestsEach});
    // The percentiles below index into the list, which would be out of range if it were empty.
    if (latencies.empty()) return errors;
    // Percentiles are read by position, which needs sorted values: of 10,000, p50 is the one at
    // index 5000 and p99 the one at index 9900.
    std::sort(latencies.begin(), latencies.end());
    std::printf("%s: %zu requests from %d clients, %d errors, p50 %.1f ms, p99 %.1f ms\n", name,
                latencies.size(), kClients, errors.load(), latencies[latencies.size() / 2],
                latencies[latencies.size() * 99 / 100]);
    return errors;
}

TEST(StandInLoad, FiftyClientsTenThousandRequestsNoErrorNoLostWrite) {
    testing_support::RunningEmulator emulator(testing_support::SeedTablesFile(), {}, kToken);
    const std::string base = emulator.Get().DatabaseUrl();
    // Player records, written as a signed-in game writes them.
    const auto session = platform::Json::parse(
        emulator.Call(HttpMethod::Post, "/v1/accounts:signUp", "{}").body, nullptr, false);
    // One sign-up serves the whole burst: the 50 clients send the same bearer token and differ
    // just in the paths they use.
    const std::string bearer = "Bearer " + session.value("idToken", "");
    // Halving n gives a write and the read after it the same record: for client 3, n = 6 and n = 7
    // both use /players/c3/r3. No two clients share a record, so a wrong value cannot come from
    // another client's write.
    auto path = [](int c, int n) {
        return "/players/c" + std::to_string(c) + "/r" + std::to_string(n / 2);
    };
    const Burst burst{[&](int c, int n) {
                          const bool write = n % 2 == 0;
                          return HttpRequest{write ? HttpMethod::Put : HttpMethod::Get,
                                             base + path(c, n) + ".json",
                                             {{"X-Galerun-Token", kToken},
                                              {"Authorization", bearer},
                                              {"Content-Type", "application/json"}},
                                             write ? std::to_string(n) : std::string(),
                                             5,
                                             30};
                      },
                      // A read follows its own write: it must see it.
                      [](int, int n, const HttpResponse& r) {
                          // The write's body was its own n, so the read at n = 7 must answer
                          // exactly "6". For a write, a successful status is enough.
                          return r.Ok() && (n % 2 == 0 || r.body == std::to_string(n - 1));
                      }};
    EXPECT_EQ(RunBurst("backend stand-in", burst), 0);

    // Every write is there afterwards.
    const platform::Json all = emulator.Json("/db/players.json");
    int writes = 0;
    for (int c = 0; c < kClients; ++c) {
        for (int r = 0; r < kRequestsEach / 2; ++r) {
            // Record r was written by request n = 2 * r, so /c3/r4 must hold 8. The checks before
            // get() make a missing or non-numeric record count as 0 instead of throwing.
            const platform::Json::json_pointer at("/c" + std::to_string(c) + "/r" +
                                                  std::to_string(r));
            writes += all.contains(at) && all[at].is_number() && all[at].get<int>() == 2 * r;
        }
    }
    EXPECT_EQ(writes, kClients * kRequestsEach / 2);
}

// Half the requests pay a reward of 1 to the client's own account, half read the pool: a read
// must see at least the client's own payments gone, and at the end every payment is in the
// ledger and out of the pool.
TEST(StandInLoad, FiftyClientsPayAndReadThePartnerPoolNoErrorNoLostPayment) {
    using testing_support::RunningPartner;
    // Far more than the 5,000 the burst pays out, so no payment can be refused for want of funds.
    constexpr double kPool = 100000;
    testing_support::TempFolder data;
    devservices::PartnerServiceOptions options;
    options.dataFolder = data.Path();
    options.key = RunningPartner::kKey;
    options.secret = RunningPartner::Secret();
    options.appId = RunningPartner::kAppId;
    options.startingPool = kPool;
    options.accessToken = kToken;
    std::string error;
    auto service = devservices::PartnerService::Start(options, &error);
    ASSERT_TRUE(service) << error;

    const platform::HttpHeaders admin = {{"X-Admin-Token", service->AdminToken()},
                                         {"X-Galerun-Token", kToken}};
    // Sends one admin request and waits for its answer. The status is not looked at: a body that
    // does not parse comes back as null JSON, which the callers' own checks then have to catch.
    auto call = [&](HttpMethod method, const std::string& path, const std::string& body) {
        platform::CompletionQueue queue;
        platform::CurlHttpClient http([&](std::function<void()> fn) { queue.Post(std::move(fn)); });
        HttpResponse answer;
        bool done = false;
        http.Send({method, service->BaseUrl() + path, admin, body, 5, 30},
                  [&](const HttpResponse& r) {
                      answer = r;
                      done = true;
                  });
        testing_support::DrainUntil(
            queue, [&] { return done; }, 30);
        return platform::ParseJson(answer.body).value_or(platform::Json());
    };
    // Filled before the burst starts, because the client threads read this vector without a lock.
    // An empty id stops the test here, as that client's payments could not succeed.
    std::vector<std::string> accounts;
    for (int c = 0; c < kClients; ++c) {
        accounts.push_back(call(HttpMethod::Post, "/admin/devices",
                                platform::Json{{"device_id", "LOAD-" + std::to_string(c)}}.dump())
                               .value("account_id", ""));
        ASSERT_FALSE(accounts.back().empty());
    }

    const platform::HttpHeaders partner = {{"key", RunningPartner::kKey},
                                           {"secret", RunningPartner::Secret()},
                                           {"X-Galerun-Token", kToken}};
    const Burst burst{
        [&](int c, int n) {
            const bool pay = n % 2 == 0;
            return HttpRequest{
                pay ? HttpMethod::Post : HttpMethod::Get,
                service->BaseUrl() + (pay ? "/endpoints/reward" : "/endpoints/balance"),
                partner,
                pay ? platform::Json{{"user_id", accounts[c]}, {"reward", 1}}.dump() : "",
                5,
                30};
        },
        [&](int, int n, const HttpResponse& r) {
            const auto j = platform::ParseJson(r.body);
            if (!r.Ok() || !j || !j->is_object()) return false;
            if (n % 2 == 0) return j->value("status", "") == "paid";
            const auto tvl = j->find("tvl");
            // An upper bound, since other clients pay at the same time. At n = 7 this client has
            // paid at 0, 2, 4 and 6, which is (7 + 1) / 2 = 4, so the pool may show at most
            // 99,996.
            return tvl != j->end() && tvl->is_number() && tvl->get<double>() <= kPool - (n + 1) / 2;
        }};
    EXPECT_EQ(RunBurst("partner stand-in", burst), 0);

    // 50 * 200 / 2 = 5,000 payments of 1, which leaves 95,000 in the pool. Whole numbers of this
    // size are exact in a double, so comparing for equality works.
    const int payments = kClients * kRequestsEach / 2;
    EXPECT_EQ(call(HttpMethod::Get, "/admin/ledger", "").size(), size_t(payments));
    EXPECT_EQ(call(HttpMethod::Get, "/admin/pool", "").value("tvl", 0.0), kPool - payments);
}

}  // namespace
