/*
 * Keeps accounts and tokens on the PostgreSQL connections of the match pool. `open` creates the
 * tables in one transaction before any store exists. Reads go through `withReader`, and token and
 * key writes each take a writer of their own. `insertAccount` runs on the connection of the
 * caller's write transaction, so the account stands or falls with its player. Accounts stored
 * without a look-alike key are found by `accountsWithoutLookalikeKey` and keyed by
 * `setLookalikeKeys`.
 */
#include "server/store/PostgresAccountStore.h"

#include "kit/gamekit/MatchServiceError.h"
#include "server/store/postgres/PostgresConnection.h"
#include "server/store/postgres/PostgresMatchStore.h"

#include <cstdint>
#include <cstdio>

namespace velmora::matchd {

namespace {

using ::matchd::PostgresParameter;
using Code = kit::MatchServiceErrorCode;

// Servers starting together make the tables one at a time (inside a transaction).
constexpr const char* kPostgresAccountSchema = R"(
SELECT pg_advisory_xact_lock(7305143);
CREATE TABLE IF NOT EXISTS accounts (name_key TEXT PRIMARY KEY, name TEXT NOT NULL, password_hash TEXT NOT NULL,
                                     player_id TEXT NOT NULL UNIQUE);
CREATE TABLE IF NOT EXISTS tokens (digest TEXT PRIMARY KEY, player_id TEXT NOT NULL,
                                   expires_at DOUBLE PRECISION NOT NULL);
CREATE INDEX IF NOT EXISTS tokens_by_expiry ON tokens (expires_at);
ALTER TABLE accounts ADD COLUMN IF NOT EXISTS lookalike_key TEXT;
CREATE INDEX IF NOT EXISTS accounts_by_lookalike ON accounts (lookalike_key);
)";

// Formats seconds with six decimals as a text parameter, so 12.5 is sent as "12.500000" for the
// `DOUBLE PRECISION` column.
PostgresParameter seconds(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.6f", value);
    return PostgresParameter::text(text);
}

} // namespace

// The schema runs inside one transaction, so the advisory transaction lock it takes is held until
// the tables exist and released at commit. On failure the error is returned and no store is made.
kit::Expected<std::unique_ptr<PostgresAccountStore>> PostgresAccountStore::open(Pool& matches) {
    auto made = matches.withWriter([](::matchd::PostgresMatchStore& store) -> kit::Expected<void> {
        return store.transaction([&] { return store.executeScript(kPostgresAccountSchema); });
    });
    if (!made) return made.error();
    return std::unique_ptr<PostgresAccountStore>(new PostgresAccountStore(matches));
}

PostgresAccountStore::PostgresAccountStore(Pool& matches)
    : matches_(matches) {}

kit::Expected<void> PostgresAccountStore::insertAccount(matchservice::WriteScope& scope,
                                                        const Account& account) {
    // `connectionOf` gives null when the scope belongs to a transaction of another database, so an
    // account is never written outside the pool's own transaction.
    auto* store = matches_.connectionOf(scope);
    if (!store) return kit::matchServiceError(Code::Storage, "An account is added only with its player");
    // Serializable: of two look-alikes added at once, one transaction runs again and sees the other.
    auto lookalike = store->execute("SELECT 1 FROM accounts WHERE lookalike_key = $1 LIMIT 1",
                                    {PostgresParameter::text(account.lookalikeKey)});
    if (!lookalike) return lookalike.error();
    // A stored account with an equal look-alike key refuses the name before any insert is tried.
    if (lookalike->rows() > 0)
        return kit::matchServiceError(Code::NameTaken, "The account name looks like one that is taken");
    // Parameters are numbered by their position in the vector: `name_key` takes `$4` (`nameKey`)
    // and `lookalike_key` takes `$5`, so the VALUES list is deliberately out of vector order.
    auto inserted = store->execute(
        "INSERT INTO accounts (name_key, name, password_hash, player_id, lookalike_key) VALUES ($4, $1, $2, $3, $5) "
        "ON CONFLICT (name_key) DO NOTHING",
        {PostgresParameter::text(account.name), PostgresParameter::text(account.passwordHash),
         PostgresParameter::text(account.playerID), PostgresParameter::text(account.nameKey),
         PostgresParameter::text(account.lookalikeKey)});
    if (!inserted) return inserted.error();
    // ON CONFLICT DO NOTHING turns a taken `name_key` into zero affected rows, reported as
    // `NameTaken`. A clash on the unique `player_id` is not covered by that clause and comes back
    // from `execute` as an error.
    if (inserted->affectedRows() == 0)
        return kit::matchServiceError(Code::NameTaken, "The account name is taken");
    return {};
}

