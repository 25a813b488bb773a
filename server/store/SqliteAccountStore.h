// Accounts and tokens in their own tables of the server's SQLite database.
#pragma once

#include "matchservice/SqliteMatchStore.h"
#include "server/store/AccountStore.h"
#include "server/store/MatchStorePool.h"

#include <memory>

struct sqlite3;

namespace velmora::matchd {

class SqliteAccountStore : public AccountStore {
public:
    using Pool = MatchStorePool<matchservice::SqliteMatchStore>;

    // `matches` holds the connections of the same file: accounts and tokens are read on its readers
    // and written on its writer, new accounts inside the transaction that registers their player.
    static kit::Expected<std::unique_ptr<SqliteAccountStore>> open(Pool& matches);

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
    explicit SqliteAccountStore(Pool& matches);
    static kit::Error failure(sqlite3* db, const char* what);
    // One statement that changes rows, on the writer.
    template <class... Parameters>
    kit::Expected<void> write(const char* what, const char* sql, const Parameters&... parameters);

    Pool& matches_;
};

} // namespace velmora::matchd
