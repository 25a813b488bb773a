#include "matchservice/SqlitePhotoStore.h"

#include "kit/gamekit/MatchServiceError.h"
#include "matchservice/SqliteFile.h"
#include "matchservice/SqliteStatement.h"

#include <sqlite3.h>

namespace kit {

namespace {

const char* kPhotoSchema = R"(
CREATE TABLE IF NOT EXISTS photos (player_id TEXT PRIMARY KEY, version TEXT NOT NULL, small BLOB NOT NULL,
                                   normal BLOB NOT NULL);
)";

} // namespace

Expected<std::unique_ptr<SqlitePhotoStore>> SqlitePhotoStore::open(const std::filesystem::path& path) {
    auto db = SqliteFile::openShared(path, "the photo database");
    if (!db) return db.error();
    std::unique_ptr<SqlitePhotoStore> store(new SqlitePhotoStore(*db));
    if (sqlite3_exec(*db, kPhotoSchema, nullptr, nullptr, nullptr) != SQLITE_OK)
        return store->failure("Preparing the photo table");
    return store;
}

SqlitePhotoStore::SqlitePhotoStore(sqlite3* db)
    : db_(db) {}

SqlitePhotoStore::~SqlitePhotoStore() {
    sqlite3_close(db_);
}

Error SqlitePhotoStore::failure(const char* what) const {
    return matchServiceError(MatchServiceErrorCode::Storage, std::string(what) + ": " + sqlite3_errmsg(db_));
}

Expected<void> SqlitePhotoStore::putPhoto(const std::string& playerID, const std::string& version,
                                          const PhotoSquares& squares) {
    std::lock_guard lock(mutex_);
    SqliteStatement upsert(db_, "INSERT INTO photos (player_id, version, small, normal) VALUES (?, ?, ?, ?) "
                          "ON CONFLICT (player_id) DO UPDATE SET version = excluded.version, "
                          "small = excluded.small, normal = excluded.normal");
    upsert.bind(playerID).bind(version).bindBlob(squares.small).bindBlob(squares.normal);
    if (upsert.step() != SQLITE_DONE) return failure("Storing a photo");
    return {};
}

Expected<std::optional<StoredPhoto>> SqlitePhotoStore::photo(const std::string& playerID, PhotoSize size) {
    std::lock_guard lock(mutex_);
    SqliteStatement select(db_, size == PhotoSize::Small
                                    ? "SELECT version, small FROM photos WHERE player_id = ?"
                                    : "SELECT version, normal FROM photos WHERE player_id = ?");
    select.bind(playerID);
    const int step = select.step();
    if (step == SQLITE_DONE) return std::optional<StoredPhoto>();
    if (step != SQLITE_ROW) return failure("Reading a photo");
    return std::optional<StoredPhoto>(StoredPhoto{select.text(0), select.blob(1)});
}

Expected<void> SqlitePhotoStore::deletePhoto(const std::string& playerID) {
    std::lock_guard lock(mutex_);
    SqliteStatement remove(db_, "DELETE FROM photos WHERE player_id = ?");
    remove.bind(playerID);
    if (remove.step() != SQLITE_DONE) return failure("Removing a photo");
    return {};
}

Expected<std::map<std::string, std::string>>
SqlitePhotoStore::photoVersions(const std::vector<std::string>& playerIDs) {
    std::lock_guard lock(mutex_);
    std::map<std::string, std::string> versions;
    for (const auto& id : playerIDs) {
        SqliteStatement select(db_, "SELECT version FROM photos WHERE player_id = ?");
        select.bind(id);
        const int step = select.step();
        if (step == SQLITE_ROW) versions[id] = select.text(0);
        else if (step != SQLITE_DONE) return failure("Reading photo versions");
    }
    return versions;
}

} // namespace kit
