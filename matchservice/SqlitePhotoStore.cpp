/*
 * Keeps each player's photo, at a small and a normal size with a version text, as one row of a
 * photos table. Both `open` and `over` run the table's CREATE IF NOT EXISTS before handing out a
 * store, so every later call can take the table as made. Every operation goes through a Lender:
 * writes through `writer_` and reads through `reader_`. When the store owns its connection, both
 * lenders are the same lambda, which serialises calls on `ownMutex_`. Each call prepares its
 * statement afresh on the lent connection and reports SQLite errors through `failure`.
 */
#include "matchservice/SqlitePhotoStore.h"

#include "kit/gamekit/MatchServiceError.h"
#include "matchservice/SqliteFile.h"
#include "matchservice/SqliteStatement.h"

#include <sqlite3.h>

namespace velmora::matchservice {

namespace {

const char* kPhotoSchema = R"(
CREATE TABLE IF NOT EXISTS photos (player_id TEXT PRIMARY KEY, version TEXT NOT NULL, small BLOB NOT NULL,
                                   normal BLOB NOT NULL);
)";

} // namespace

kit::Expected<std::unique_ptr<SqlitePhotoStore>> SqlitePhotoStore::open(const std::filesystem::path& path) {
    auto db = SqliteFile::openShared(path, "the photo database");
    if (!db) return db.error();
    // The lenders start empty because the lambdas below need the store's address. `*db` becomes
    // `own_`, so if making the table fails, dropping `store` on that return closes the connection
    // through the destructor.
    std::unique_ptr<SqlitePhotoStore> store(new SqlitePhotoStore({}, {}, *db));
    // The lambda captures the raw store pointer, so it works only while the store lives. It holds
    // `ownMutex_` for the whole of `use`, so reads and writes on the own connection never overlap.
    auto ownConnection = [raw = store.get()](const std::function<kit::Expected<void>(sqlite3*)>& use) {
        std::lock_guard lock(raw->ownMutex_);
        return use(raw->own_);
    };
    store->reader_ = ownConnection;
    store->writer_ = ownConnection;
    // Run straight on the connection, not through `writer_`: nothing else can reach the store yet.
    if (sqlite3_exec(*db, kPhotoSchema, nullptr, nullptr, nullptr) != SQLITE_OK)
        return failure(*db, "Preparing the photo table");
    return store;
}

// The table is made through the lent writer before any store exists, so a failure there returns no
// store. `own_` stays null, so the destructor closes nothing that was lent.
kit::Expected<std::unique_ptr<SqlitePhotoStore>> SqlitePhotoStore::over(Lender reader, Lender writer) {
    auto made = writer([](sqlite3* db) -> kit::Expected<void> {
        if (sqlite3_exec(db, kPhotoSchema, nullptr, nullptr, nullptr) != SQLITE_OK)
            return failure(db, "Preparing the photo table");
        return {};
    });
    if (!made) return made.error();
    return std::unique_ptr<SqlitePhotoStore>(new SqlitePhotoStore(std::move(reader), std::move(writer), nullptr));
}

SqlitePhotoStore::SqlitePhotoStore(Lender reader, Lender writer, sqlite3* own)
    : reader_(std::move(reader))
    , writer_(std::move(writer))
    , own_(own) {}

// Only the store's own connection is closed; lent connections stay with their lender.
SqlitePhotoStore::~SqlitePhotoStore() {
    if (own_) sqlite3_close(own_);
}

// `sqlite3_errmsg` reports the connection's latest error, so this must be called on the failing
// connection before anything else runs on it.
kit::Error SqlitePhotoStore::failure(sqlite3* db, const char* what) {
    return kit::matchServiceError(kit::MatchServiceErrorCode::Storage,
                                  std::string(what) + ": " + sqlite3_errmsg(db));
}

kit::Expected<void> SqlitePhotoStore::putPhoto(const std::string& playerID, const std::string& version,
                                               const PhotoSquares& squares) {
    return writer_([&](sqlite3* db) -> kit::Expected<void> {
        // One upsert replaces the version and both sizes together, so a stored photo never mixes
        // old and new squares; a second put for the same player updates the row in place.
        SqliteStatement upsert(db, "INSERT INTO photos (player_id, version, small, normal) VALUES (?, ?, ?, ?) "
                                   "ON CONFLICT (player_id) DO UPDATE SET version = excluded.version, "
                                   "small = excluded.small, normal = excluded.normal");
        upsert.bind(playerID).bind(version).bindBlob(squares.small).bindBlob(squares.normal);
        if (upsert.step() != SQLITE_DONE) return failure(db, "Storing a photo");
        return {};
    });
}

kit::Expected<std::optional<StoredPhoto>> SqlitePhotoStore::photo(const std::string& playerID,
                                                                  kit::PhotoSize size) {
    // Filled inside the lambda and read only after the lender returns; it stays empty when no row
    // matches.
    std::optional<StoredPhoto> found;
    auto read = reader_([&](sqlite3* db) -> kit::Expected<void> {
        // Only the blob column of the asked size is read, so the other size's bytes are never
        // loaded.
        SqliteStatement select(db, size == kit::PhotoSize::Small
                                       ? "SELECT version, small FROM photos WHERE player_id = ?"
                                       : "SELECT version, normal FROM photos WHERE player_id = ?");
        select.bind(playerID);
        const int step = select.step();
        // A player with no photo steps straight to DONE and is answered with an empty optional,
        // not an error.
        if (step == SQLITE_DONE) return {};
        if (step != SQLITE_ROW) return failure(db, "Reading a photo");
        found = StoredPhoto{select.text(0), select.blob(1)};
        return {};
    });
    if (!read) return read.error();
    return found;
}

kit::Expected<void> SqlitePhotoStore::deletePhoto(const std::string& playerID) {
    return writer_([&](sqlite3* db) -> kit::Expected<void> {
        // Removing a player who has no photo still steps to DONE and succeeds.
        SqliteStatement remove(db, "DELETE FROM photos WHERE player_id = ?");
        remove.bind(playerID);
        if (remove.step() != SQLITE_DONE) return failure(db, "Removing a photo");
        return {};
    });
}

kit::Expected<std::map<std::string, std::string>>
SqlitePhotoStore::photoVersions(const std::vector<std::string>& playerIDs) {
    // Players without a photo are left out of the map. For example, asking for ["a", "b"] when
    // only "a" has a row gives {a: its version}.
    std::map<std::string, std::string> versions;
    auto read = reader_([&](sqlite3* db) -> kit::Expected<void> {
        // One statement for the whole list: a listing asks for every opponent's version at once.
        SqliteStatement select(db, "SELECT version FROM photos WHERE player_id = ?");
        for (const auto& id : playerIDs) {
            // `rewind` resets the previous run and restarts parameter numbering. Without it, the
            // second player's id would be bound to parameter 2, which does not exist.
            select.rewind().bind(id);
            const int step = select.step();
            if (step == SQLITE_ROW)
                versions[id] = select.text(0);
            else if (step != SQLITE_DONE)
                return failure(db, "Reading photo versions");
        }
        return {};
    });
    if (!read) return read.error();
    return versions;
}

} // namespace velmora::matchservice
