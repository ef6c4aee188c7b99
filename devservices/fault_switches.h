#pragma once
// Fault switches of a stand-in, set through its admin routes: every request whose path
// starts with a switch's prefix (the longest prefix wins) is delayed by `latencyMs`, answered
// with `status` (and `body`) instead of being handled, or has its connection dropped before
// the answer is complete (`drop`). A switch with none of them set is removed.
//
//   GET|POST|DELETE <admin>/faults  { "prefix", "latencyMs", "status", "body", "drop" }
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace devservices {

class FaultSwitches {
public:
    /// Serves the admin routes at `route` ("/admin/faults").
    void Register(httplib::Server& server, const std::string& route);
    /// Applies the matching switch; true when it answered (or dropped) the request itself.
    bool Apply(const httplib::Request& req, httplib::Response& res);
    /// Ends every wait for latency at once (the server is stopping).
    void Shutdown();

private:
    struct Fault {
        std::string prefix;
        int latencyMs = 0;
        int status = 0;
        std::string body;
        bool drop = false;
    };
    void Set(const httplib::Request& req, httplib::Response& res);

    std::mutex mutex_;
    std::condition_variable stopWait_;
    std::map<std::string, Fault> faults_;
    bool stopping_ = false;
};

}  // namespace devservices
