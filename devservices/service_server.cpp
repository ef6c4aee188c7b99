#include "devservices/service_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <random>
#include <thread>

#include "devservices/request_reader.h"
#include "devservices/sqlite_statement.h"
#include "platform/files.h"

namespace devservices {

using platform::Json;

namespace {

constexpr const char* kJsonType = "application/json";
constexpr const char* kTokenFileName = "admin-token";
// Paths name records, so counting every path ever asked would grow with the players.
constexpr size_t kMaxCountedPaths = 1000;
constexpr const char* kOtherPaths = "(other paths)";

// A fault switched on for every request whose path starts with `prefix`.
struct Fault {
    std::string prefix;
    int latencyMs = 0;
    int status = 0;  ///< answer with this status instead of handling the request
    std::string body;
    bool drop = false;   ///< close the connection before the answer is complete
    bool after = false;  ///< the handler runs first (it pays, it writes), then the fault
    std::string method;  ///< only requests of this method ("PUT"); any when empty
    int times = 0;       ///< the next this many matching requests, then it clears; 0: all

    Json ToJson() const {
        return {{"prefix", prefix}, {"latencyMs", latencyMs}, {"status", status}, {"body", body},
                {"drop", drop},     {"after", after},         {"method", method}, {"times", times}};
    }
};

// Compares without an early exit, so the time taken does not tell how much matched.
bool SameSecret(std::string_view a, std::string_view b) {
    // The loop indexes b by a's length, so the lengths must be equal before it starts.
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

// Looks at the raw target up to the '?', since decoding would turn %2F into a plain '/' that looks
// like a separator. "/a%2fb" is caught; "/a?x=%2F" is not, because a query value may hold a slash.
bool HoldsEncodedSlash(std::string_view target) {
    const size_t query = target.find('?');
    const std::string_view path = target.substr(0, query);
    for (size_t i = 0; i + 2 < path.size(); ++i) {
        if (path[i] == '%' && path[i + 1] == '2' && (path[i + 2] == 'F' || path[i + 2] == 'f'))
            return true;
    }
    return false;
}

// Whether binding `host`:`port` fails only because someone else listens there.
bool PortInUse(const std::string& host, int port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // AI_NUMERICHOST avoids a name lookup: a host given as a name makes getaddrinfo fail, the
    // answer is false, and Start reports its general message.
    hints.ai_flags = AI_NUMERICHOST | AI_PASSIVE;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0)
        return false;
    bool inUse = false;
    for (addrinfo* a = found; a && !inUse; a = a->ai_next) {
        const int sock = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (sock < 0) continue;
        // The same option as on the server's own socket, so this trial bind meets the same rules
        // and old closed connections do not count as a listener.
        int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        // errno is read right after bind, before close can overwrite it.
        inUse = ::bind(sock, a->ai_addr, a->ai_addrlen) != 0 && errno == EADDRINUSE;
        ::close(sock);
    }
    ::freeaddrinfo(found);
    return inUse;
}

// The library's request handling, fed a request the reader has read in full.
class ReadAheadServer : public httplib::Server {
public:
    bool Serve(httplib::Stream& stream, bool closeAfter, bool& closed) {
        return process_request(stream, closeAfter, closed, nullptr);
    }
};

// A request read ahead, as the library reads it, and the socket to answer on, each write
// within the write deadline (a client that does not read its answer is cut off).
class ReadAheadStream : public httplib::Stream {
public:
    ReadAheadStream(const Connection& connection, std::chrono::milliseconds writeDeadline)
        : connection_(connection), writeDeadline_(writeDeadline) {}

