/*
 * Chooses the storage backend from the database string. A PostgreSQL address opens three
 * PostgreSQL stores; anything else is treated as an SQLite path, and all three stores open that
 * same file. The match store opens first because the account store is built from it. The first
 * failure is returned as it is.
 */
#include "server/StoreFactory.h"

#include "kit/gamekit/SqliteMatchStore.h"
#include "kit/gamekit/SqlitePhotoStore.h"
#include "server/PostgresAccountStore.h"
#include "server/PostgresPhotoStore.h"
#include "server/SqliteAccountStore.h"
#include "server/postgres/PostgresMatchStore.h"
#include "server/postgres/PostgresMatchStoreFactory.h"

namespace velmora::matchd {

kit::Expected<ServerStores> StoreFactory::open(const std::string& database) {
    if (::matchd::isPostgresDatabaseUrl(database)) {
        auto matches = ::matchd::PostgresMatchStore::open(database);
        if (!matches) return matches.error();
        auto accounts = PostgresAccountStore::open(database, **matches);
        if (!accounts) return accounts.error();
        auto photos = PostgresPhotoStore::open(database);
        if (!photos) return photos.error();
        return ServerStores{std::move(*matches), std::move(*accounts), std::move(*photos)};
    }
    auto matches = kit::SqliteMatchStore::open(database);
    if (!matches) return matches.error();
    auto accounts = SqliteAccountStore::open(database, **matches);
    if (!accounts) return accounts.error();
    auto photos = kit::SqlitePhotoStore::open(database);
    if (!photos) return photos.error();
    return ServerStores{std::move(*matches), std::move(*accounts), std::move(*photos)};
}

} // namespace velmora::matchd
