/*
 * Keeps accounts, device links, a reward pool, payments and tracked logins in tables behind a
 * single connection, which one mutex guards. Open runs the schema before it hands out the store.
 * From then on the public methods take the mutex themselves, while Meta, SetMeta and Exec do not:
 * a method holding the lock may call those three but no public one, as a thread cannot take a
 * std::mutex twice. Changes that touch several rows run in a Transaction, so a failure midway
 * leaves the old state.
 */
#include "devservices/partner_store.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>

#include "devservices/push_hub.h"
#include "devservices/sqlite_statement.h"
#include "platform/date_time.h"

namespace devservices {
namespace {

// IF NOT EXISTS lets this run on every open without touching existing rows. The primary key on
// device_id gives a device one account at most, while an account may have several devices.
constexpr const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS accounts (id TEXT PRIMARY KEY, created TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS devices (device_id TEXT PRIMARY KEY, account_id TEXT NOT NULL,
                                    linked TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS ledger (id INTEGER PRIMARY KEY AUTOINCREMENT, time TEXT NOT NULL,
                                   user_id TEXT NOT NULL, reward REAL NOT NULL,
                                   balance REAL NOT NULL);
CREATE TABLE IF NOT EXISTS tracks (id INTEGER PRIMARY KEY AUTOINCREMENT, time TEXT NOT NULL,
                                   app_id TEXT NOT NULL, user_id TEXT NOT NULL);
)";

std::string Now() {
    return platform::DateTime::NowUtc().ToText();
}

// Gives two digits per byte, so 16 bytes become 32 characters. The zero padding matters: byte 7
// must become 07, or the length would vary.
std::string RandomHex(size_t bytes) {
    std::string raw(bytes, '\0');
    RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), static_cast<int>(raw.size()));
    std::string hex;
    char pair[3];
    for (unsigned char c : raw) {
        std::snprintf(pair, sizeof pair, "%02x", c);
        hex += pair;
    }
    return hex;
}

}  // namespace

// The salt goes in as the hex text it is stored as, not as decoded bytes, with the secret right
// behind it. The 32-byte digest becomes 64 lowercase digits. Changing this layout would leave
// hashes already stored unmatched.
std::string HashSecret(const std::string& salt, const std::string& secret) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    const std::string input = salt + secret;
    EVP_Digest(input.data(), input.size(), digest, &length, EVP_sha256(), nullptr);
    std::string hex;
    char pair[3];
    for (unsigned int i = 0; i < length; ++i) {
        std::snprintf(pair, sizeof pair, "%02x", digest[i]);
        hex += pair;
    }
    return hex;
}

std::unique_ptr<PartnerStore> PartnerStore::Open(const std::filesystem::path& file,
                                                 std::string* error, int64_t maxPages) {
    sqlite3* db = OpenOwnerOnlyDatabase(file, error, maxPages);
    if (!db) return nullptr;
    std::unique_ptr<PartnerStore> store(new PartnerStore(db));
    // Runs without the lock, since no other thread can have the store yet. On failure the
    // unique_ptr closes the connection through the destructor.
    if (!store->Exec(kSchema, error)) {
        if (error) *error = file.string() + ": " + *error;
        return nullptr;
    }
    return store;
}

PartnerStore::~PartnerStore() {
    sqlite3_close(db_);
}

bool PartnerStore::Exec(const char* sql, std::string* error) {
    return ExecSql(db_, sql, error);
}

// The caller must hold mutex_. A key without a row reads as an empty string, which callers treat
// as not set.
std::string PartnerStore::Meta(const char* key) {
    Statement select(db_, "SELECT value FROM meta WHERE key = ?1");
    return select.Bind(1, std::string(key)).TextOr({});
}

void PartnerStore::SetMeta(const char* key, const std::string& value) {
    Statement insert(db_, "INSERT OR REPLACE INTO meta (key, value) VALUES (?1, ?2)");
    insert.Bind(1, std::string(key)).Bind(2, value).Run();
}

