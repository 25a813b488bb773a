/*
 * Stores one photo row per player, holding a version and both sizes as bytes, on the pool's
 * connections. `open` creates the table under the same advisory lock number as the account schema.
 * Each write takes a writer and each read takes a reader.
 */
#include "server/store/PostgresPhotoStore.h"

#include "server/store/postgres/PostgresMatchStore.h"

namespace velmora::matchd {

namespace {

using ::matchd::PostgresParameter;

// Servers starting together make the tables one at a time (inside a transaction).
constexpr const char* kPostgresPhotoSchema = R"(
SELECT pg_advisory_xact_lock(7305143);
CREATE TABLE IF NOT EXISTS photos (player_id TEXT PRIMARY KEY, version TEXT NOT NULL, small BYTEA NOT NULL,
                                   normal BYTEA NOT NULL);
)";

} // namespace

// Creating the table inside one transaction holds the advisory lock until commit. On failure no
// store is made.
kit::Expected<std::unique_ptr<PostgresPhotoStore>> PostgresPhotoStore::open(Pool& connections) {
    auto made = connections.withWriter([](::matchd::PostgresMatchStore& store) -> kit::Expected<void> {
        return store.transaction([&] { return store.executeScript(kPostgresPhotoSchema); });
    });
    if (!made) return made.error();
    return std::unique_ptr<PostgresPhotoStore>(new PostgresPhotoStore(connections));
}

PostgresPhotoStore::PostgresPhotoStore(Pool& connections)
    : connections_(connections) {}

// An upsert: a second photo for a player replaces the version and both sizes in one statement
// instead of failing on the primary key.
kit::Expected<void> PostgresPhotoStore::putPhoto(const std::string& playerID, const std::string& version,
                                                 const matchservice::PhotoSquares& squares) {
    auto stored = connections_.withWriter([&](::matchd::PostgresMatchStore& store) {
        return store.execute(
            "INSERT INTO photos (player_id, version, small, normal) VALUES ($1, $2, $3, $4) "
            "ON CONFLICT (player_id) DO UPDATE SET version = EXCLUDED.version, small = EXCLUDED.small, "
            "normal = EXCLUDED.normal",
            {PostgresParameter::text(playerID), PostgresParameter::text(version),
             PostgresParameter::bytes(squares.small), PostgresParameter::bytes(squares.normal)});
    });
    if (!stored) return stored.error();
    return {};
}

kit::Expected<std::optional<matchservice::StoredPhoto>> PostgresPhotoStore::photo(const std::string& playerID,
                                                                                  kit::PhotoSize size) {
    auto found = connections_.withReader([&](::matchd::PostgresMatchStore& store) {
        // Only the column for the requested size is read, so a Small request does not fetch the
        // normal bytes. Any size other than Small reads `normal`.
        return store.execute(size == kit::PhotoSize::Small ? "SELECT version, small FROM photos WHERE player_id = $1"
                                                           : "SELECT version, normal FROM photos WHERE player_id = $1",
                             {PostgresParameter::text(playerID)});
    });
    if (!found) return found.error();
    if (found->rows() == 0) return std::optional<matchservice::StoredPhoto>();
    return std::optional<matchservice::StoredPhoto>(
        matchservice::StoredPhoto{found->text(0, 0), found->bytes(0, 1)});
}

// Deleting a player with no photo still returns success.
kit::Expected<void> PostgresPhotoStore::deletePhoto(const std::string& playerID) {
    auto removed = connections_.withWriter([&](::matchd::PostgresMatchStore& store) {
        return store.execute("DELETE FROM photos WHERE player_id = $1", {PostgresParameter::text(playerID)});
    });
    if (!removed) return removed.error();
    return {};
}

// Runs one query per ID on one reader. Players without a photo are left out of the map, and an ID
// listed twice yields one entry. The first failed query discards the map and returns its error.
kit::Expected<std::map<std::string, std::string>>
PostgresPhotoStore::photoVersions(const std::vector<std::string>& playerIDs) {
    std::map<std::string, std::string> versions;
    auto read = connections_.withReader([&](::matchd::PostgresMatchStore& store) -> kit::Expected<void> {
        for (const auto& id : playerIDs) {
            auto found = store.execute("SELECT version FROM photos WHERE player_id = $1", {PostgresParameter::text(id)});
            if (!found) return found.error();
            if (found->rows() > 0) versions[id] = found->text(0, 0);
        }
        return {};
    });
    if (!read) return read.error();
    return versions;
}

} // namespace velmora::matchd