    bool is_readable() const override { return read_ < connection_.requestSize; }
    bool is_writable() const override {
        pollfd p{connection_.fd, POLLOUT, 0};
        return ::poll(&p, 1, 0) == 1 && (p.revents & POLLOUT);
    }
    ssize_t read(char* ptr, size_t size) override {
        const size_t n = std::min(size, connection_.requestSize - read_);
        std::memcpy(ptr, connection_.buffer.data() + read_, n);
        read_ += n;
        return static_cast<ssize_t>(n);
    }
    ssize_t write(const char* ptr, size_t size) override {
        const auto deadline = std::chrono::steady_clock::now() + writeDeadline_;
        size_t sent = 0;
        while (sent < size) {
            const ssize_t n =
                ::send(connection_.fd, ptr + sent, size - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                sent += static_cast<size_t>(n);
                continue;
            }
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return -1;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd p{connection_.fd, POLLOUT, 0};
            if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) return -1;
        }
        return static_cast<ssize_t>(sent);
    }
    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        Address(::getpeername, ip, port);
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        Address(::getsockname, ip, port);
    }
    socket_t socket() const override { return connection_.fd; }

private:
    template <class Get>
    void Address(Get get, std::string& ip, int& port) const {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        if (get(connection_.fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) return;
        char text[INET6_ADDRSTRLEN] = {};
        if (address.ss_family == AF_INET) {
            const auto* in = reinterpret_cast<const sockaddr_in*>(&address);
            ::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
            port = ntohs(in->sin_port);
        } else if (address.ss_family == AF_INET6) {
            const auto* in6 = reinterpret_cast<const sockaddr_in6*>(&address);
            ::inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text);
            port = ntohs(in6->sin6_port);
        }
        ip = text;
    }

    const Connection& connection_;
    std::chrono::milliseconds writeDeadline_;
    size_t read_ = 0;
};

}  // namespace

struct ServiceServer::Impl {
    ServiceServerOptions options;
    std::unique_ptr<httplib::Server> server;
    ReadAheadServer* readAhead = nullptr;  ///< `server`, when it serves plain HTTP
    std::unique_ptr<httplib::ThreadPool> workers;
    std::unique_ptr<RequestReader> reader;
    std::thread thread;  ///< the library's own listening thread (TLS)
    int port = 0;
    std::atomic<int> boundSocket{-1};

    // Guards faults, requests and stopping, and is the mutex that stopWait waits with.
    std::mutex faultMutex;
    std::condition_variable stopWait;
    std::map<std::string, Fault> faults;
    std::map<std::string, uint64_t> requests;  ///< by path, for GET /admin/requests
    bool stopping = false;

    Handler Guarded(Handler handler);
    Handler Admin(Handler handler);
    std::optional<Fault> TakeFault(const httplib::Request& req);
    bool Answer(const Fault& fault, httplib::Response& res);
    httplib::Server::HandlerResponse Screen(const httplib::Request& req, httplib::Response& res);
    void FaultRoutes();
    void SetFault(const httplib::Request& req, httplib::Response& res);
    void Answer(Connection connection);
};

ServiceServer::ServiceServer(ServiceServerOptions options) : impl_(std::make_unique<Impl>()) {
    if (options.adminToken.empty()) options.adminToken = MakeAccessToken();
    impl_->options = std::move(options);
    const auto& o = impl_->options;
    if (!o.tlsCertificate.empty() && !o.tlsKey.empty()) {
        impl_->server =
            std::make_unique<httplib::SSLServer>(o.tlsCertificate.c_str(), o.tlsKey.c_str());
    } else {
        auto readAhead = std::make_unique<ReadAheadServer>();
        impl_->readAhead = readAhead.get();
        impl_->server = std::move(readAhead);
    }
    auto& server = *impl_->server;
    server.set_payload_max_length(o.maxBodyBytes);
    // Short keep-alive and read time-outs (a TLS server's idle or stalled connection holds a
    // worker), and stopping waits for every worker.
    server.set_keep_alive_timeout(1);
    server.set_read_timeout(1);
    server.set_write_timeout(1);
    server.set_tcp_nodelay(true);
    const int workers = o.workers;
    server.new_task_queue = [workers] { return new httplib::ThreadPool(workers); };  // TLS
    // The library's own socket set-up turns port sharing (SO_REUSEPORT) on, which lets a
    // second server bind the same port and take half of its requests. Ours does not share;
    // SO_REUSEADDR only lets a restarted server bind past its old closed connections.
    server.set_socket_options([impl = impl_.get()](int sock) {
        int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        impl->boundSocket = sock;
    });
    server.set_pre_routing_handler(
        [impl = impl_.get()](const auto& req, auto& res) { return impl->Screen(req, res); });
    server.set_exception_handler([](const auto&, auto& res, std::exception_ptr thrown) {
        try {
            std::rethrow_exception(thrown);
        } catch (const StoreError& e) {
            ReplyError(res, 503, e.what());  // nothing was written: a sure failure
        } catch (...) {
            ReplyError(res, 500, "internal error");
        }
    });
    impl_->FaultRoutes();
}