void PartnerStore::SetCredentials(const std::string& key, const std::string& secret,
                                  const std::string& appId) {
    std::lock_guard lock(mutex_);
    // Each call draws a new salt, so the same secret gets a different hash every time. Salt and
    // hash must change together, hence the transaction: a new salt beside an old hash would refuse
    // the right secret.
    const std::string salt = RandomHex(16);
    Transaction transaction(db_);
    SetMeta("partnerKey", key);
    SetMeta("secretSalt", salt);
    SetMeta("secretHash", HashSecret(salt, secret));
    SetMeta("appId", appId);
    transaction.Commit();
}

bool PartnerStore::CheckCredentials(const std::string& key, const std::string& secret) {
    std::string storedKey, salt, storedHash;
    {
        // One lock around all three reads ensures that salt and hash come from the same
        // SetCredentials call. The hashing below then runs on the copies, without holding up other
        // threads.
        std::lock_guard lock(mutex_);
        storedKey = Meta("partnerKey");
        salt = Meta("secretSalt");
        storedHash = Meta("secretHash");
    }
    if (storedKey.empty() || storedHash.empty()) return false;
    const std::string hash = HashSecret(salt, secret);
    // CRYPTO_memcmp reads key.size() bytes from both sides, so the sizes must agree first.
    const bool keyOk = key.size() == storedKey.size() &&
                       CRYPTO_memcmp(key.data(), storedKey.data(), key.size()) == 0;
    // Computed before the two results are combined, so the secret is compared even when the key is
    // wrong.
    const bool secretOk = CRYPTO_memcmp(hash.data(), storedHash.data(), hash.size()) == 0;
    return keyOk && secretOk;
}

std::string PartnerStore::AppId() {
    std::lock_guard lock(mutex_);
    return Meta("appId");
}

std::optional<std::string> PartnerStore::AccountForDevice(const std::string& deviceId) {
    std::lock_guard lock(mutex_);
    Statement select(db_, "SELECT account_id FROM devices WHERE device_id = ?1");
    if (!select.Bind(1, deviceId).Step()) return std::nullopt;
    return select.Text(0);
}

bool PartnerStore::AccountExists(const std::string& accountId) {
    std::lock_guard lock(mutex_);
    Statement select(db_, "SELECT 1 FROM accounts WHERE id = ?1");
    select.Bind(1, accountId);
    return select.Step();
}

std::string PartnerStore::LinkDevice(const std::string& deviceId, const std::string& accountId) {
    std::lock_guard lock(mutex_);
    // A new id is the prefix plus 20 random characters, 24 in all.
    const std::string account = accountId.empty() ? "tvl-" + RandomToken(20) : accountId;
    const std::string now = Now();
    Transaction transaction(db_);
    {
        // OR IGNORE leaves an account that already exists with its first creation time.
        Statement addAccount(db_, "INSERT OR IGNORE INTO accounts (id, created) VALUES (?1, ?2)");
        addAccount.Bind(1, account).Bind(2, now).Run();
        // OR REPLACE moves a device that is already linked: after linking it to A and then to B,
        // only the row for B remains, while account A itself stays.
        Statement link(db_,
                       "INSERT OR REPLACE INTO devices (device_id, account_id, linked) "
                       "VALUES (?1, ?2, ?3)");
        link.Bind(1, deviceId).Bind(2, account).Bind(3, now).Run();
    }
    transaction.Commit();
    return account;
}

bool PartnerStore::UnlinkDevice(const std::string& deviceId) {
    std::lock_guard lock(mutex_);
    Statement remove(db_, "DELETE FROM devices WHERE device_id = ?1");
    remove.Bind(1, deviceId).Run();
    // sqlite3_changes reports on the connection's latest write, so the mutex must still be held
    // here or another thread's statement could be counted.
    return sqlite3_changes(db_) > 0;
}

platform::Json PartnerStore::ListDevices() {
    std::lock_guard lock(mutex_);
    Statement select(db_, "SELECT device_id, account_id, linked FROM devices ORDER BY linked");
    platform::Json list = platform::Json::array();
    while (select.Step()) {
        list.push_back({{"device_id", select.Text(0)},
                        {"account_id", select.Text(1)},
                        {"linked", select.Text(2)}});
    }
    return list;
}

