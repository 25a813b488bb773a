// Accounts and tokens in their own tables of the server's PostgreSQL database, for several server
// processes sharing one database.
#pragma once

#include "server/AccountStore.h"

#include <memory>
#include <mutex>

namespace matchd {
class PostgresConnection;
class PostgresMatchStore;
} // namespace matchd

namespace velmora::matchd {

class PostgresAccountStore : public AccountStore {
public:
    // `matches` is the store of the same database: new accounts are written on its connection.
    static kit::Expected<std::unique_ptr<PostgresAccountStore>> open(const std::string& url,
                                                                     ::matchd::PostgresMatchStore& matches);
    ~PostgresAccountStore() override;

    kit::Expected<void> insertAccount(const Account& account) override;
    kit::Expected<std::optional<Account>> account(const std::string& name) override;
    kit::Expected<void> insertToken(const std::string& digest, const std::string& playerID,
                                    double expiresAt) override;
    kit::Expected<std::optional<std::string>> playerForToken(const std::string& digest, double now) override;
    kit::Expected<void> deleteToken(const std::string& digest) override;
    kit::Expected<void> deleteExpiredTokens(double now) override;

private:
    PostgresAccountStore(std::unique_ptr<::matchd::PostgresConnection> connection,
                         ::matchd::PostgresMatchStore& matches);

    std::unique_ptr<::matchd::PostgresConnection> connection_;
    ::matchd::PostgresMatchStore& matches_;
    std::mutex mutex_;
};

} // namespace velmora::matchd
