/*
 * Queues messages per device token and hands them out by long polling. Senders append to the
 * queues under one mutex and then wake the waiting polls through a shared condition variable; each
 * poll checks whether its own queue has something new. A message stays queued until a later poll
 * acknowledges its sequence number or newer messages push it out.
 */
#include "devservices/push_hub.h"

#include <algorithm>
#include <random>

namespace devservices {
namespace {
constexpr size_t kMaxQueued = 100;
}

std::string RandomToken(size_t length) {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937_64 rng{std::random_device{}()};
    // Both bounds are inclusive and sizeof counts the terminator: 63 - 2 = 61, the index of the
    // last of the 62 characters.
    std::uniform_int_distribution<size_t> pick(0, sizeof kAlphabet - 2);
    std::string token(length, ' ');
    for (auto& c : token) c = kAlphabet[pick(rng)];
    return token;
}

std::string PushHub::Register() {
    std::lock_guard lock(mutex_);
    ForgetStale();
    std::string token = RandomToken(40);
    devices_[token];
    return token;
}

// Under the lock. Looks at most once every `liveFor_`, so registering stays cheap.
void PushHub::ForgetStale() {
    const auto now = Clock::now();
    if (now - lastForget_ < std::min(liveFor_, forgetAfter_)) return;
    lastForget_ = now;
    // A device with a poll in progress is kept however old its lastSeen is, since that is renewed
    // only when the poll ends.
    std::erase_if(devices_, [&](const auto& entry) {
        return entry.second.polling == 0 && now - entry.second.lastSeen > forgetAfter_;
    });
}

size_t PushHub::DeviceCount() {
    std::lock_guard lock(mutex_);
    return devices_.size();
}

bool PushHub::Subscribe(const std::string& token, const std::string& topic) {
    std::lock_guard lock(mutex_);
    auto it = devices_.find(token);
    if (it == devices_.end()) return false;
    it->second.topics.insert(topic);
    it->second.lastSeen = Clock::now();
    return true;
}

void PushHub::Deliver(Device& device, const std::string& from, const platform::Json& data) {
    // The counter is shared by all devices, so numbers rise within a queue but may have gaps.
    device.queue.push_back({++lastSeq_, from, data});
    if (device.queue.size() > kMaxQueued) device.queue.pop_front();
}

size_t PushHub::SendToTopic(const std::string& topic, const platform::Json& data) {
    size_t delivered = 0;
    {
        std::lock_guard lock(mutex_);
        for (auto& [token, device] : devices_) {
            if (!device.topics.contains(topic) || !Live(device)) continue;
            Deliver(device, "/topics/" + topic, data);
            ++delivered;
        }
    }
    // Polls for different tokens wait on the same condition, so waking just one could pick a
    // device with nothing new.
    arrived_.notify_all();
    return delivered;
}

size_t PushHub::SendToToken(const std::string& token, const std::string& from,
                            const platform::Json& data) {
    {
        std::lock_guard lock(mutex_);
        auto it = devices_.find(token);
        if (it == devices_.end()) return 0;
        Deliver(it->second, from, data);
    }
    arrived_.notify_all();
    return 1;
}

// With 4, 5, 6 and 7 queued, after = 5 drops 4 and 5 and returns 6 and 7, which stay queued until
// a poll passes 7. A timeout gives an empty list, an unknown token nullopt without waiting.
std::optional<std::vector<PushMessage>> PushHub::Poll(const std::string& token, int64_t after,
                                                      std::chrono::milliseconds wait) {
    std::unique_lock lock(mutex_);
    auto ready = [&] {
        auto it = devices_.find(token);
        return stopping_ || it == devices_.end() ||
               (!it->second.queue.empty() && it->second.queue.back().seq > after);
    };
    // A count rather than a flag, as several polls may share a token.
    if (auto it = devices_.find(token); it != devices_.end()) ++it->second.polling;
    arrived_.wait_for(lock, wait, ready);
    // The wait releases the lock and the map may change meanwhile, so the device is looked up
    // again.
    auto it = devices_.find(token);
    if (it == devices_.end()) return std::nullopt;
    --it->second.polling;
    it->second.lastSeen = Clock::now();
    auto& queue = it->second.queue;
    while (!queue.empty() && queue.front().seq <= after) queue.pop_front();  // acknowledged
    return std::vector<PushMessage>(queue.begin(), queue.end());
}

void PushHub::Shutdown() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    arrived_.notify_all();
}

}  // namespace devservices