ServiceServer::~ServiceServer() {
    Stop();
}

httplib::Server::HandlerResponse ServiceServer::Impl::Screen(const httplib::Request& req,
                                                             httplib::Response& res) {
    using R = httplib::Server::HandlerResponse;
    // The access token is checked ahead of the path and query, and it covers admin routes too. An
    // empty option turns the check off. Handled ends the request with the answer set here, while
    // Unhandled lets routing go on.
    if (!options.accessToken.empty() &&
        !SameSecret(req.get_header_value(kAccessHeader), options.accessToken)) {
        ReplyError(res, 401, std::string("this server needs the ") + kAccessHeader + " header");
        return R::Handled;
    }
    // Uses target, not path: the library has already decoded path, where %2F can no longer be told
    // from '/'.
    if (HoldsEncodedSlash(req.target)) {
        ReplyError(res, 400, "a key may not hold an encoded '/' (%2F)");
        return R::Handled;
    }
    bool utf8 = platform::IsValidUtf8(req.path);
    for (const auto& [name, value] : req.params)
        utf8 = utf8 && platform::IsValidUtf8(name) && platform::IsValidUtf8(value);
    if (!utf8) {
        ReplyError(res, 400, "the path or the query is not valid UTF-8");
        return R::Handled;
    }
    return R::Unhandled;
}

ServiceServer::Handler ServiceServer::Impl::Guarded(Handler handler) {
    return
        [this, handler = std::move(handler)](const httplib::Request& req, httplib::Response& res) {
            const std::optional<Fault> fault = TakeFault(req);
            if (fault && !fault->after && Answer(*fault, res)) return;
            handler(req, res);
            if (fault && fault->after) Answer(*fault, res);
        };
}

// Does not go through ApplyFault, so admin requests are neither counted nor faulted. Even a fault
// on the prefix "/" can therefore still be removed through DELETE /admin/faults.
ServiceServer::Handler ServiceServer::Impl::Admin(Handler handler) {
    return
        [this, handler = std::move(handler)](const httplib::Request& req, httplib::Response& res) {
            if (!SameSecret(req.get_header_value(kAdminHeader), options.adminToken)) {
                return ReplyError(
                    res, 401, std::string("admin requests need the ") + kAdminHeader + " header");
            }
            handler(req, res);
        };
}

std::optional<Fault> ServiceServer::Impl::TakeFault(const httplib::Request& req) {
    std::lock_guard lock(faultMutex);
    if (auto counted = requests.find(req.path); counted != requests.end())
        ++counted->second;
    else
        ++requests[requests.size() < kMaxCountedPaths ? req.path : kOtherPaths];
    Fault* match = nullptr;
    for (auto& [prefix, fault] : faults) {
        if (!fault.method.empty() && fault.method != req.method) continue;
        if (req.path.starts_with(prefix) && (!match || prefix.size() > match->prefix.size()))
            match = &fault;
    }
    if (!match) return std::nullopt;
    Fault taken = *match;
    if (match->times > 0 && --match->times == 0) faults.erase(match->prefix);
    return taken;
}

