/*
 * Keeps each player's photo in a SQLite table, one row per player holding a version text and two
 * PNG sizes. open creates the table when needed and returns a store that owns the connection and
 * closes it on destruction. Every public call holds the mutex for its whole statement, so one
 * connection serves callers on any thread. Each call builds a Statement whose bind chain records
 * the first failure, so only the step result needs checking, and failures become Storage errors
 * carrying SQLite's message.
 */
#include "kit/gamekit/SqlitePhotoStore.h"

#include "kit/gamekit/MatchServiceError.h"
#include "kit/gamekit/SqliteFile.h"

#include <sqlite3.h>

namespace kit {

namespace {

const char* kPhotoSchema = R"(
CREATE TABLE IF NOT EXISTS photos (player_id TEXT PRIMARY KEY, version TEXT NOT NULL, small BLOB NOT NULL,
                                   normal BLOB NOT NULL);
)";

} // namespace

// A prepared statement with text and blob parameters bound in order; finalised on destruction.
class SqlitePhotoStore::Statement {
public:
    // ok_ records whether preparing and every bind so far succeeded. Once it is false, later binds
    // are skipped and step answers SQLITE_ERROR without running.
    Statement(sqlite3* db, const char* sql) { ok_ = sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr) == SQLITE_OK; }
    ~Statement() { sqlite3_finalize(statement_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(const std::string& text) {
        // index_ is pre-incremented, so the first bind fills parameter 1, as SQLite numbers
        // parameters from 1. SQLITE_TRANSIENT makes SQLite copy the bytes, so the argument may go
        // away before step.
        if (ok_)
            ok_ = sqlite3_bind_text(statement_, ++index_, text.data(), static_cast<int>(text.size()),
                                    SQLITE_TRANSIENT) == SQLITE_OK;
        return *this;
    }
    Statement& bindBlob(const std::vector<std::uint8_t>& data) {
        if (ok_)
            ok_ = sqlite3_bind_blob(statement_, ++index_, data.data(), static_cast<int>(data.size()),
                                    SQLITE_TRANSIENT) == SQLITE_OK;
        return *this;
    }
    int step() { return ok_ ? sqlite3_step(statement_) : SQLITE_ERROR; }
    std::string text(int column) const {
        auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
        // The length comes from sqlite3_column_bytes, called after sqlite3_column_text, so text
        // with embedded zero bytes is kept whole. A NULL column gives an empty string.
        return bytes ? std::string(bytes, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)))
                     : std::string();
    }
    std::vector<std::uint8_t> blob(int column) const {
        auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(statement_, column));
        // A zero-length blob also comes back as a null pointer, so it too yields an empty vector.
        return bytes ? std::vector<std::uint8_t>(bytes, bytes + sqlite3_column_bytes(statement_, column))
                     : std::vector<std::uint8_t>();
    }

private:
    sqlite3_stmt* statement_ = nullptr;
    int index_ = 0;
    bool ok_ = false;
};

Expected<std::unique_ptr<SqlitePhotoStore>> SqlitePhotoStore::open(const std::filesystem::path& path) {
    auto db = SqliteFile::openShared(path, "the photo database");
    if (!db) return db.error();
    // The store is built before the schema runs so that failure() can read the connection's
    // message. If the schema fails, the store's destructor closes the connection.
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
    // The upsert replaces the version and both sizes in one statement, so a row never mixes
    // pictures from two uploads.
    Statement upsert(db_, "INSERT INTO photos (player_id, version, small, normal) VALUES (?, ?, ?, ?) "
                          "ON CONFLICT (player_id) DO UPDATE SET version = excluded.version, "
                          "small = excluded.small, normal = excluded.normal");
    upsert.bind(playerID).bind(version).bindBlob(squares.small).bindBlob(squares.normal);
    if (upsert.step() != SQLITE_DONE) return failure("Storing a photo");
    return {};
}

Expected<std::optional<StoredPhoto>> SqlitePhotoStore::photo(const std::string& playerID, PhotoSize size) {
    std::lock_guard lock(mutex_);
    Statement select(db_, size == PhotoSize::Small ? "SELECT version, small FROM photos WHERE player_id = ?"
                                                   : "SELECT version, normal FROM photos WHERE player_id = ?");
    select.bind(playerID);
    const int step = select.step();
    // SQLITE_DONE with no row means the player has no photo: the result is an empty optional, not
    // an error.
    if (step == SQLITE_DONE) return std::optional<StoredPhoto>();
    if (step != SQLITE_ROW) return failure("Reading a photo");
    return std::optional<StoredPhoto>(StoredPhoto{select.text(0), select.blob(1)});
}

Expected<void> SqlitePhotoStore::deletePhoto(const std::string& playerID) {
    std::lock_guard lock(mutex_);
    Statement remove(db_, "DELETE FROM photos WHERE player_id = ?");
    remove.bind(playerID);
    if (remove.step() != SQLITE_DONE) return failure("Removing a photo");
    return {};
}

Expected<std::map<std::string, std::string>>
SqlitePhotoStore::photoVersions(const std::vector<std::string>& playerIDs) {
    std::lock_guard lock(mutex_);
    std::map<std::string, std::string> versions;
    // Runs one query per ID. Players with no photo are left out of the map, repeated IDs land on
    // one key, and any read error discards the whole answer.
    for (const auto& id : playerIDs) {
        Statement select(db_, "SELECT version FROM photos WHERE player_id = ?");
        select.bind(id);
        const int step = select.step();
        if (step == SQLITE_ROW) versions[id] = select.text(0);
        else if (step != SQLITE_DONE) return failure("Reading photo versions");
    }
    return versions;
}

} // namespace kit
