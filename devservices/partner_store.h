#pragma once
// The partner service stand-in's storage: one SQLite file holding the partner credentials
// (the key, and a salted hash of the secret, never the secret), the app id, the accounts and
// the devices linked to them, the game's TVL pool, the ledger of payments and the tracked
// logins. Safe to use from the server's many threads; every outside value is a bound
// parameter. Every operation throws StoreError (devservices/sqlite_statement.h) when the
// database fails it, a write then changing nothing.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/json.h"

struct sqlite3;

namespace devservices {

class PartnerStore {
public:
    /// `maxPages` above 0 bounds the database's size (writes past it fail as on a full disk).
    static std::unique_ptr<PartnerStore> Open(const std::filesystem::path& file, std::string* error,
                                              int64_t maxPages = 0);
    ~PartnerStore();
    PartnerStore(const PartnerStore&) = delete;
    PartnerStore& operator=(const PartnerStore&) = delete;

    /// Replaces the credentials and the app id (the secret is kept hashed).
    void SetCredentials(const std::string& key, const std::string& secret,
                        const std::string& appId);
    /// Both match the stored ones (compared in constant time).
    bool CheckCredentials(const std::string& key, const std::string& secret);
    std::string AppId();

    /// The account linked to `deviceId`, if any.
    std::optional<std::string> AccountForDevice(const std::string& deviceId);
    bool AccountExists(const std::string& accountId);
    /// Links the device to `accountId` (a new account when empty); the account id used.
    std::string LinkDevice(const std::string& deviceId, const std::string& accountId);
    /// False when the device was not linked.
    bool UnlinkDevice(const std::string& deviceId);
    platform::Json ListDevices();

    double Pool();
    void SetPool(double tvl);

    enum class PayResult { Paid, UnknownAccount, BadAmount, PoolTooSmall };
    /// Pays `amount` from the pool to the account in one transaction; the pool left in
    /// `balance`.
    PayResult Pay(const std::string& accountId, double amount, double* balance);
    /// Every payment, oldest first: [{ "time", "user_id", "reward", "balance" }].
    platform::Json ListLedger();

    void AddTrack(const std::string& appId, const std::string& userId);
    /// [{ "time", "app_id", "user_id" }], oldest first.
    platform::Json ListTracks();

    /// Forgets accounts, devices, payments and tracks, and refills the pool; keeps the
    /// credentials.
    void Reset(double pool);

private:
    explicit PartnerStore(sqlite3* db) : db_(db) {}
    bool Exec(const char* sql, std::string* error = nullptr);
    std::string Meta(const char* key);
    void SetMeta(const char* key, const std::string& value);

    std::mutex mutex_;
    sqlite3* db_;
};

/// SHA-256 of salt + secret, as hex.
std::string HashSecret(const std::string& salt, const std::string& secret);

}  // namespace devservices