// Waits out the latency, then answers as the fault says; false when the request goes on to
// its handler (or, after it, keeps the handler's answer).
bool ServiceServer::Impl::Answer(const Fault& fault, httplib::Response& res) {
    if (fault.latencyMs > 0) {
        std::unique_lock lock(faultMutex);
        stopWait.wait_for(lock, std::chrono::milliseconds(fault.latencyMs),
                          [this] { return stopping; });
    }
    if (fault.drop) {
        // The headers go out, then the connection closes with the body missing (a handler's
        // answer would be sent in its place).
        res.body.clear();
        res.set_content_provider(64, kJsonType,
                                 [](size_t, size_t, httplib::DataSink&) { return false; });
        return true;
    }
    if (fault.status != 0) {
        res.status = fault.status;
        res.set_content(fault.body.empty() ? Json{{"error", "injected fault"}}.dump() : fault.body,
                        kJsonType);
        return true;
    }
    return false;
}

void ServiceServer::Impl::FaultRoutes() {
    server->Post("/admin/faults",
                 Admin([this](const auto& req, auto& res) { SetFault(req, res); }));
    server->Get("/admin/faults", Admin([this](const auto&, auto& res) {
                    std::lock_guard lock(faultMutex);
                    Json list = Json::array();
                    for (const auto& [prefix, fault] : faults) list.push_back(fault.ToJson());
                    Reply(res, 200, list);
                }));
    server->Get("/admin/requests", Admin([this](const auto&, auto& res) {
                    std::lock_guard lock(faultMutex);
                    Json counts = Json::object();
                    for (const auto& [path, count] : requests) counts[path] = count;
                    Reply(res, 200, counts);
                }));
    server->Delete("/admin/faults", Admin([this](const auto&, auto& res) {
                       std::lock_guard lock(faultMutex);
                       faults.clear();
                       Reply(res, 200, Json::object());
                   }));
}

void ServiceServer::Impl::SetFault(const httplib::Request& req, httplib::Response& res) {
    std::string why;
    auto body = platform::ParseJson(req.body, options.jsonLimits, &why);
    Fault f;
    auto text = [&](const char* key) { return platform::StringAt(*body, key); };
    auto number = [&](const char* key) {
        auto it = body->find(key);
        return it == body->end() ? std::optional<int>(0)
               : it->is_number_integer() && it->get<int64_t>() >= 0 &&
                       it->get<int64_t>() <= 3'600'000
                   ? std::optional<int>(it->get<int>())
                   : std::nullopt;
    };
    const bool shaped = body && body->is_object() && text("prefix") && number("latencyMs") &&
                        number("status") && (!body->contains("body") || text("body")) &&
                        (!body->contains("drop") || (*body)["drop"].is_boolean()) &&
                        (!body->contains("after") || (*body)["after"].is_boolean()) &&
                        (!body->contains("method") || text("method")) && number("times");
    if (!shaped) {
        return ReplyError(res, 400,
                          "a fault is { \"prefix\", \"latencyMs\", \"status\", \"body\", "
                          "\"drop\", \"after\", \"method\", \"times\" }");
    }
    f.prefix = *text("prefix");
    f.latencyMs = *number("latencyMs");
    f.status = *number("status");
    f.body = text("body").value_or("");
    f.drop = body->value("drop", false);
    f.after = body->value("after", false);
    f.method = text("method").value_or("");
    f.times = *number("times");
    if (!f.prefix.starts_with('/') || (f.status != 0 && (f.status < 100 || f.status > 599)))
        return ReplyError(
            res, 400,
            "the prefix starts with '/', the latency is not negative, the status is 100-599");
    std::lock_guard lock(faultMutex);
    if (f.latencyMs == 0 && f.status == 0 && !f.drop) {
        faults.erase(f.prefix);
    } else {
        faults[f.prefix] = f;
    }
    Reply(res, 200, f.ToJson());
}

