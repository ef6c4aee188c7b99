/*
 * Keeps a table of faults keyed by path prefix and plays them on incoming requests. The admin
 * routes set up by Register edit the table; Apply looks up the best match for a request and
 * delays, cuts or answers it. Both share the table under one mutex, which Apply lets go while it
 * waits. Shutdown latches a flag that ends those waits.
 */
#include "devservices/fault_switches.h"

#include <httplib.h>

#include "platform/json.h"

namespace devservices {
namespace {

using platform::Json;
constexpr const char* kJson = "application/json";

void Reply(httplib::Response& res, int status, const Json& body) {
    res.status = status;
    res.set_content(body.dump(), kJson);
}

}  // namespace

void FaultSwitches::Register(httplib::Server& server, const std::string& route) {
    server.Post(route, [this](const auto& req, auto& res) { Set(req, res); });
    server.Get(route, [this](const auto&, auto& res) {
        std::lock_guard lock(mutex_);
        Json list = Json::array();
        for (const auto& [prefix, f] : faults_) {
            list.push_back({{"prefix", f.prefix},
                            {"latencyMs", f.latencyMs},
                            {"status", f.status},
                            {"body", f.body},
                            {"drop", f.drop}});
        }
        Reply(res, 200, list);
    });
    server.Delete(route, [this](const auto&, auto& res) {
        std::lock_guard lock(mutex_);
        faults_.clear();
        Reply(res, 200, Json::object());
    });
}

bool FaultSwitches::Apply(const httplib::Request& req, httplib::Response& res) {
    std::unique_lock lock(mutex_);
    const Fault* match = nullptr;
    // A longer match replaces a shorter one: with "/native" and "/native/images" set, a picture
    // request gets the second. The comparison is by characters, so "/pool" also covers "/pools".
    for (const auto& [prefix, fault] : faults_) {
        if (req.path.starts_with(prefix) && (!match || prefix.size() > match->prefix.size()))
            match = &fault;
    }
    if (!match) return false;
    // Copied because wait_for releases the mutex, and an admin request may then erase or overwrite
    // the entry that match points to.
    const Fault fault = *match;
    if (fault.latencyMs > 0) {
        // The predicate covers spurious wakeups and a Shutdown that came first; the rest of the
        // fault still applies after a wait is cut short.
        stopWait_.wait_for(lock, std::chrono::milliseconds(fault.latencyMs),
                           [this] { return stopping_; });
    }
    if (fault.drop) {
        // The headers go out, then the connection closes with the body missing.
        res.set_content_provider(64, kJson,
                                 [](size_t, size_t, httplib::DataSink&) { return false; });
        return true;
    }
    // Reached only without drop, so drop wins when both are set. Latency alone falls through to
    // false, and the request is then handled normally, just late.
    if (fault.status != 0) {
        res.status = fault.status;
        res.set_content(fault.body.empty() ? Json{{"error", "injected fault"}}.dump() : fault.body,
                        kJson);
        return true;
    }
    return false;
}

void FaultSwitches::Shutdown() {
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex so that a waiter cannot test the flag, miss the notify and then
        // sleep its full latency.
        stopping_ = true;
    }
    stopWait_.notify_all();
}

void FaultSwitches::Set(const httplib::Request& req, httplib::Response& res) {
    // A syntax error gives a discarded value, which is not an object; a field of the wrong type
    // throws inside the try. Both end in the same 400.
    const Json body = Json::parse(req.body, nullptr, false);
    Fault f;
    bool valid = body.is_object();
    if (valid) {
        try {
            f.prefix = body.at("prefix").get<std::string>();
            f.latencyMs = body.value("latencyMs", 0);
            f.status = body.value("status", 0);
            f.body = body.value("body", std::string());
            f.drop = body.value("drop", false);
        } catch (const Json::exception&) {
            valid = false;
        }
    }
    if (!valid) {
        return Reply(res, 400,
                     {{"error", "a fault is { \"prefix\", \"latencyMs\", \"status\", \"body\", "
                                "\"drop\" }"}});
    }
    if (!f.prefix.starts_with('/') || f.latencyMs < 0 ||
        (f.status != 0 && (f.status < 100 || f.status > 599))) {
        return Reply(res, 400,
                     {{"error",
                       "the prefix starts with '/', the latency is not negative, the status is "
                       "100-599"}});
    }
    std::lock_guard lock(mutex_);
    if (f.latencyMs == 0 && f.status == 0 && !f.drop) {
        faults_.erase(f.prefix);
    } else {
        faults_[f.prefix] = f;
    }
    Reply(res, 200,
          {{"prefix", f.prefix},
           {"latencyMs", f.latencyMs},
           {"status", f.status},
           {"body", f.body},
           {"drop", f.drop}});
}

}  // namespace devservices
