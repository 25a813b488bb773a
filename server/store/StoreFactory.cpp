#include "server/store/StoreFactory.h"

#include "kit/gamekit/MatchServiceError.h"
#include "matchservice/SqliteMatchStore.h"
#include "matchservice/SqlitePhotoStore.h"
#include "matchservice/SqliteStatement.h"
#include "matchservice/StoreWork.h"
#include "server/store/PostgresAccountStore.h"
#include "server/store/PostgresPhotoStore.h"
#include "server/store/SqliteAccountStore.h"
#include "server/store/postgres/PostgresMatchStore.h"
#include "server/store/postgres/PostgresMatchStoreFactory.h"

#include <future>
#include <optional>
#include <sqlite3.h>

namespace velmora::matchd {

namespace {

template <class Store, class Open>
kit::Expected<std::vector<std::unique_ptr<Store>>> openSeveral(std::size_t count, const Open& open) {
    std::vector<std::unique_ptr<Store>> stores;
    for (std::size_t i = 0; i < count; ++i) {
        auto store = open();
        if (!store) return store.error();
        stores.push_back(std::move(*store));
    }
    return stores;
}

// Opened side by side: each start waits on the database (its sign-in, its look at the tables).
template <class Store, class Open>
kit::Expected<std::vector<std::unique_ptr<Store>>> openAtOnce(std::size_t count, const Open& open) {
    std::vector<std::future<kit::Expected<std::unique_ptr<Store>>>> opening;
    for (std::size_t i = 0; i < count; ++i)
        opening.push_back(std::async(std::launch::async, open));
    std::vector<std::unique_ptr<Store>> stores;
    std::optional<kit::Error> failure;
    for (auto& next : opening) {
        auto store = next.get();
        if (store)
            stores.push_back(std::move(*store));
        else if (!failure)
            failure = store.error();
    }
    if (failure) return *failure;
    return stores;
}

kit::Expected<ServerStores> openPostgres(const std::string& database, std::size_t connectionCount,
                                         matchservice::MatchDatabase::Signal signal) {
    using Store = ::matchd::PostgresMatchStore;
    // The first connection makes the tables; the others then start at once, so a restarting server is
    // back in about the time of two connections, not of all of them.
    auto connections = openSeveral<Store>(1, [&] { return Store::open(database); });
    if (!connections) return connections.error();
    auto others = openAtOnce<Store>(connectionCount - 1, [&] { return Store::open(database); });
    if (!others) return others.error();
    for (auto& other : *others)
        connections->push_back(std::move(other));
    auto pool = std::make_unique<PostgresAccountStore::Pool>(
        std::move(*connections), std::vector<std::unique_ptr<Store>>(), PostgresAccountStore::Pool::Savepoint(),
        std::move(signal), EventTaking::OneStatement);
    auto accounts = PostgresAccountStore::open(*pool);
    if (!accounts) return accounts.error();
    auto photos = PostgresPhotoStore::open(*pool);
    if (!photos) return photos.error();
    return ServerStores{std::move(pool), std::move(*accounts), std::move(*photos)};
}

// One statement of the connection's kept ones; true when it ran.
bool runKept(matchservice::SqliteMatchStore& store, const char* sql) {
    return matchservice::SqliteStatement(store.statements(), sql).run();
}

// One request's writes inside the writer's shared transaction.
kit::Expected<void> inSqliteSavepoint(matchservice::SqliteMatchStore& store, const GroupCommit::Work& work) {
    sqlite3* db = store.connection();
    const auto failed = [&] {
        return kit::matchServiceError(kit::MatchServiceErrorCode::Storage,
                                      std::string("Match database: ") + sqlite3_errmsg(db));
    };
    // An error that ended the shared transaction (SQLite rolls back on some) lets no later work
    // run on its own, outside it.
    if (sqlite3_get_autocommit(db) || !runKept(store, "SAVEPOINT request")) return failed();
    kit::Expected<void> result = kit::Error{};
    try {
        result = matchservice::runStoreWork(work);
    } catch (...) {
        // Anything else thrown is undone like a refusal, so the shared transaction goes on.
        result = kit::matchServiceError(kit::MatchServiceErrorCode::Storage, "The request failed in the store");
    }
    if (result && runKept(store, "RELEASE request")) return result;
    if (result) result = failed();
    runKept(store, "ROLLBACK TO request");
    runKept(store, "RELEASE request");
    return result;
}

kit::Expected<ServerStores> openSqlite(const std::string& database, std::size_t readerCount,
                                       matchservice::MatchDatabase::Signal signal) {
    using Store = matchservice::SqliteMatchStore;
    auto writer = openSeveral<Store>(1, [&] { return Store::open(database); });
    if (!writer) {
        // The first run of an operator: the default place may not be theirs to write.
        auto error = writer.error();
        error.message += "; choose another file with --database FILE";
        return error;
    }
    auto readers = openSeveral<Store>(readerCount, [&]() -> kit::Expected<std::unique_ptr<Store>> {
        auto reader = Store::open(database);
        if (!reader) return reader.error();
        // A reader that wrote would race the writer for SQLite's lock: it is refused instead.
        if (sqlite3_exec((*reader)->connection(), "PRAGMA query_only=1", nullptr, nullptr, nullptr) !=
            SQLITE_OK)
            return kit::matchServiceError(kit::MatchServiceErrorCode::Storage,
                                          "Cannot open a database reader");
        return reader;
    });
    if (!readers) return readers.error();
    auto pool = std::make_unique<SqliteAccountStore::Pool>(std::move(*writer), std::move(*readers),
                                                           inSqliteSavepoint, std::move(signal));
    auto accounts = SqliteAccountStore::open(*pool);
    if (!accounts) return accounts.error();
    // Photos share the pool's connections: reads on its readers, writes on its writer.
    auto lend = [raw = pool.get()](bool writing) -> matchservice::SqlitePhotoStore::Lender {
        return [raw, writing](const std::function<kit::Expected<void>(sqlite3*)>& use) {
            auto onConnection = [&](matchservice::SqliteMatchStore& store) {
                return use(store.connection());
            };
            return writing ? raw->withWriter(onConnection) : raw->withReader(onConnection);
        };
    };
    auto photos = matchservice::SqlitePhotoStore::over(lend(false), lend(true));
    if (!photos) return photos.error();
    return ServerStores{std::move(pool), std::move(*accounts), std::move(*photos)};
}

} // namespace

kit::Expected<ServerStores> StoreFactory::open(const std::string& database, const StorePoolSizes& sizes,
                                               matchservice::MatchDatabase::Signal signal) {
    if (::matchd::isPostgresDatabaseUrl(database))
        return openPostgres(database, sizes.postgresConnections, std::move(signal));
    return openSqlite(database, sizes.sqliteReaders, std::move(signal));
}

} // namespace velmora::matchd