kit::Expected<std::optional<Account>> PostgresAccountStore::account(const std::string& nameKey) {
    auto found = matches_.withReader([&](::matchd::PostgresMatchStore& store) {
        return store.execute(
            "SELECT name, password_hash, player_id, COALESCE(lookalike_key, '') FROM accounts WHERE name_key = $1",
            {PostgresParameter::text(nameKey)});
    });
    if (!found) return found.error();
    // No row means no account, which is not an error. COALESCE turns a missing look-alike key into
    // an empty string.
    if (found->rows() == 0) return std::optional<Account>();
    return std::optional<Account>(
        Account{found->text(0, 0), nameKey, found->text(0, 1), found->text(0, 2), found->text(0, 3)});
}

// Returns at most `limit` accounts whose key is NULL, in whatever order the database gives them.
kit::Expected<std::vector<UnkeyedAccount>> PostgresAccountStore::accountsWithoutLookalikeKey(std::size_t limit) {
    auto found = matches_.withReader([&](::matchd::PostgresMatchStore& store) {
        return store.execute("SELECT player_id, name FROM accounts WHERE lookalike_key IS NULL LIMIT $1",
                             {PostgresParameter::integer(static_cast<std::int64_t>(limit))});
    });
    if (!found) return found.error();
    std::vector<UnkeyedAccount> accounts;
    for (int row = 0; row < found->rows(); ++row)
        accounts.push_back({found->text(row, 0), found->text(row, 1)});
    return accounts;
}

kit::Expected<void> PostgresAccountStore::setLookalikeKeys(
    const std::vector<std::pair<std::string, std::string>>& keyOfPlayer) {
    return matches_.withWriter([&](::matchd::PostgresMatchStore& store) {
        // All updates share one transaction; the first failed update stops the loop, and its error
        // becomes the transaction's result.
        return store.transaction([&]() -> kit::Expected<void> {
            for (const auto& [playerID, key] : keyOfPlayer) {
                // Another server starting on the same database may have keyed it already: the same key.
                auto updated = store.execute("UPDATE accounts SET lookalike_key = $1 WHERE player_id = $2",
                                             {PostgresParameter::text(key), PostgresParameter::text(playerID)});
                if (!updated) return updated.error();
            }
            return {};
        });
    });
}

// Runs alone on a writer. A digest that is already stored fails on the primary key and is returned
// as the error.
kit::Expected<void> PostgresAccountStore::insertToken(const std::string& digest, const std::string& playerID,
                                                      double expiresAt) {
    auto inserted = matches_.withWriter([&](::matchd::PostgresMatchStore& store) {
        return store.execute(
            "INSERT INTO tokens (digest, player_id, expires_at) VALUES ($1, $2, $3)",
            {PostgresParameter::text(digest), PostgresParameter::text(playerID), seconds(expiresAt)});
    });
    if (!inserted) return inserted.error();
    return {};
}

kit::Expected<std::optional<TokenHolder>> PostgresAccountStore::holderOfToken(const std::string& digest,
                                                                              double now) {
    auto found = matches_.withReader([&](::matchd::PostgresMatchStore& store) {
        // A token whose `expires_at` equals `now` already counts as expired, matching
        // `deleteExpiredTokens`, which removes rows with `expires_at <= now`.
        return store.execute("SELECT player_id, expires_at FROM tokens WHERE digest = $1 AND expires_at > $2",
                             {PostgresParameter::text(digest), seconds(now)});
    });
    if (!found) return found.error();
    if (found->rows() == 0) return std::optional<TokenHolder>();
    return std::optional<TokenHolder>(TokenHolder{found->text(0, 0), found->real(0, 1)});
}

// Deleting a digest that is not stored still returns success.
kit::Expected<void> PostgresAccountStore::deleteToken(const std::string& digest) {
    auto removed = matches_.withWriter([&](::matchd::PostgresMatchStore& store) {
        return store.execute("DELETE FROM tokens WHERE digest = $1", {PostgresParameter::text(digest)});
    });
    if (!removed) return removed.error();
    return {};
}

kit::Expected<void> PostgresAccountStore::deleteExpiredTokens(double now) {
    auto removed = matches_.withWriter([&](::matchd::PostgresMatchStore& store) {
        return store.execute("DELETE FROM tokens WHERE expires_at <= $1", {seconds(now)});
    });
    if (!removed) return removed.error();
    return {};
}

} // namespace velmora::matchd
