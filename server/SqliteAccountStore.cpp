#include "server/SqliteAccountStore.h"

#include "kit/gamekit/MatchServiceError.h"
#include "kit/gamekit/SqliteMatchStore.h"

#include <sqlite3.h>

namespace velmora::matchd {

namespace {

const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS accounts (name TEXT PRIMARY KEY COLLATE NOCASE, password_hash TEXT NOT NULL,
                                     player_id TEXT NOT NULL UNIQUE);
CREATE TABLE IF NOT EXISTS tokens (digest TEXT PRIMARY KEY, player_id TEXT NOT NULL, expires_at REAL NOT NULL);
CREATE INDEX IF NOT EXISTS tokens_by_expiry ON tokens (expires_at);
)";

using Code = kit::MatchServiceErrorCode;

} // namespace

// One statement, its text and real parameters bound in the order given.
class SqliteAccountStore::Statement {
public:
    template <class... Parameters> Statement(sqlite3* db, const char* sql, const Parameters&... parameters) {
        ok_ = sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr) == SQLITE_OK;
        (bindOne(parameters), ...);
    }
    ~Statement() { sqlite3_finalize(statement_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    int step() { return ok_ ? sqlite3_step(statement_) : SQLITE_ERROR; }
    std::string text(int column) const {
        auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
        return bytes ? std::string(bytes, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)))
                     : std::string();
    }

private:
    void bindOne(const std::string& text) {
        if (ok_)
            ok_ = sqlite3_bind_text(statement_, ++index_, text.data(), static_cast<int>(text.size()),
                                    SQLITE_TRANSIENT) == SQLITE_OK;
    }
    void bindOne(double value) {
        if (ok_) ok_ = sqlite3_bind_double(statement_, ++index_, value) == SQLITE_OK;
    }

    sqlite3_stmt* statement_ = nullptr;
    int index_ = 0;
    bool ok_ = false;
};

kit::Expected<std::unique_ptr<SqliteAccountStore>> SqliteAccountStore::open(kit::SqliteMatchStore& matches) {
    std::unique_ptr<SqliteAccountStore> store(new SqliteAccountStore(matches.connection()));
    if (sqlite3_exec(store->db_, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK)
        return store->failure("Preparing the account tables");
    return store;
}

SqliteAccountStore::SqliteAccountStore(sqlite3* db)
    : db_(db) {}

kit::Error SqliteAccountStore::failure(const char* what) const {
    return kit::matchServiceError(Code::Storage, std::string(what) + ": " + sqlite3_errmsg(db_));
}

kit::Expected<void> SqliteAccountStore::insertAccount(const Account& account) {
    Statement insert(db_, "INSERT INTO accounts (name, password_hash, player_id) VALUES (?, ?, ?)",
                     account.name, account.passwordHash, account.playerID);
    const int result = insert.step();
    if (result == SQLITE_CONSTRAINT)
        return kit::matchServiceError(Code::NameTaken, "The account name is taken");
    if (result != SQLITE_DONE) return failure("Adding an account");
    return {};
}

kit::Expected<std::optional<Account>> SqliteAccountStore::account(const std::string& name) {
    Statement select(db_, "SELECT name, password_hash, player_id FROM accounts WHERE name = ?", name);
    const int result = select.step();
    if (result == SQLITE_DONE) return std::optional<Account>();
    if (result != SQLITE_ROW) return failure("Reading an account");
    return std::optional<Account>(Account{select.text(0), select.text(1), select.text(2)});
}

kit::Expected<void> SqliteAccountStore::insertToken(const std::string& digest, const std::string& playerID,
                                                    double expiresAt) {
    Statement insert(db_, "INSERT INTO tokens (digest, player_id, expires_at) VALUES (?, ?, ?)", digest,
                     playerID, expiresAt);
    if (insert.step() != SQLITE_DONE) return failure("Adding a token");
    return {};
}

kit::Expected<std::optional<std::string>> SqliteAccountStore::playerForToken(const std::string& digest,
                                                                             double now) {
    Statement select(db_, "SELECT player_id FROM tokens WHERE digest = ? AND expires_at > ?", digest, now);
    const int result = select.step();
    if (result == SQLITE_DONE) return std::optional<std::string>();
    if (result != SQLITE_ROW) return failure("Reading a token");
    return std::optional<std::string>(select.text(0));
}

kit::Expected<void> SqliteAccountStore::deleteToken(const std::string& digest) {
    Statement remove(db_, "DELETE FROM tokens WHERE digest = ?", digest);
    if (remove.step() != SQLITE_DONE) return failure("Removing a token");
    return {};
}

kit::Expected<void> SqliteAccountStore::deleteExpiredTokens(double now) {
    Statement remove(db_, "DELETE FROM tokens WHERE expires_at <= ?", now);
    if (remove.step() != SQLITE_DONE) return failure("Removing expired tokens");
    return {};
}

} // namespace velmora::matchd
