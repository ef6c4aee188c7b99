#pragma once
// One prepared SQLite statement, finalised when it goes out of scope, and a write
// transaction that rolls back unless committed. Every value from outside reaches SQL
// through Bind, never through the statement's text.
//
// Every result is checked: a statement that cannot be prepared, bound or stepped, and a
// COMMIT that fails (a full disk, a database that refuses writes), throws StoreError, so no
// caller can take a write that did not land for one that did. The servers answer a
// StoreError with 503.
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace devservices {

class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Throws StoreError with SQLite's message unless `rc` is one of the two that mean success.
inline void CheckSql(sqlite3* db, int rc, int okA = SQLITE_OK, int okB = SQLITE_OK) {
    if (rc != okA && rc != okB) throw StoreError(std::string("storage: ") + sqlite3_errmsg(db));
}

class Statement {
public:
    Statement(sqlite3* db, const char* sql) : db_(db) {
        CheckSql(db_, sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr));
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Bind(int index, const std::string& text) {
        CheckSql(db_, sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()),
                                        SQLITE_TRANSIENT));
        return *this;
    }
    Statement& Bind(int index, double value) {
        CheckSql(db_, sqlite3_bind_double(stmt_, index, value));
        return *this;
    }
    /// The next row: true while there is one. A read left before its last row stays open
    /// until Reset or the end of its scope, so keep statements scoped tightly.
    bool Step() {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        sqlite3_reset(stmt_);
        CheckSql(db_, rc, SQLITE_DONE);
        return false;
    }
    /// Runs a statement without results to its end, ready to be bound and run again.
    void Run() {
        const int rc = sqlite3_step(stmt_);
        sqlite3_reset(stmt_);
        CheckSql(db_, rc, SQLITE_DONE, SQLITE_ROW);
    }
    /// The first row's first column as text, or `fallback` when there is no row; the read
    /// is closed before this returns.
    std::string TextOr(const std::string& fallback) {
        std::string value = Step() ? Text(0) : fallback;
        sqlite3_reset(stmt_);
        return value;
    }
    std::string Text(int column) const {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt_, column)))
                    : std::string();
    }
    long long Int(int column) const { return sqlite3_column_int64(stmt_, column); }
    double Double(int column) const { return sqlite3_column_double(stmt_, column); }

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

/// Runs SQL without results; false with SQLite's message in `error`.
inline bool ExecSql(sqlite3* db, const char* sql, std::string* error) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    if (error) *error = message ? message : "SQLite error";
    sqlite3_free(message);
    return false;
}

/// A write transaction: BEGIN IMMEDIATE now, ROLLBACK at the end of the scope unless
/// Commit succeeded. Statements of the transaction live in narrower scopes, so none is still
/// open when it commits (an open read would keep the write-ahead log from being reset).
class Transaction {
public:
    explicit Transaction(sqlite3* db) : db_(db) {
        CheckSql(db_, sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr));
    }
    ~Transaction() {
        if (open_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void Commit() {
        CheckSql(db_, sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr));
        open_ = false;
    }

private:
    sqlite3* db_;
    bool open_ = true;
};

/// Opens (or creates) a stand-in's database owner-only: SQLite gives its journal the
/// database file's mode, and the stand-ins hold players' records. nullptr with `error` set
/// when it cannot be opened. `maxPages` above 0 bounds the database's size: writes past it
/// fail as they would on a full disk.
inline sqlite3* OpenOwnerOnlyDatabase(const std::filesystem::path& file, std::string* error,
                                      int64_t maxPages = 0) {
    if (file != ":memory:") {
        if (const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600); fd >= 0) {
            ::fchmod(fd, 0600);
            ::close(fd);
        }
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        if (error) *error = file.string() + ": " + (db ? sqlite3_errmsg(db) : "cannot be opened");
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, 2000);
    // The log is checkpointed every 1000 pages; once reset it is cut back to 4 MB.
    std::string setup = "PRAGMA journal_mode = WAL; PRAGMA journal_size_limit = 4194304;";
    if (maxPages > 0) setup += " PRAGMA max_page_count = " + std::to_string(maxPages) + ";";
    std::string why;
    if (!ExecSql(db, setup.c_str(), &why)) {
        if (error) *error = file.string() + ": " + why;
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

}  // namespace devservices