// The four plain methods wrap the handler in Guarded, so its path is counted and can be faulted.
// Add routes before Start, because the library's workers read the route table without a lock.
void ServiceServer::Get(const std::string& pattern, Handler handler) {
    impl_->server->Get(pattern, impl_->Guarded(std::move(handler)));
}
void ServiceServer::Post(const std::string& pattern, Handler handler) {
    impl_->server->Post(pattern, impl_->Guarded(std::move(handler)));
}
void ServiceServer::Put(const std::string& pattern, Handler handler) {
    impl_->server->Put(pattern, impl_->Guarded(std::move(handler)));
}
void ServiceServer::Delete(const std::string& pattern, Handler handler) {
    impl_->server->Delete(pattern, impl_->Guarded(std::move(handler)));
}
// The admin variants check the token instead and skip faults and counting.
void ServiceServer::AdminGet(const std::string& pattern, Handler handler) {
    impl_->server->Get(pattern, impl_->Admin(std::move(handler)));
}
void ServiceServer::AdminPost(const std::string& pattern, Handler handler) {
    impl_->server->Post(pattern, impl_->Admin(std::move(handler)));
}
void ServiceServer::AdminDelete(const std::string& pattern, Handler handler) {
    impl_->server->Delete(pattern, impl_->Admin(std::move(handler)));
}

