/*
 * Recognizes a PostgreSQL address by its scheme and opens a PostgresMatchStore for it, handing it
 * back as the generic match store or passing on the error from open.
 */
#include "server/store/postgres/PostgresMatchStoreFactory.h"

#include "server/store/postgres/PostgresMatchStore.h"

namespace matchd {

bool isPostgresDatabaseUrl(const std::string& database) {
    // Only the scheme is checked; the rest of the address is left to open.
    return database.starts_with("postgresql://") || database.starts_with("postgres://");
}

kit::Expected<std::unique_ptr<velmora::matchservice::MatchStore>>
makePostgresMatchStore(const std::string& url) {
    auto store = PostgresMatchStore::open(url);
    if (!store) return store.error();
    return std::unique_ptr<velmora::matchservice::MatchStore>(std::move(*store));
}

} // namespace matchd
