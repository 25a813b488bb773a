#include "matchservice/SqliteFile.h"

#include "kit/gamekit/MatchServiceError.h"

#include <sqlite3.h>

namespace kit::SqliteFile {

namespace {
constexpr int kBusyTimeoutMilliseconds = 10000;
} // namespace

Expected<sqlite3*> openShared(const std::filesystem::path& path, const std::string& what) {
    std::error_code ignored;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ignored);
    sqlite3* db = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
    if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        std::string message = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        return matchServiceError(MatchServiceErrorCode::Storage, "Cannot open " + what + ": " + message);
    }
    sqlite3_busy_timeout(db, kBusyTimeoutMilliseconds);
    // FULL: a commit is on disk before it is answered, also when the machine stops (NORMAL in WAL
    // mode may lose the last commits then).
    if (sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", nullptr, nullptr, nullptr) !=
        SQLITE_OK) {
        std::string message = sqlite3_errmsg(db);
        sqlite3_close(db);
        return matchServiceError(MatchServiceErrorCode::Storage, "Cannot open " + what + ": " + message);
    }
    return db;
}

} // namespace kit::SqliteFile
