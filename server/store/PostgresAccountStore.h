// Accounts and tokens in their own tables of the server's PostgreSQL database, for several server
// processes sharing one database.
#pragma once

#include "server/store/AccountStore.h"
#include "server/store/MatchStorePool.h"
#include "server/store/postgres/PostgresMatchStore.h"

#include <memory>

namespace velmora::matchd {

class PostgresAccountStore : public AccountStore {
public:
    using Pool = MatchStorePool<::matchd::PostgresMatchStore>;

    // `matches` holds the connections to the same database: accounts and tokens use them too, new
    // accounts inside the transaction that registers their player.
    static kit::Expected<std::unique_ptr<PostgresAccountStore>> open(Pool& matches);

    kit::Expected<void> insertAccount(matchservice::WriteScope& scope, const Account& account) override;
    kit::Expected<std::optional<Account>> account(const std::string& name) override;
    kit::Expected<std::vector<UnkeyedAccount>> accountsWithoutLookalikeKey(std::size_t limit) override;
    kit::Expected<void> setLookalikeKeys(const std::vector<std::pair<std::string, std::string>>& keyOfPlayer) override;
    kit::Expected<void> insertToken(const std::string& digest, const std::string& playerID,
                                    double expiresAt) override;
    kit::Expected<std::optional<TokenHolder>> holderOfToken(const std::string& digest, double now) override;
    kit::Expected<void> deleteToken(const std::string& digest) override;
    kit::Expected<void> deleteExpiredTokens(double now) override;

private:
    explicit PostgresAccountStore(Pool& matches);

    Pool& matches_;
};

} // namespace velmora::matchd
