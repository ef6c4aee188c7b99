#pragma once
// Push messaging of the emulator: devices register for a token, subscribe to topics and
// collect their messages by long polling. Kept in memory: like real push, a message for a
// device that never asks for it is eventually dropped.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/json.h"

namespace devservices {

struct PushMessage {
    int64_t seq = 0;      ///< increases with every message, per hub
    std::string from;     ///< "/topics/<topic>" or the sender's name
    platform::Json data;  ///< a string-to-string object, in the sender's order
};

class PushHub {
public:
    /// A device counts as live while it polls: it has asked within `liveFor` (a game that
    /// quit leaves its token subscribed, and nobody will ever collect what is sent to it).
    /// One not heard from for `forgetAfter` is forgotten, as real push forgets stale tokens:
    /// every start of a game registers a device, and the hub must not grow with them. A game
    /// whose token is forgotten learns it from its next poll and registers again.
    explicit PushHub(std::chrono::milliseconds liveFor = std::chrono::minutes(2),
                     std::chrono::milliseconds forgetAfter = std::chrono::hours(1))
        : liveFor_(liveFor), forgetAfter_(forgetAfter) {}

    /// A new device token.
    std::string Register();
    /// False for an unknown token.
    bool Subscribe(const std::string& token, const std::string& topic);
    /// How many live devices got the message.
    size_t SendToTopic(const std::string& topic, const platform::Json& data);
    size_t SendToToken(const std::string& token, const std::string& from,
                       const platform::Json& data);
    /// The device's messages after `after`, waiting up to `wait` for one to arrive; nothing
    /// for an unknown token. Returns early, empty, once the hub shuts down.
    std::optional<std::vector<PushMessage>> Poll(const std::string& token, int64_t after,
                                                 std::chrono::milliseconds wait);
    /// Wakes every waiting poll for good.
    void Shutdown();
    /// Devices known now, live or not.
    size_t DeviceCount();

private:
    using Clock = std::chrono::steady_clock;
    struct Device {
        std::set<std::string> topics;
        std::deque<PushMessage> queue;
        Clock::time_point lastSeen = Clock::now();
        int polling = 0;  ///< polls waiting now
    };
    void Deliver(Device& device, const std::string& from, const platform::Json& data);
    void ForgetStale();
    bool Live(const Device& device) const {
        return device.polling > 0 || Clock::now() - device.lastSeen <= liveFor_;
    }

    std::chrono::milliseconds liveFor_;
    std::chrono::milliseconds forgetAfter_;
    Clock::time_point lastForget_ = Clock::now();
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::map<std::string, Device> devices_;
    int64_t lastSeq_ = 0;
    bool stopping_ = false;
};

/// A random token of `length` letters and digits.
std::string RandomToken(size_t length);

}  // namespace devservices
