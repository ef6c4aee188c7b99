#pragma once
// The hosted-backend emulator: a loopback HTTP server that speaks what the game's backend
// client speaks.
//
//   GET  /GetTime                     the current UTC date-time as text (ISO 8601)
//   GET  /db/<path>.json              the JSON value at <path>, or null
//   PUT  /db/<path>.json              replaces the node with the raw JSON body (400 if not JSON)
//   POST /v1/accounts:signUp          anonymous sign-in: { "localId", "idToken", ... }
//   POST /mp/collect                  analytics: { "client_id", "events": [{ "name", "params" }] }
//   POST /push/register               a device token: { "token" }
//   POST /push/subscribe              { "token", "topic" }
//   Writes keep to their owners: PUTs under "players/<id>" and "playerInventory/<id>", analytics
//   and push registrations need "Authorization: Bearer <idToken>" of any signed-in user (401
//   otherwise); every other PUT (the server tables) needs the admin token.
//   GET  /push/poll?token=&after=&wait=   the device's messages (long poll, up to 10 s)
//   Admin (the header "X-Admin-Token: <AdminToken()>"): GET /admin/analytics,
//          POST /admin/push { "topic" | "token", "data" },
//          GET|POST|DELETE /admin/faults  { "prefix", "latencyMs", "status", "body", "drop" }
//
// Storage is SQLite in the data folder, seeded with the server tables on first start.
// Limits, tokens and faults are those of every stand-in (devservices/service_server.h).
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "devservices/service_server.h"

namespace devservices {

struct BackendEmulatorOptions {
    std::filesystem::path dataFolder;    ///< holds backend.sqlite; created when missing
    std::filesystem::path serverTables;  ///< JSON object of tables to seed with; empty: none
    bool reseed = false;                 ///< seed even when this data folder was seeded before
    std::string host = "127.0.0.1";
    int port = 0;                          ///< 0: any free port
    std::filesystem::path tlsCertificate;  ///< with tlsKey: serve HTTPS with this PEM certificate
    std::filesystem::path tlsKey;
    std::string accessToken;  ///< when set, every request must carry it (the embedded stand-in)
    std::string adminToken;   ///< for the admin routes; a random one when empty
    int workers = kSharedWorkers;  ///< answering threads (devservices/service_server.h)
    int64_t maxDatabasePages = 0;  ///< above 0: writes past this size fail, as on a full disk
};

class BackendEmulator {
public:
    /// Opens the storage, seeds it and starts serving; nothing (with a reason) on failure.
    static std::unique_ptr<BackendEmulator> Start(const BackendEmulatorOptions& options,
                                                  std::string* error);
    ~BackendEmulator();  ///< Stops serving.
    BackendEmulator(const BackendEmulator&) = delete;
    BackendEmulator& operator=(const BackendEmulator&) = delete;

    int Port() const;
    std::string BaseUrl() const;  ///< "http://127.0.0.1:<port>" ("https://" with TLS)
    std::string DatabaseUrl() const { return BaseUrl() + "/db"; }
    std::string TimeUrl() const { return BaseUrl() + "/GetTime"; }
    const std::string& AdminToken() const;

    void Stop();

private:
    struct Impl;
    explicit BackendEmulator(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace devservices
