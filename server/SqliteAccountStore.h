// Accounts and tokens in their own tables of the server's SQLite database, on the match store's
// connection.
#pragma once

#include "server/AccountStore.h"

#include <memory>

struct sqlite3;

namespace kit {
class SqliteMatchStore;
}

namespace velmora::matchd {

class SqliteAccountStore : public AccountStore {
public:
    // Makes the tables when they are missing.
    static kit::Expected<std::unique_ptr<SqliteAccountStore>> open(kit::SqliteMatchStore& matches);

    kit::Expected<void> insertAccount(const Account& account) override;
    kit::Expected<std::optional<Account>> account(const std::string& name) override;
    kit::Expected<void> insertToken(const std::string& digest, const std::string& playerID,
                                    double expiresAt) override;
    kit::Expected<std::optional<std::string>> playerForToken(const std::string& digest, double now) override;
    kit::Expected<void> deleteToken(const std::string& digest) override;
    kit::Expected<void> deleteExpiredTokens(double now) override;

private:
    class Statement;
    explicit SqliteAccountStore(sqlite3* db);
    kit::Error failure(const char* what) const;

    // The match store's.
    sqlite3* db_ = nullptr;
};

} // namespace velmora::matchd
