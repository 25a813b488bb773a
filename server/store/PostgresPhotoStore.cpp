#include "server/store/PostgresPhotoStore.h"

#include "server/store/postgres/PostgresConnection.h"

namespace velmora::matchd {

namespace {

using ::matchd::PostgresConnection;
using ::matchd::PostgresParameter;

// Servers starting together make the tables one at a time.
constexpr const char* kPostgresPhotoSchema = R"(
BEGIN;
SELECT pg_advisory_xact_lock(7305143);
CREATE TABLE IF NOT EXISTS photos (player_id TEXT PRIMARY KEY, version TEXT NOT NULL, small BYTEA NOT NULL,
                                   normal BYTEA NOT NULL);
COMMIT;
)";

} // namespace

kit::Expected<std::unique_ptr<PostgresPhotoStore>> PostgresPhotoStore::open(const std::string& url) {
    auto connection = PostgresConnection::open(url);
    if (!connection) return connection.error();
    if (auto schema = (*connection)->executeScript(kPostgresPhotoSchema); !schema) {
        (void)(*connection)->executeScript("ROLLBACK");
        return schema.error();
    }
    return std::unique_ptr<PostgresPhotoStore>(new PostgresPhotoStore(std::move(*connection)));
}

PostgresPhotoStore::PostgresPhotoStore(std::unique_ptr<PostgresConnection> connection)
    : connection_(std::move(connection)) {}

PostgresPhotoStore::~PostgresPhotoStore() = default;

kit::Expected<void> PostgresPhotoStore::putPhoto(const std::string& playerID, const std::string& version,
                                                 const kit::PhotoSquares& squares) {
    std::lock_guard lock(mutex_);
    connection_->reconnectIfLost();
    auto stored = connection_->execute(
        "INSERT INTO photos (player_id, version, small, normal) VALUES ($1, $2, $3, $4) "
        "ON CONFLICT (player_id) DO UPDATE SET version = EXCLUDED.version, small = EXCLUDED.small, "
        "normal = EXCLUDED.normal",
        {PostgresParameter::text(playerID), PostgresParameter::text(version),
         PostgresParameter::bytes(squares.small), PostgresParameter::bytes(squares.normal)});
    if (!stored) return stored.error();
    return {};
}

kit::Expected<std::optional<kit::StoredPhoto>> PostgresPhotoStore::photo(const std::string& playerID,
                                                                        kit::PhotoSize size) {
    std::lock_guard lock(mutex_);
    connection_->reconnectIfLost();
    auto found = connection_->execute(size == kit::PhotoSize::Small
                                          ? "SELECT version, small FROM photos WHERE player_id = $1"
                                          : "SELECT version, normal FROM photos WHERE player_id = $1",
                                      {PostgresParameter::text(playerID)});
    if (!found) return found.error();
    if (found->rows() == 0) return std::optional<kit::StoredPhoto>();
    return std::optional<kit::StoredPhoto>(kit::StoredPhoto{found->text(0, 0), found->bytes(0, 1)});
}

kit::Expected<void> PostgresPhotoStore::deletePhoto(const std::string& playerID) {
    std::lock_guard lock(mutex_);
    connection_->reconnectIfLost();
    auto removed =
        connection_->execute("DELETE FROM photos WHERE player_id = $1", {PostgresParameter::text(playerID)});
    if (!removed) return removed.error();
    return {};
}

kit::Expected<std::map<std::string, std::string>>
PostgresPhotoStore::photoVersions(const std::vector<std::string>& playerIDs) {
    std::lock_guard lock(mutex_);
    connection_->reconnectIfLost();
    std::map<std::string, std::string> versions;
    for (const auto& id : playerIDs) {
        auto found = connection_->execute("SELECT version FROM photos WHERE player_id = $1",
                                          {PostgresParameter::text(id)});
        if (!found) return found.error();
        if (found->rows() > 0) versions[id] = found->text(0, 0);
    }
    return versions;
}

} // namespace velmora::matchd
