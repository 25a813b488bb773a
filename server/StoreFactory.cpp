#include "server/StoreFactory.h"

#include "kit/gamekit/MatchServiceError.h"
#include "kit/gamekit/SqliteMatchStore.h"
#include "server/SqliteAccountStore.h"

namespace velmora::matchd {

bool StoreFactory::isPostgresAddress(const std::string& database) {
    return database.starts_with("postgresql://") || database.starts_with("postgres://");
}

kit::Expected<ServerStores> StoreFactory::open(const std::string& database) {
    if (isPostgresAddress(database))
        return kit::matchServiceError(
            kit::MatchServiceErrorCode::NotAvailable,
            "This build of velmora-matchd has no PostgreSQL support; use an SQLite file");
    auto matches = kit::SqliteMatchStore::open(database);
    if (!matches) return matches.error();
    auto accounts = SqliteAccountStore::open(database);
    if (!accounts) return accounts.error();
    return ServerStores{std::move(*matches), std::move(*accounts)};
}

} // namespace velmora::matchd
