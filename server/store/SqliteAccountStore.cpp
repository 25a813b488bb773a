/*
 * Keeps accounts and sign-in tokens in two tables of the same SQLite file as the matches, using
 * that pool's connections instead of opening its own. open must run first: it creates or widens
 * the tables on the writer before any instance exists. Reads go through withReader and
 * single-statement writes through the write helper on the writer. insertAccount runs on the
 * connection of a write scope the caller already holds, so an account lands in the same
 * transaction as its player. Every SQLite failure becomes a Storage error that carries
 * sqlite3_errmsg.
 */
#include "server/store/SqliteAccountStore.h"

#include "kit/gamekit/MatchServiceError.h"
#include "matchservice/SqliteMatchStore.h"
#include "matchservice/SqliteStatement.h"

#include <cstdint>
#include <sqlite3.h>

namespace velmora::matchd {

namespace {

// name collates NOCASE, so names that differ only in ASCII letter case clash on the primary key.
// player_id is UNIQUE, so a player has at most one account. The expiry index serves the range
// delete in deleteExpiredTokens. IF NOT EXISTS leaves tables made on an earlier start as they are.
const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS accounts (name TEXT PRIMARY KEY COLLATE NOCASE, password_hash TEXT NOT NULL,
                                     player_id TEXT NOT NULL UNIQUE, name_key TEXT, lookalike_key TEXT);
CREATE TABLE IF NOT EXISTS tokens (digest TEXT PRIMARY KEY, player_id TEXT NOT NULL, expires_at REAL NOT NULL);
CREATE INDEX IF NOT EXISTS tokens_by_expiry ON tokens (expires_at);
)";

using Code = kit::MatchServiceErrorCode;

// Uses the same NameTaken code as an exact clash, so callers can tell the two cases apart only by
// the message.
kit::Error lookalikeTaken() {
    return kit::matchServiceError(Code::NameTaken, "The account name looks like one that is taken");
}

} // namespace

kit::Expected<std::unique_ptr<SqliteAccountStore>> SqliteAccountStore::open(Pool& matches) {
    auto made = matches.withWriter([](matchservice::SqliteMatchStore& store) -> kit::Expected<void> {
        sqlite3* db = store.connection();
        if (sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK)
            return failure(db, "Preparing the account tables");
        // Files from before name keys get the column; their accounts are found by name until then.
        sqlite3_exec(db, "ALTER TABLE accounts ADD COLUMN name_key TEXT", nullptr, nullptr, nullptr);
        // The ALTER above fails whenever the column already exists, for instance on a file kSchema
        // just created, so its result is ignored and only this index decides success. Older rows
        // with a NULL name_key do not clash with each other, because SQLite lets NULLs repeat in a
        // unique index.
        if (sqlite3_exec(db, "CREATE UNIQUE INDEX IF NOT EXISTS accounts_by_key ON accounts (name_key)",
                         nullptr, nullptr, nullptr) != SQLITE_OK)
            return failure(db, "Preparing the account tables");
        // Files from before look-alike keys get the column, filled when the server starts. Not unique:
        // look-alikes made before stay, and only new names are refused.
        sqlite3_exec(db, "ALTER TABLE accounts ADD COLUMN lookalike_key TEXT", nullptr, nullptr, nullptr);
        if (sqlite3_exec(db, "CREATE INDEX IF NOT EXISTS accounts_by_lookalike ON accounts (lookalike_key)",
                         nullptr, nullptr, nullptr) != SQLITE_OK)
            return failure(db, "Preparing the account tables");
        return {};
    });
    // A failed schema step returns its error, and no store object is made.
    if (!made) return made.error();
    return std::unique_ptr<SqliteAccountStore>(new SqliteAccountStore(matches));
}

SqliteAccountStore::SqliteAccountStore(Pool& matches)
    : matches_(matches) {}

// Reads the connection's latest error text, so it must be called before another statement on db
// replaces it.
kit::Error SqliteAccountStore::failure(sqlite3* db, const char* what) {
    return kit::matchServiceError(Code::Storage, std::string(what) + ": " + sqlite3_errmsg(db));
}

// The fold expression binds the parameters left to right onto the ? placeholders, so their count
// and order must match `sql`. Each call takes the writer for just this one statement.
template <class... Parameters>
kit::Expected<void> SqliteAccountStore::write(const char* what, const char* sql,
                                              const Parameters&... parameters) {
    return matches_.withWriter([&](matchservice::SqliteMatchStore& store) -> kit::Expected<void> {
        matchservice::SqliteStatement statement(store.statements(), sql);
        (statement.bind(parameters), ...);
        if (!statement.run()) return failure(store.connection(), what);
        return {};
    });
}

kit::Expected<void> SqliteAccountStore::insertAccount(matchservice::WriteScope& scope,
                                                      const Account& account) {
    auto* store = matches_.connectionOf(scope);
    // With no writer connection behind `scope`, nothing is read or written.
    if (!store) return kit::matchServiceError(Code::Storage, "An account is added only with its player");
    sqlite3* db = store->connection();
    // The transaction holds the file's one writer: nobody adds a look-alike between this and the insert.
    matchservice::SqliteStatement lookalike(store->statements(),
                                            "SELECT 1 FROM accounts WHERE lookalike_key = ? LIMIT 1");
    lookalike.bind(account.lookalikeKey);
    // SQLITE_ROW means some account already has this look-alike key, and SQLITE_DONE means none
    // does. Any other code is a read failure and stops the insert.
    const int found = lookalike.step();
    if (found == SQLITE_ROW) return lookalikeTaken();
    if (found != SQLITE_DONE) return failure(db, "Adding an account");
    matchservice::SqliteStatement insert(
        store->statements(),
        "INSERT INTO accounts (name, password_hash, player_id, name_key, lookalike_key) VALUES (?, ?, ?, ?, ?)");
    insert.bind(account.name).bind(account.passwordHash).bind(account.playerID).bind(account.nameKey)
        .bind(account.lookalikeKey);
    const int result = insert.step();
    // SQLITE_CONSTRAINT comes from the NOCASE primary key on name, the unique player_id and the
    // unique name_key index alike, so any of the three reports NameTaken.
    if (result == SQLITE_CONSTRAINT)
        return kit::matchServiceError(Code::NameTaken, "The account name is taken");
    if (result != SQLITE_DONE) return failure(db, "Adding an account");
    return {};
}

