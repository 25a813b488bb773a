/*
 * Keeps accounts and sign-in tokens in two tables of an SQLite file. open makes or upgrades the
 * schema on a connection of its own. Each query method prepares a Statement, binds its values,
 * steps it once and turns the SQLite result code into an Expected. Reads and token writes use that
 * own connection under mutex_, while insertAccount writes on the match store's connection so the
 * row joins that store's transaction. A token is found by its digest and counts only while its
 * expires_at is later than the time passed in.
 */
#include "server/SqliteAccountStore.h"

#include "kit/gamekit/MatchServiceError.h"
#include "kit/gamekit/SqliteMatchStore.h"

#include <sqlite3.h>

namespace velmora::matchd {

namespace {

// How long a statement waits for another connection's lock on the file before failing with
// SQLITE_BUSY.
constexpr int kBusyTimeoutMilliseconds = 10000;

// IF NOT EXISTS lets this run on every start against an existing file; COLLATE NOCASE makes names
// that differ only in ASCII letter case collide on the primary key, and the expiry index serves
// the sweep's range delete.
const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS accounts (name TEXT PRIMARY KEY COLLATE NOCASE, password_hash TEXT NOT NULL,
                                     player_id TEXT NOT NULL UNIQUE, name_key TEXT);
CREATE TABLE IF NOT EXISTS tokens (digest TEXT PRIMARY KEY, player_id TEXT NOT NULL, expires_at REAL NOT NULL);
CREATE INDEX IF NOT EXISTS tokens_by_expiry ON tokens (expires_at);
)";

using Code = kit::MatchServiceErrorCode;

} // namespace

// One statement, its text and real parameters bound in the order given.
class SqliteAccountStore::Statement {
public:
    // Placeholders are bound 1, 2, ... in argument order, and a repeated ?1 reuses the first
    // value; a failed prepare leaves ok_ false, so every later bind is skipped and step reports
    // SQLITE_ERROR.
    template <class... Parameters> Statement(sqlite3* db, const char* sql, const Parameters&... parameters) {
        ok_ = sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr) == SQLITE_OK;
        (bindOne(parameters), ...);
    }
    // Finalizing a null statement after a failed prepare is a no-op; copying is deleted so a
    // statement is never finalized twice.
    ~Statement() { sqlite3_finalize(statement_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // SQLITE_ROW means a row is ready and SQLITE_DONE means no more; callers step once, so only
    // the first row is ever read.
    int step() { return ok_ ? sqlite3_step(statement_) : SQLITE_ERROR; }
    // A NULL column gives an empty string, and the length comes from sqlite3_column_bytes, so text
    // with embedded zero bytes is kept whole.
    std::string text(int column) const {
        auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
        return bytes ? std::string(bytes, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)))
                     : std::string();
    }

private:
    // SQLITE_TRANSIENT makes SQLite copy the text, so the bound string may be a temporary.
    void bindOne(const std::string& text) {
        if (ok_)
            ok_ = sqlite3_bind_text(statement_, ++index_, text.data(), static_cast<int>(text.size()),
                                    SQLITE_TRANSIENT) == SQLITE_OK;
    }
    void bindOne(double value) {
        if (ok_) ok_ = sqlite3_bind_double(statement_, ++index_, value) == SQLITE_OK;
    }

    sqlite3_stmt* statement_ = nullptr;
    // Count of placeholders bound so far; the pre-increment makes the first bind use index 1.
    int index_ = 0;
    // Starts false and turns true only once prepare succeeds.
    bool ok_ = false;
};

// FULLMUTEX serializes calls on this connection across threads. On failure, db is null only when
// memory ran out, hence that message.
kit::Expected<std::unique_ptr<SqliteAccountStore>> SqliteAccountStore::open(const std::filesystem::path& path,
                                                                            kit::SqliteMatchStore& matches) {
    sqlite3* db = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
    if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        std::string message = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        return kit::matchServiceError(Code::Storage, "Cannot open the account database: " + message);
    }
    sqlite3_busy_timeout(db, kBusyTimeoutMilliseconds);
    // The store owns db from here, so each early return below closes it through the destructor.
    std::unique_ptr<SqliteAccountStore> store(new SqliteAccountStore(db, matches.connection()));
    // WAL lets readers go on while a writer commits; synchronous FULL syncs every commit to disk.
    if (sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", nullptr, nullptr, nullptr) !=
            SQLITE_OK ||
        sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK)
        return failure(db, "Preparing the account tables");
    // Files from before name keys get the column; their accounts are found by name until then.
    sqlite3_exec(db, "ALTER TABLE accounts ADD COLUMN name_key TEXT", nullptr, nullptr, nullptr);
    // The unique index is built only after the column exists; rows still without a key do not
    // collide, because SQLite treats NULLs as distinct in a unique index.
    if (sqlite3_exec(db, "CREATE UNIQUE INDEX IF NOT EXISTS accounts_by_key ON accounts (name_key)", nullptr,
                     nullptr, nullptr) != SQLITE_OK)
        return failure(db, "Preparing the account tables");
    return store;
}

