// Accounts and tokens in their own tables of the server's SQLite database.
#pragma once

#include "server/AccountStore.h"

#include <filesystem>
#include <memory>
#include <mutex>

struct sqlite3;

namespace kit {
class SqliteMatchStore;
}

namespace velmora::matchd {

class SqliteAccountStore : public AccountStore {
public:
    // `matches` is the store of the same file: new accounts are written on its connection.
    static kit::Expected<std::unique_ptr<SqliteAccountStore>> open(const std::filesystem::path& path,
                                                                   kit::SqliteMatchStore& matches);
    ~SqliteAccountStore() override;

    kit::Expected<void> insertAccount(const Account& account) override;
    kit::Expected<std::optional<Account>> account(const std::string& name) override;
    kit::Expected<void> insertToken(const std::string& digest, const std::string& playerID,
                                    double expiresAt) override;
    kit::Expected<std::optional<std::string>> playerForToken(const std::string& digest, double now) override;
    kit::Expected<void> deleteToken(const std::string& digest) override;
    kit::Expected<void> deleteExpiredTokens(double now) override;

private:
    class Statement;
    SqliteAccountStore(sqlite3* db, sqlite3* matches);
    static kit::Error failure(sqlite3* db, const char* what);

    sqlite3* db_ = nullptr;
    // The match store's connection, used from inside its transactions only.
    sqlite3* matches_ = nullptr;
    std::mutex mutex_;
};

} // namespace velmora::matchd
