#pragma once
// The emulator's storage: one SQLite file holding the realtime database tree, the anonymous
// accounts with their sessions and the analytics events. Safe to use from the server's many
// threads.
//
// The tree is kept as its leaves (any value that is not a non-empty object), one row per
// leaf keyed by its path, so reading or replacing one node touches only its own rows.
// Every value from outside reaches SQL as a bound parameter. Every operation throws
// StoreError (devservices/sqlite_statement.h) when the database fails it, a write then
// changing nothing.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "devservices/db_path.h"
#include "platform/json.h"

struct sqlite3;

namespace devservices {

class BackendStore {
public:
    /// Opens or creates the database file; nothing (with a reason) when it cannot.
    /// `maxPages` above 0 bounds the database's size (writes past it fail as on a full disk).
    static std::unique_ptr<BackendStore> Open(const std::filesystem::path& file, std::string* error,
                                              int64_t maxPages = 0);
    ~BackendStore();
    BackendStore(const BackendStore&) = delete;
    BackendStore& operator=(const BackendStore&) = delete;

    /// The value at `path`, or null when nothing is stored there.
    platform::Json Get(const DbPath& path);
    /// Replaces the node at `path` with `value` (null removes it). False (with a reason)
    /// when a key inside `value` cannot name a node; nothing is changed then.
    bool Put(const DbPath& path, const platform::Json& value, std::string* error);

    /// Whether the server tables were seeded into this file.
    bool IsSeeded();
    void MarkSeeded();

    /// A new anonymous user and its session, known by the hash of its token only.
    void AddUser(const std::string& uid, const std::string& tokenHash);
    /// Whether a session has this token hash.
    bool IsSession(const std::string& tokenHash);
    size_t UserCount();

    void AddEvent(const std::string& client, const std::string& name, const platform::Json& params);
    /// Every stored event, oldest first: [{ "time", "client", "name", "params" }].
    platform::Json ListEvents();

private:
    explicit BackendStore(sqlite3* db) : db_(db) {}
    bool Exec(const char* sql, std::string* error = nullptr);

    std::mutex mutex_;
    sqlite3* db_;
};

}  // namespace devservices
