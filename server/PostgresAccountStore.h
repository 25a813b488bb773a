// Accounts and tokens in their own tables of the server's PostgreSQL database, for several server
// processes sharing one database; on the match store's connection.
#pragma once

#include "server/AccountStore.h"

#include <memory>

namespace matchd {
class PostgresMatchStore;
}

namespace velmora::matchd {

class PostgresAccountStore : public AccountStore {
public:
    // Makes the tables when they are missing.
    static kit::Expected<std::unique_ptr<PostgresAccountStore>> open(::matchd::PostgresMatchStore& matches);

    kit::Expected<void> insertAccount(const Account& account) override;
    kit::Expected<std::optional<Account>> account(const std::string& name) override;
    kit::Expected<void> insertToken(const std::string& digest, const std::string& playerID,
                                    double expiresAt) override;
    kit::Expected<std::optional<std::string>> playerForToken(const std::string& digest, double now) override;
    kit::Expected<void> deleteToken(const std::string& digest) override;
    kit::Expected<void> deleteExpiredTokens(double now) override;

private:
    explicit PostgresAccountStore(::matchd::PostgresMatchStore& matches);

    ::matchd::PostgresMatchStore& matches_;
};

} // namespace velmora::matchd