SqliteAccountStore::SqliteAccountStore(sqlite3* db, sqlite3* matches)
    : db_(db)
    , matches_(matches) {}

SqliteAccountStore::~SqliteAccountStore() {
    sqlite3_close(db_);
}

// Reads the connection's latest error, so it must be called before any other call on that
// connection.
kit::Error SqliteAccountStore::failure(sqlite3* db, const char* what) {
    return kit::matchServiceError(Code::Storage, std::string(what) + ": " + sqlite3_errmsg(db));
}

// No lock here: it runs on the match store's connection inside that store's transaction. A clash
// on the name, the player id or the key all come back as SQLITE_CONSTRAINT and are reported as
// NameTaken.
kit::Expected<void> SqliteAccountStore::insertAccount(const Account& account) {
    Statement insert(matches_,
                     "INSERT INTO accounts (name, password_hash, player_id, name_key) VALUES (?, ?, ?, ?)",
                     account.name, account.passwordHash, account.playerID, account.nameKey);
    const int result = insert.step();
    if (result == SQLITE_CONSTRAINT)
        return kit::matchServiceError(Code::NameTaken, "The account name is taken");
    if (result != SQLITE_DONE) return failure(matches_, "Adding an account");
    return {};
}

// Rows not yet given a key are matched on the name under NOCASE. The returned Account carries the
// key that was asked for, not a stored one.
kit::Expected<std::optional<Account>> SqliteAccountStore::account(const std::string& nameKey) {
    std::lock_guard lock(mutex_);
    Statement select(db_,
                     "SELECT name, password_hash, player_id FROM accounts "
                     "WHERE name_key = ?1 OR (name_key IS NULL AND name = ?1)",
                     nameKey);
    const int result = select.step();
    if (result == SQLITE_DONE) return std::optional<Account>();
    if (result != SQLITE_ROW) return failure(db_, "Reading an account");
    return std::optional<Account>(Account{select.text(0), nameKey, select.text(1), select.text(2)});
}

kit::Expected<void> SqliteAccountStore::insertToken(const std::string& digest, const std::string& playerID,
                                                    double expiresAt) {
    std::lock_guard lock(mutex_);
    Statement insert(db_, "INSERT INTO tokens (digest, player_id, expires_at) VALUES (?, ?, ?)", digest,
                     playerID, expiresAt);
    if (insert.step() != SQLITE_DONE) return failure(db_, "Adding a token");
    return {};
}

// Strictly later: a token expiring exactly at now is already refused, the same boundary at which
// deleteExpiredTokens removes it.
kit::Expected<std::optional<std::string>> SqliteAccountStore::playerForToken(const std::string& digest,
                                                                             double now) {
    std::lock_guard lock(mutex_);
    Statement select(db_, "SELECT player_id FROM tokens WHERE digest = ? AND expires_at > ?", digest, now);
    const int result = select.step();
    if (result == SQLITE_DONE) return std::optional<std::string>();
    if (result != SQLITE_ROW) return failure(db_, "Reading a token");
    return std::optional<std::string>(select.text(0));
}

// Deleting an unknown digest still ends in SQLITE_DONE, so it succeeds.
kit::Expected<void> SqliteAccountStore::deleteToken(const std::string& digest) {
    std::lock_guard lock(mutex_);
    Statement remove(db_, "DELETE FROM tokens WHERE digest = ?", digest);
    if (remove.step() != SQLITE_DONE) return failure(db_, "Removing a token");
    return {};
}

kit::Expected<void> SqliteAccountStore::deleteExpiredTokens(double now) {
    std::lock_guard lock(mutex_);
    Statement remove(db_, "DELETE FROM tokens WHERE expires_at <= ?", now);
    if (remove.step() != SQLITE_DONE) return failure(db_, "Removing expired tokens");
    return {};
}

} // namespace velmora::matchd
