#pragma once
// The partner rewards service stand-in: a loopback HTTP server that speaks the four requests
// the game sends, checks the partner credentials and keeps its state in SQLite.
//
//   POST /endpoints/login/device-id  { "device_id", "app_id" }  -> { "id" }
//   GET  /endpoints/balance                                      -> { "tvl" }
//   POST /endpoints/reward           { "user_id", "reward" }    -> { "status": "paid", ... }
//   POST /endpoints/track            { "app_id", "user_id" }    -> { "status": "tracked" }
//
// Every endpoint needs the headers "key" and "secret" (401 otherwise; 429 once wrong ones keep
// coming, see `guessWindow`). A login of an unknown
// device, or a reward to an unknown account, of a non-positive amount or beyond the pool,
// answers 200 with { "error": { "code", "message" } }; no success body ever holds the text
// "error". A payment the database did not take (a full disk) answers 503: never "paid". Bodies are
// read whatever their content type. Limits, tokens and fault switches are those of every stand-in
// (devservices/service_server.h).
//
//   Admin (the header "X-Admin-Token: <AdminToken()>"): GET|POST /admin/pool { "tvl" }, GET
//   /admin/ledger, GET /admin/tracks,
//          GET|POST /admin/devices { "device_id", "account_id"? }, DELETE /admin/devices/<id>,
//          POST /admin/reset, GET|POST|DELETE /admin/faults
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "devservices/service_server.h"

namespace devservices {

struct PartnerServiceOptions {
    std::filesystem::path dataFolder;  ///< holds partner.sqlite; created when missing
    std::string key;                   ///< the partner key the game must send
    std::string secret;                ///< its client secret (stored hashed only)
    std::string appId;                 ///< the game's app id at the service
    double startingPool = 100000;      ///< the pool of a fresh database, and after a reset
    std::string host = "127.0.0.1";
    int port = 0;             ///< 0: any free port
    std::string accessToken;  ///< when set, every request must carry it (the embedded stand-in)
    std::string adminToken;   ///< for the admin routes; a random one when empty
    int workers = kSharedWorkers;  ///< answering threads (devservices/service_server.h)
    /// After 5 failed credential checks closer together than this, failing requests are
    /// answered 429 until this long passes without one.
    std::chrono::milliseconds guessWindow{10'000};
    int64_t maxDatabasePages = 0;  ///< above 0: writes past this size fail, as on a full disk
};

class PartnerService {
public:
    /// Opens the storage, stores the credentials and starts serving; nothing (with a reason)
    /// on failure.
    static std::unique_ptr<PartnerService> Start(const PartnerServiceOptions& options,
                                                 std::string* error);
    ~PartnerService();  ///< Stops serving.
    PartnerService(const PartnerService&) = delete;
    PartnerService& operator=(const PartnerService&) = delete;

    int Port() const;
    std::string BaseUrl() const;  ///< "http://127.0.0.1:<port>"
    const std::string& AdminToken() const;
    void Stop();

private:
    struct Impl;
    explicit PartnerService(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

/// Error codes of the service's error bodies.
namespace partner_errors {
inline constexpr const char* kUnauthorized = "unauthorized";
inline constexpr const char* kThrottled = "too_many_attempts";
inline constexpr const char* kBadRequest = "bad_request";
inline constexpr const char* kUnknownApp = "unknown_app";
inline constexpr const char* kDeviceNotLinked = "device_not_linked";
inline constexpr const char* kUnknownUser = "unknown_user";
inline constexpr const char* kBadAmount = "invalid_amount";
inline constexpr const char* kPoolTooSmall = "insufficient_pool";
}  // namespace partner_errors

}  // namespace devservices
