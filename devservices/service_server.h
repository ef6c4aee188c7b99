#pragma once
// The HTTP server every stand-in is built on, so each one holds up the same way under a
// burst of clients and under hostile requests. A stand-in makes one, adds its routes and
// starts it:
//
//   ServiceServerOptions options;            // host, port (0: any free port), TLS files
//   options.accessToken = MakeAccessToken(); // embedded in the game: every request needs it
//   ServiceServer server(options);
//   server.Get("/balance", [&](const httplib::Request& req, httplib::Response& res) {
//       auto body = server.JsonBody(req, res);   // 400 already answered when nothing
//       if (!body) return;
//       ...
//   });
//   server.AdminPost("/admin/accounts", handler);    // needs the admin token
//   std::string error;
//   if (!server.Start(&error)) ...           // "127.0.0.1:8787 is in use by another program"
//   server.Stop();                           // also on SIGTERM: done within about a second
//
// Every server, without further work by the stand-in:
// - answers 413 to a body above `maxBodyBytes`, before reading it;
// - parses JSON bodies (JsonBody) within `jsonLimits` (depth, size, keys per object), so no
//   request can overflow the stack or cost more than linear time; 400 otherwise;
// - answers 400, before any route runs, to a path holding "%2F" (a key may not hide a
//   separator) and to a path or query value that is not valid UTF-8; CheckKey does the same
//   for keys found elsewhere (in a body);
// - never shares its port: no address reuse, so a second server on a port is an error that
//   says the port is in use; the listen backlog and the worker pool fit a burst of clients;
// - reads every request in full (headers and body, within `requestDeadline` of the
//   connection being ready for it) on one thread before a worker takes it, so slow or
//   half-open clients hold no worker (devservices/request_reader.h); the `workers` only ever
//   answer. (A TLS server reads in its workers, with the library's per-read time-outs.)
// - answers 500 to an exception in a handler (503 to a StoreError: a write that did not
//   land): nothing escapes a worker thread;
// - with `accessToken` set (stand-ins started inside the game), answers 401 to any request
//   without the header "X-Galerun-Token: <token>";
// - admin routes (AdminGet, AdminPost, AdminDelete; paths under "/admin/") answer 401
//   unless the request carries "X-Admin-Token: <AdminToken()>". A custom header is
//   something a web page cannot make a browser send, so a page the player visits cannot
//   reach them either;
// - fault switches for every route added with Get/Post/Put/Delete (not admin routes):
//   POST /admin/faults { "prefix", "latencyMs", "status", "body", "drop", "after", "method",
//   "times" }, GET and DELETE. The switch with the longest matching prefix (of the request's
//   method, when it names one) applies; one with nothing set is removed. Before the handler
//   (the default) a status or a drop answers instead of it, so nothing happens; with "after"
//   the handler acts first (a reward is paid, a write lands) and the latency, status or drop
//   replaces its answer. "times" N clears the switch after its next N requests.
//   GET /admin/requests counts the requests those routes had, by path (the first 1,000
//   paths; the requests of any later one together under "(other paths)").
//
// `galerun-services` keeps its admin token in an owner-only file of its data folder
// (WriteAdminTokenFile); companion tools read it from there (ReadAdminTokenFile).
#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/json.h"

namespace devservices {

/// Answering threads of `galerun-services`, which serves many games, and of a stand-in
/// inside the game, which serves one.
inline constexpr int kSharedWorkers = 64;
inline constexpr int kGameStandInWorkers = 4;

struct ServiceServerOptions {
    std::string host = "127.0.0.1";
    int port = 0;                          ///< 0: any free port
    std::filesystem::path tlsCertificate;  ///< with tlsKey: serve HTTPS with this PEM pair
    std::filesystem::path tlsKey;
    size_t maxBodyBytes = 1 << 20;
    platform::JsonLimits jsonLimits{1 << 20, 64, 10'000};
    /// Threads answering requests; a long poll holds one while it waits. `galerun-services`
    /// serves many games; a stand-in inside the game needs only what one game sends at once.
    int workers = kSharedWorkers;
    int backlog = 128;                                ///< connections waiting to be accepted
    std::chrono::milliseconds requestDeadline{2000};  ///< for a whole request to arrive
    std::string accessToken;                          ///< required on every request when set
    std::string adminToken;  ///< required on admin routes; a random one when empty
};

class ServiceServer {
public:
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;
    static constexpr const char* kAccessHeader = "X-Galerun-Token";
    static constexpr const char* kAdminHeader = "X-Admin-Token";

    explicit ServiceServer(ServiceServerOptions options);
    ~ServiceServer();  ///< Stops serving.
    ServiceServer(const ServiceServer&) = delete;
    ServiceServer& operator=(const ServiceServer&) = delete;

    // Routes, before Start. Patterns are httplib's regular expressions.
    void Get(const std::string& pattern, Handler handler);
    void Post(const std::string& pattern, Handler handler);
    void Put(const std::string& pattern, Handler handler);
    void Delete(const std::string& pattern, Handler handler);
    void AdminGet(const std::string& pattern, Handler handler);
    void AdminPost(const std::string& pattern, Handler handler);
    void AdminDelete(const std::string& pattern, Handler handler);

    /// Binds and serves on a thread of its own; false (with a reason) when it cannot.
    bool Start(std::string* error);
    /// Stops accepting, ends waiting faults and waits for the workers. Call the stand-in's
    /// own wake-ups (long polls) first.
    void Stop();

    int Port() const;
    std::string BaseUrl() const;  ///< "http://127.0.0.1:<port>" ("https://" with TLS)
    const std::string& AdminToken() const;
    const ServiceServerOptions& Options() const;
    /// Whether the request carries the admin token (compared in constant time).
    bool IsAdmin(const httplib::Request& req) const;

    /// The body as JSON within the limits, or nothing after answering 400.
    std::optional<platform::Json> JsonBody(const httplib::Request& req,
                                           httplib::Response& res) const;
    /// The same for a JSON object body.
    std::optional<platform::Json> ObjectBody(const httplib::Request& req,
                                             httplib::Response& res) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

void Reply(httplib::Response& res, int status, const platform::Json& body);
/// Answers { "error": message }.
void ReplyError(httplib::Response& res, int status, const std::string& message);

/// Why `key` cannot be taken as one key from a client (not UTF-8, holds "%2F" or '/'),
/// or empty when it can. The stand-in adds its own rules.
std::string CheckKey(std::string_view key);

/// A random token of letters and digits, for sessions and admin access.
std::string MakeAccessToken();

/// Where `galerun-services` keeps its admin token: <folder>/admin-token.
std::filesystem::path AdminTokenFile(const std::filesystem::path& folder);
/// Writes a fresh admin token to AdminTokenFile(folder), readable by its owner only.
std::optional<std::string> WriteAdminTokenFile(const std::filesystem::path& folder,
                                               std::string* error);
/// The admin token written there, or nothing when there is none.
std::optional<std::string> ReadAdminTokenFile(const std::filesystem::path& folder);

}  // namespace devservices
