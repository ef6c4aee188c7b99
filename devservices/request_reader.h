#pragma once
// The front door of a stand-in's plain-HTTP server: one thread accepts connections and
// reads each request in full (headers and body) before a worker takes it, so a slow or
// half-open client holds a slot of this thread's poll set for a short deadline, never a
// worker. Workers get complete requests only; a connection kept alive comes back here
// between its requests.
//
//   RequestReader reader(listeningSocket, limits,
//                        [&](Connection c) { pool.enqueue(... serve c ...); });
//   reader.Start();
//   ...
//   reader.Return(std::move(c));  // after a worker answered and the client keeps it open
//   reader.Stop();                // closes what is still being read
#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace devservices {

struct RequestLimits {
    /// From a connection's accept (or its return after an answer) to its whole request.
    std::chrono::milliseconds deadline{2000};
    size_t maxHeaderBytes = 16 * 1024;
    size_t maxBodyBytes = 1 << 20;
    size_t maxReading = 1000;  ///< connections read at once; more wait in the backlog
};

/// An accepted connection with its next request (and whatever followed it) read.
struct Connection {
    int fd = -1;
    std::string buffer;      ///< starts with one whole request
    size_t requestSize = 0;  ///< that request's bytes at the start of `buffer`
};

class RequestReader {
public:
    using Handoff = std::function<void(Connection)>;
    RequestReader(int listeningSocket, RequestLimits limits, Handoff handoff);
    ~RequestReader();  ///< Stops. Destroy it only after every worker that may Return is done.
    RequestReader(const RequestReader&) = delete;
    RequestReader& operator=(const RequestReader&) = delete;

    bool Start(std::string* error);
    /// Takes back a connection after its answer: its next request is read here. The
    /// request answered is dropped from the buffer first.
    void Return(Connection connection);
    /// Closes every connection still being read and ends the thread.
    void Stop();

private:
    struct Reading {
        Connection connection;
        std::chrono::steady_clock::time_point deadline;
    };
    using Clock = std::chrono::steady_clock;
    void Run();
    enum class State { Incomplete, Ready, Refused };
    /// Reads what arrived; false when the client closed the connection or it failed.
    bool ReadMore(Reading& r);
    /// Whether `r` holds a whole request now; Refused (answered, to be closed) when it
    /// cannot become one.
    State Check(Reading& r);
    void Wake();

    int listener_;
    RequestLimits limits_;
    Handoff handoff_;
    int wakeFd_ = -1;
    std::thread thread_;
    std::mutex mutex_;
    std::vector<Connection> returned_;  ///< under mutex_
    bool stopping_ = false;             ///< under mutex_
};

/// The size of the request at the start of `bytes` (headers, blank line and body), 0 while
/// it is incomplete, or an HTTP status (negative) when it cannot become a request within
/// the limits: -431 headers too long, -413 body too long, -411 a body without a length,
/// -400 a length that is not one number.
long RequestSize(std::string_view bytes, const RequestLimits& limits);

}  // namespace devservices