double PartnerStore::Pool() {
    std::lock_guard lock(mutex_);
    const std::string text = Meta("pool");
    return text.empty() ? 0 : std::strtod(text.c_str(), nullptr);
}

void PartnerStore::SetPool(double tvl) {
    std::lock_guard lock(mutex_);
    // Stored as the text of a JSON number, which Pool and Pay read back with strtod.
    SetMeta("pool", platform::Json(tvl).dump());
}

// With a pool of 100, paying 30 leaves 70 and adds a ledger row with reward 30 and balance 70.
// Paying exactly the whole pool is allowed and leaves 0; 100.5 is refused as PoolTooSmall. Nothing
// recognises a repeated request, so calling twice pays twice.
PartnerStore::PayResult PartnerStore::Pay(const std::string& accountId, double amount,
                                          double* balance) {
    // NaN needs the isfinite test, because every ordered comparison with it is false and it would
    // pass the other checks.
    if (!std::isfinite(amount) || amount <= 0) return PayResult::BadAmount;
    std::lock_guard lock(mutex_);
    Transaction transaction(db_);  // rolls back on every way out but the commit
    {
        Statement known(db_, "SELECT 1 FROM accounts WHERE id = ?1");
        if (known.Bind(1, accountId).TextOr("").empty()) return PayResult::UnknownAccount;
    }
    // Goes through Meta because Pool() would lock mutex_ again.
    const std::string poolText = Meta("pool");
    const double pool = poolText.empty() ? 0 : std::strtod(poolText.c_str(), nullptr);
    if (amount > pool) return PayResult::PoolTooSmall;
    const double left = pool - amount;
    SetMeta("pool", platform::Json(left).dump());
    {
        Statement entry(
            db_, "INSERT INTO ledger (time, user_id, reward, balance) VALUES (?1, ?2, ?3, ?4)");
        entry.Bind(1, Now()).Bind(2, accountId).Bind(3, amount).Bind(4, left).Run();
    }
    transaction.Commit();
    // Set only after the commit, so a refused or failed payment leaves the caller's value alone.
    if (balance) *balance = left;
    return PayResult::Paid;
}

platform::Json PartnerStore::ListLedger() {
    std::lock_guard lock(mutex_);
    Statement select(db_, "SELECT time, user_id, reward, balance FROM ledger ORDER BY id");
    platform::Json list = platform::Json::array();
    while (select.Step()) {
        list.push_back({{"time", select.Text(0)},
                        {"user_id", select.Text(1)},
                        {"reward", select.Double(2)},
                        {"balance", select.Double(3)}});
    }
    return list;
}

void PartnerStore::AddTrack(const std::string& appId, const std::string& userId) {
    std::lock_guard lock(mutex_);
    Statement insert(db_, "INSERT INTO tracks (time, app_id, user_id) VALUES (?1, ?2, ?3)");
    insert.Bind(1, Now()).Bind(2, appId).Bind(3, userId).Run();
}

platform::Json PartnerStore::ListTracks() {
    std::lock_guard lock(mutex_);
    Statement select(db_, "SELECT time, app_id, user_id FROM tracks ORDER BY id");
    platform::Json list = platform::Json::array();
    while (select.Step()) {
        list.push_back(
            {{"time", select.Text(0)}, {"app_id", select.Text(1)}, {"user_id", select.Text(2)}});
    }
    return list;
}

void PartnerStore::Reset(double pool) {
    std::lock_guard lock(mutex_);
    Transaction transaction(db_);
    // Table names cannot be bound as parameters, so they are joined in from this fixed list. The
    // meta table is not in it, which is how the credentials and app id survive.
    for (const char* table : {"accounts", "devices", "ledger", "tracks"})
        Statement(db_, (std::string("DELETE FROM ") + table).c_str()).Run();
    SetMeta("pool", platform::Json(pool).dump());
    transaction.Commit();
}

}  // namespace devservices
