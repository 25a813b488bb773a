#include "matchservice/SqliteFile.h"

#include "kit/gamekit/MatchServiceError.h"

#include <cerrno>
#include <cstring>
#include <sqlite3.h>
#include <unistd.h>

namespace velmora::matchservice::SqliteFile {

namespace {

constexpr int kBusyTimeoutMilliseconds = 10000;

// SQLite says only "unable to open database file": the person who chose the path needs to know what
// stands in the way.
std::string obstacleToOpening(const std::filesystem::path& path, const std::error_code& folderError) {
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    if (folderError)
        return "the folder " + folder.string() + " is missing and cannot be made (" + folderError.message() + ")";
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        return "no permission to write in the folder " + folder.string() + " (" + std::strerror(errno) + ")";
    std::error_code ignored;
    if (std::filesystem::exists(path, ignored) && ::access(path.c_str(), R_OK | W_OK) != 0)
        return "no permission to read and write the file (" + std::string(std::strerror(errno)) + ")";
    return {};
}

} // namespace

kit::Expected<sqlite3*> openShared(const std::filesystem::path& path, const std::string& what) {
    std::error_code folderError;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), folderError);
    sqlite3* db = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
    if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        std::string message = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        if (auto obstacle = obstacleToOpening(path, folderError); !obstacle.empty()) message = obstacle;
        return kit::matchServiceError(kit::MatchServiceErrorCode::Storage,
                                      "Cannot open " + what + " " + path.string() + ": " + message);
    }
    sqlite3_busy_timeout(db, kBusyTimeoutMilliseconds);
    // FULL: a commit is on disk before it is answered, also when the machine stops (NORMAL in WAL
    // mode may lose the last commits then).
    if (sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", nullptr, nullptr, nullptr) !=
        SQLITE_OK) {
        std::string message = sqlite3_errmsg(db);
        sqlite3_close(db);
        if (auto obstacle = obstacleToOpening(path, folderError); !obstacle.empty()) message = obstacle;
        return kit::matchServiceError(kit::MatchServiceErrorCode::Storage,
                                      "Cannot open " + what + " " + path.string() + ": " + message);
    }
    return db;
}

} // namespace velmora::matchservice::SqliteFile
