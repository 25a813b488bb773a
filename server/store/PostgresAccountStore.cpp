#include "server/store/PostgresAccountStore.h"

#include "kit/gamekit/MatchServiceError.h"
#include "server/store/postgres/PostgresConnection.h"
#include "server/store/postgres/PostgresMatchStore.h"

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
)";

PostgresParameter seconds(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.6f", value);
    return PostgresParameter::text(text);
}

} // namespace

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
    auto* store = matches_.connectionOf(scope);
    if (!store) return kit::matchServiceError(Code::Storage, "An account is added only with its player");
    auto inserted = store->execute(
        "INSERT INTO accounts (name_key, name, password_hash, player_id) VALUES ($4, $1, $2, $3) "
        "ON CONFLICT (name_key) DO NOTHING",
        {PostgresParameter::text(account.name), PostgresParameter::text(account.passwordHash),
         PostgresParameter::text(account.playerID), PostgresParameter::text(account.nameKey)});
    if (!inserted) return inserted.error();
    if (inserted->affectedRows() == 0)
        return kit::matchServiceError(Code::NameTaken, "The account name is taken");
    return {};
}

kit::Expected<std::optional<Account>> PostgresAccountStore::account(const std::string& nameKey) {
    auto found = matches_.withReader([&](::matchd::PostgresMatchStore& store) {
        return store.execute("SELECT name, password_hash, player_id FROM accounts WHERE name_key = $1",
                             {PostgresParameter::text(nameKey)});
    });
    if (!found) return found.error();
    if (found->rows() == 0) return std::optional<Account>();
    return std::optional<Account>(Account{found->text(0, 0), nameKey, found->text(0, 1), found->text(0, 2)});
}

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
        return store.execute("SELECT player_id, expires_at FROM tokens WHERE digest = $1 AND expires_at > $2",
                             {PostgresParameter::text(digest), seconds(now)});
    });
    if (!found) return found.error();
    if (found->rows() == 0) return std::optional<TokenHolder>();
    return std::optional<TokenHolder>(TokenHolder{found->text(0, 0), found->real(0, 1)});
}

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