kit::Expected<std::optional<Account>> SqliteAccountStore::account(const std::string& nameKey) {
    return matches_.withReader(
        [&](matchservice::SqliteMatchStore& store) -> kit::Expected<std::optional<Account>> {
            // ?1 is bound once and used twice. Rows written before name_key existed have it NULL
            // and are matched on name, which compares without case. For example, key "alice" finds
            // an old row named "Alice".
            matchservice::SqliteStatement select(store.statements(),
                                                 "SELECT name, password_hash, player_id, lookalike_key FROM accounts "
                                                 "WHERE name_key = ?1 OR (name_key IS NULL AND name = ?1)");
            select.bind(nameKey);
            const int result = select.step();
            if (result == SQLITE_DONE) return std::optional<Account>();
            if (result != SQLITE_ROW) return failure(store.connection(), "Reading an account");
            // The nameKey in the result is the key that was asked for, not a column read back. For
            // an old row, the stored name_key is still NULL.
            return std::optional<Account>(
                Account{select.text(0), nameKey, select.text(1), select.text(2), select.text(3)});
        });
}

// Returns at most `limit` accounts, and a limit of 0 returns none. After setLookalikeKeys fills a
// batch, those rows stop matching, so repeated calls work through the older accounts.
kit::Expected<std::vector<UnkeyedAccount>> SqliteAccountStore::accountsWithoutLookalikeKey(std::size_t limit) {
    return matches_.withReader(
        [&](matchservice::SqliteMatchStore& store) -> kit::Expected<std::vector<UnkeyedAccount>> {
            matchservice::SqliteStatement select(
                store.statements(), "SELECT player_id, name FROM accounts WHERE lookalike_key IS NULL LIMIT ?");
            // Cast to a signed 64-bit value: SIZE_MAX becomes -1, which SQLite treats as no limit.
            select.bind(static_cast<std::int64_t>(limit));
            std::vector<UnkeyedAccount> accounts;
            int result = SQLITE_ROW;
            while ((result = select.step()) == SQLITE_ROW)
                accounts.push_back({select.text(0), select.text(1)});
            // The loop ends on the first non-row step. Anything other than DONE drops the rows
            // already read and reports the failure.
            if (result != SQLITE_DONE) return failure(store.connection(), "Reading accounts");
            return accounts;
        });
}

// All updates share one transaction on the writer, and the first failed update returns its error
// from inside it. A player ID with no account changes no row and is not an error.
kit::Expected<void> SqliteAccountStore::setLookalikeKeys(
    const std::vector<std::pair<std::string, std::string>>& keyOfPlayer) {
    return matches_.withWriter([&](matchservice::SqliteMatchStore& store) {
        return store.transaction([&]() -> kit::Expected<void> {
            for (const auto& [playerID, key] : keyOfPlayer) {
                matchservice::SqliteStatement update(store.statements(),
                                                     "UPDATE accounts SET lookalike_key = ? WHERE player_id = ?");
                update.bind(key).bind(playerID);
                if (!update.run()) return failure(store.connection(), "Keeping a name's look-alike key");
            }
            return {};
        });
    });
}

// digest is the primary key, so a second token with the same digest fails as a Storage error from
// write.
kit::Expected<void> SqliteAccountStore::insertToken(const std::string& digest, const std::string& playerID,
                                                    double expiresAt) {
    return write("Adding a token", "INSERT INTO tokens (digest, player_id, expires_at) VALUES (?, ?, ?)",
                 digest, playerID, expiresAt);
}

// A token counts only while expires_at > now. It is already gone at equality, which matches the <=
// in deleteExpiredTokens. For example, with expires_at 100.0 and now 100.0, the token is not found
// and would be deleted.
kit::Expected<std::optional<TokenHolder>> SqliteAccountStore::holderOfToken(const std::string& digest,
                                                                            double now) {
    return matches_.withReader(
        [&](matchservice::SqliteMatchStore& store) -> kit::Expected<std::optional<TokenHolder>> {
            matchservice::SqliteStatement select(
                store.statements(), "SELECT player_id, expires_at FROM tokens WHERE digest = ? AND expires_at > ?");
            select.bind(digest).bind(now);
            const int result = select.step();
            if (result == SQLITE_DONE) return std::optional<TokenHolder>();
            if (result != SQLITE_ROW) return failure(store.connection(), "Reading a token");
            return std::optional<TokenHolder>(TokenHolder{select.text(0), select.real(1)});
        });
}

// Deleting a digest that is not stored changes no row and still succeeds.
kit::Expected<void> SqliteAccountStore::deleteToken(const std::string& digest) {
    return write("Removing a token", "DELETE FROM tokens WHERE digest = ?", digest);
}

kit::Expected<void> SqliteAccountStore::deleteExpiredTokens(double now) {
    return write("Removing expired tokens", "DELETE FROM tokens WHERE expires_at <= ?", now);
}

} // namespace velmora::matchd
