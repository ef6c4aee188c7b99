/*
 * Stores a JSON tree as one SQLite row per leaf, next to tables for accounts, sessions and
 * analytics events. Put flattens a value into path and text rows, and Get builds the value back
 * from those rows; both pick them with SubtreeWhere, so they agree on what lies under a path. Open
 * runs the schema before anyone else holds the store. After that each public operation takes the
 * one mutex for its whole length, because all of them share a single connection.
 */
#include "devservices/backend_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>
#include <vector>

#include "devservices/sqlite_statement.h"
#include "platform/date_time.h"

namespace devservices {
namespace {

// Run at each Open, so every statement has to be harmless on a file that already holds data.
constexpr const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS nodes (path TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS users (uid TEXT PRIMARY KEY, created TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS sessions (token_hash TEXT PRIMARY KEY, uid TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS events (id INTEGER PRIMARY KEY AUTOINCREMENT, time TEXT NOT NULL,
                                   client TEXT NOT NULL, name TEXT NOT NULL, params TEXT NOT NULL);
)";

// The leaves of `value` under `prefix`, in document order.
bool Flatten(const platform::Json& value, const std::string& prefix,
             std::vector<std::pair<std::string, std::string>>& leaves, std::string* error) {
    // Null yields no row, so putting null only deletes, and a null member inside an object
    // disappears.
    if (value.is_null()) return true;
    // An empty object is a leaf of its own, or it would leave no trace. Arrays are kept whole as
    // text: {"a":{"b":1},"c":[2]} under "x" gives "x/a/b" = 1 and "x/c" = [2].
    if (!value.is_object() || value.empty()) {
        leaves.emplace_back(prefix, value.dump());
        return true;
    }
    for (const auto& [key, child] : value.items()) {
        // Checked before the key is joined into a path, since a stored path is plain text and its
        // keys can't be told apart afterwards.
        if (std::string why = CheckDbKey(key); !why.empty()) {
            if (error) *error = why + ": \"" + key + "\"";
            return false;
        }
        if (!Flatten(child, prefix.empty() ? key : prefix + "/" + key, leaves, error)) return false;
    }
    return true;
}

// Rows of the node at `prefix` and of everything under it: the node itself, then the range
// of paths starting with "prefix/" (the byte after '/' is '0'), so the primary key's index
// answers. The root's subtree is every row.
std::string SubtreeWhere(const std::string& prefix) {
    // For "a/b" this takes "a/b" and "a/b/c" but not "a/bc". The root's form has no ?1, so callers
    // bind the prefix only when it isn't empty.
    return prefix.empty() ? "1" : "(path = ?1 OR (path >= ?1 || '/' AND path < ?1 || '0'))";
}

}  // namespace

std::unique_ptr<BackendStore> BackendStore::Open(const std::filesystem::path& file,
                                                 std::string* error, int64_t maxPages) {
    sqlite3* db = OpenOwnerOnlyDatabase(file, error, maxPages);
    if (!db) return nullptr;
    // From here the store owns the handle, so a failing schema closes it on return.
    std::unique_ptr<BackendStore> store(new BackendStore(db));
    if (!store->Exec(kSchema, error)) {
        if (error) *error = file.string() + ": " + *error;
        return nullptr;
    }
    return store;
}

BackendStore::~BackendStore() {
    // Statements live inside single method calls, so none is still open here; sqlite3_close would
    // refuse to close otherwise.
    sqlite3_close(db_);
}

bool BackendStore::Exec(const char* sql, std::string* error) {
    return ExecSql(db_, sql, error);
}

platform::Json BackendStore::Get(const DbPath& path) {
    std::lock_guard lock(mutex_);
    const std::string prefix = JoinDbPath(path);
    // Put inserts leaves in document order, and rowid order brings them back that way.
    Statement select(
        db_, ("SELECT path, value FROM nodes WHERE " + SubtreeWhere(prefix) + " ORDER BY rowid")
                 .c_str());
    if (!prefix.empty()) select.Bind(1, prefix);
    platform::Json result;
    while (select.Step()) {
        // What is left is the path relative to the node: reading "a/b", the row "a/b/c/d" gives
        // "c/d" and the row "a/b" itself gives "".
        std::string rest = select.Text(0).substr(prefix.size());
        if (!rest.empty() && rest.front() == '/') rest.erase(0, 1);
        platform::Json leaf = platform::Json::parse(select.Text(1), nullptr, false);
        if (rest.empty()) {
            result = std::move(leaf);
            continue;
        }
        // Walks down key by key, with operator[] creating the objects on the way. This relies on
        // Put never leaving a leaf above another leaf, as a number or text can't be indexed by
        // key.
        platform::Json* node = &result;
        size_t start = 0;
        for (size_t slash; (slash = rest.find('/', start)) != std::string::npos;
             start = slash + 1) {
            node = &(*node)[rest.substr(start, slash - start)];
        }
        (*node)[rest.substr(start)] = std::move(leaf);
    }
    return result;
}

bool BackendStore::Put(const DbPath& path, const platform::Json& value, std::string* error) {
    const std::string prefix = JoinDbPath(path);
    std::vector<std::pair<std::string, std::string>> leaves;
    // Flattened before the lock and the transaction, so a bad key returns with the database
    // untouched.
    if (!Flatten(value, prefix, leaves, error)) return false;

    std::lock_guard lock(mutex_);
    Transaction transaction(db_);
    {
        // The inner block ends the statements' lifetime before Commit.
        Statement removeTree(db_, ("DELETE FROM nodes WHERE " + SubtreeWhere(prefix)).c_str());
        if (!prefix.empty()) removeTree.Bind(1, prefix);
        removeTree.Run();
        // A leaf at an ancestor would hide the new node.
        Statement removeLeaf(db_, "DELETE FROM nodes WHERE path = ?1");
        DbPath ancestor;
        // A plain value put at the root is stored under the empty path, so that row is an ancestor
        // too. For "a/b/c" the rows "", "a" and "a/b" go; the node itself went with its subtree.
        removeLeaf.Bind(1, std::string()).Run();
        for (size_t i = 0; i + 1 < path.size(); ++i) {
            ancestor.push_back(path[i]);
            removeLeaf.Bind(1, JoinDbPath(ancestor)).Run();
        }
        Statement insert(db_, "INSERT INTO nodes (path, value) VALUES (?1, ?2)");
        for (const auto& [leafPath, text] : leaves) insert.Bind(1, leafPath).Bind(2, text).Run();
    }
    transaction.Commit();
    return true;
}

bool BackendStore::IsSeeded() {
    std::lock_guard lock(mutex_);
    Statement select(db_, "SELECT value FROM meta WHERE key = 'seeded'");
    return !select.TextOr("").empty();
}

void BackendStore::MarkSeeded() {
    std::lock_guard lock(mutex_);
    // Replaces an earlier mark, so seeding again just renews the time. IsSeeded only looks for
    // some text here.
    Statement insert(db_, "INSERT OR REPLACE INTO meta (key, value) VALUES ('seeded', ?1)");
    insert.Bind(1, platform::DateTime::NowUtc().ToText()).Run();
}

void BackendStore::AddUser(const std::string& uid, const std::string& tokenHash) {
    std::lock_guard lock(mutex_);
    // User and session are committed together. A known uid keeps its first creation time and gains
    // another session.
    Transaction transaction(db_);
    {
        Statement insert(db_, "INSERT OR IGNORE INTO users (uid, created) VALUES (?1, ?2)");
        insert.Bind(1, uid).Bind(2, platform::DateTime::NowUtc().ToText()).Run();
        Statement session(db_, "INSERT INTO sessions (token_hash, uid) VALUES (?1, ?2)");
        session.Bind(1, tokenHash).Bind(2, uid).Run();
    }
    transaction.Commit();
}

bool BackendStore::IsSession(const std::string& tokenHash) {
    std::lock_guard lock(mutex_);
    Statement select(db_, "SELECT uid FROM sessions WHERE token_hash = ?1");
    return !select.Bind(1, tokenHash).TextOr("").empty();
}

size_t BackendStore::UserCount() {
    std::lock_guard lock(mutex_);
    Statement count(db_, "SELECT COUNT(*) FROM users");
    return static_cast<size_t>(std::stoll(count.TextOr("0")));
}

void BackendStore::AddEvent(const std::string& client, const std::string& name,
                            const platform::Json& params) {
    std::lock_guard lock(mutex_);
    Statement insert(db_,
                     "INSERT INTO events (time, client, name, params) VALUES (?1, ?2, ?3, ?4)");
    insert.Bind(1, platform::DateTime::NowUtc().ToText())
        .Bind(2, client)
        .Bind(3, name)
        .Bind(4, params.dump())
        .Run();
}

platform::Json BackendStore::ListEvents() {
    std::lock_guard lock(mutex_);
    Statement select(db_, "SELECT time, client, name, params FROM events ORDER BY id");
    // Starts as an array so that no events reads as [] and not null.
    platform::Json events = platform::Json::array();
    while (select.Step()) {
        events.push_back({{"time", select.Text(0)},
                          {"client", select.Text(1)},
                          {"name", select.Text(2)},
                          {"params", platform::Json::parse(select.Text(3), nullptr, false)}});
    }
    return events;
}

}  // namespace devservices
