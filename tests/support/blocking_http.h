#pragma once
// Blocking HTTP for test set-up and checks (never for game code): a request sent and its
// answer waited for. The time allowed is generous, since a loaded machine can stall a
// stand-in's worker for seconds; a test that waits that long has failed anyway.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <utility>

#include "platform/http.h"

namespace testing_support {

/// Drains `queue` until `done` holds or `seconds` pass; false on time-out.
template <class Pred>
bool DrainUntil(platform::CompletionQueue& queue, Pred done, double seconds = 10) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        if (queue.Drain() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

/// Sends the request and waits for its answer; an empty response (and a test failure) when
/// none comes.
inline platform::HttpResponse CallAndWait(platform::HttpMethod method, const std::string& url,
                                          platform::HttpHeaders headers, std::string body = {}) {
    constexpr double kConnectSeconds = 10, kSeconds = 30;
    platform::CompletionQueue queue;
    platform::CurlHttpClient client([&](std::function<void()> fn) { queue.Post(std::move(fn)); });
    platform::HttpResponse result;
    bool done = false;
    client.Send({method, url, std::move(headers), std::move(body), kConnectSeconds, kSeconds},
                [&](const platform::HttpResponse& r) {
                    result = r;
                    done = true;
                });
    EXPECT_TRUE(DrainUntil(
        queue, [&] { return done; }, kSeconds + 5))
        << "no answer from " << url;
    return result;
}

}  // namespace testing_support