bool ServiceServer::Start(std::string* error) {
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    const auto& o = impl_->options;
    if (!impl_->server->is_valid()) return fail("the TLS certificate or key cannot be used");
    const std::string where = o.host + ":" + std::to_string(o.port);
    if (o.port == 0) {
        impl_->port = impl_->server->bind_to_any_port(o.host);
    } else if (impl_->server->bind_to_port(o.host, o.port)) {
        impl_->port = o.port;
    }
    if (impl_->port <= 0) {
        if (o.port != 0 && PortInUse(o.host, o.port))
            return fail("port " + std::to_string(o.port) + " on " + o.host +
                        " is in use by another program");
        return fail("cannot listen on " + where);
    }
    // The library listens with a backlog of 5; listening again only raises it.
    if (const int sock = impl_->boundSocket; sock >= 0) ::listen(sock, o.backlog);
    Impl* impl = impl_.get();
    if (impl_->readAhead) {
        const int sock = impl_->boundSocket;
        ::fcntl(sock, F_SETFL, ::fcntl(sock, F_GETFL) | O_NONBLOCK);
        RequestLimits limits;
        limits.deadline = o.requestDeadline;
        limits.maxBodyBytes = o.maxBodyBytes;
        impl_->workers = std::make_unique<httplib::ThreadPool>(static_cast<size_t>(o.workers));
        impl_->reader = std::make_unique<RequestReader>(sock, limits, [impl](Connection c) {
            auto shared = std::make_shared<Connection>(std::move(c));
            impl->workers->enqueue([impl, shared] { impl->Answer(std::move(*shared)); });
        });
        std::string why;
        if (!impl_->reader->Start(&why)) return fail(why);
        return true;
    }
    impl_->thread = std::thread([impl] { impl->server->listen_after_bind(); });
    // stop() only takes effect on a running server.
    while (!impl_->server->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

void ServiceServer::Impl::Answer(Connection connection) {
    bool closed = false;
    bool stop = false;
    {
        std::lock_guard lock(faultMutex);
        stop = stopping;
    }
    bool answered = false;
    {
        ReadAheadStream stream(connection, std::chrono::seconds(2));
        answered = readAhead->Serve(stream, stop, closed);
    }
    if (!answered || closed || stop) {
        ::close(connection.fd);
        return;
    }
    reader->Return(std::move(connection));  // its next request is read there
}

void ServiceServer::Stop() {
    Impl& impl = *impl_;
    if (!impl.thread.joinable() && !impl.reader) return;
    {
        std::lock_guard lock(impl.faultMutex);
        impl.stopping = true;
    }
    impl.stopWait.notify_all();
    if (impl.reader) {
        impl.reader->Stop();       // no new requests; connections being read are closed
        impl.workers->shutdown();  // answers what was taken, then joins
        impl.reader.reset();
        impl.workers.reset();
        if (const int sock = impl.boundSocket.exchange(-1); sock >= 0) ::close(sock);
        return;
    }
    impl.server->stop();
    impl.thread.join();
}

int ServiceServer::Port() const {
    return impl_->port;
}

std::string ServiceServer::BaseUrl() const {
    const auto& o = impl_->options;
    const bool tls = !o.tlsCertificate.empty() && !o.tlsKey.empty();
    return (tls ? "https://" : "http://") +
           (o.host.find(':') != std::string::npos ? "[" + o.host + "]" : o.host) + ":" +
           std::to_string(impl_->port);
}

const std::string& ServiceServer::AdminToken() const {
    return impl_->options.adminToken;
}

const ServiceServerOptions& ServiceServer::Options() const {
    return impl_->options;
}

bool ServiceServer::IsAdmin(const httplib::Request& req) const {
    return SameSecret(req.get_header_value(kAdminHeader), impl_->options.adminToken);
}

// On failure the 400 answer is already in res, so a handler that gets nothing back only has to
// return.
std::optional<Json> ServiceServer::JsonBody(const httplib::Request& req,
                                            httplib::Response& res) const {
    std::string why;
    auto body = platform::ParseJson(req.body, impl_->options.jsonLimits, &why);
    if (!body) ReplyError(res, 400, "the body is not JSON: " + why);
    return body;
}

std::optional<Json> ServiceServer::ObjectBody(const httplib::Request& req,
                                              httplib::Response& res) const {
    auto body = JsonBody(req, res);
    // Valid JSON such as [1, 2] gets this far and is refused here; for text that is not JSON,
    // JsonBody has already answered.
    if (body && !body->is_object()) {
        ReplyError(res, 400, "the body is not a JSON object");
        return std::nullopt;
    }
    return body;
}

void Reply(httplib::Response& res, int status, const Json& body) {
    res.status = status;
    // The replace mode swaps invalid UTF-8 for a replacement character. The default mode throws,
    // which would also break the error answers that quote outside text.
    res.set_content(body.dump(-1, ' ', false, Json::error_handler_t::replace), kJsonType);
}

void ReplyError(httplib::Response& res, int status, const std::string& message) {
    Reply(res, status, {{"error", message}});
}

// Returns the reason for refusal, or an empty string for a usable key. The encoded form matters
// even after decoding: "%252F" in a path passes Screen and decodes to the text "%2F", which is
// refused here.
std::string CheckKey(std::string_view key) {
    if (!platform::IsValidUtf8(key)) return "a key is not valid UTF-8";
    if (key.find('/') != std::string_view::npos) return "a key holds '/'";
    if (HoldsEncodedSlash(key)) return "a key holds an encoded '/' (%2F)";
    return {};
}

std::string MakeAccessToken() {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    // Both ends are inclusive, and sizeof counts the closing zero: 63 - 2 = 61 is the index of the
    // last of the 62 characters.
    std::uniform_int_distribution<size_t> pick(0, sizeof kAlphabet - 2);
    std::string token(40, ' ');
    for (auto& c : token) c = kAlphabet[pick(random)];
    return token;
}

std::filesystem::path AdminTokenFile(const std::filesystem::path& folder) {
    return folder / kTokenFileName;
}

// Each call makes a new token and replaces the file, so the token from an earlier call no longer
// matches what ReadAdminTokenFile returns. The newline is only in the file, not in the result.
std::optional<std::string> WriteAdminTokenFile(const std::filesystem::path& folder,
                                               std::string* error) {
    if (!platform::EnsureFolder(folder, error)) return std::nullopt;
    std::string token = MakeAccessToken();
    // AtomicWriteFile creates the file for its owner only.
    if (!platform::AtomicWriteFile(AdminTokenFile(folder), token + "\n", error))
        return std::nullopt;
    return token;
}

std::optional<std::string> ReadAdminTokenFile(const std::filesystem::path& folder) {
    auto text = platform::ReadFile(AdminTokenFile(folder));
    if (!text) return std::nullopt;
    while (!text->empty() && (text->back() == '\n' || text->back() == '\r')) text->pop_back();
    // A file holding only line ends counts as no token, the same as a file that cannot be read.
    if (text->empty()) return std::nullopt;
    return text;
}

}  // namespace devservices
