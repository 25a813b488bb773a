// Players' photos in their own table of the match database file, on a connection of their own.
#pragma once

#include "matchservice/PhotoStore.h"

#include <filesystem>
#include <memory>
#include <mutex>

struct sqlite3;

namespace kit {

class SqlitePhotoStore : public PhotoStore {
public:
    // Opens (or makes) the file and the photos table.
    static Expected<std::unique_ptr<SqlitePhotoStore>> open(const std::filesystem::path& path);
    ~SqlitePhotoStore() override;

    Expected<void> putPhoto(const std::string& playerID, const std::string& version,
                            const PhotoSquares& squares) override;
    Expected<std::optional<StoredPhoto>> photo(const std::string& playerID, PhotoSize size) override;
    Expected<void> deletePhoto(const std::string& playerID) override;
    Expected<std::map<std::string, std::string>> photoVersions(const std::vector<std::string>& playerIDs) override;

private:
    explicit SqlitePhotoStore(sqlite3* db);
    Error failure(const char* what) const;

    sqlite3* db_ = nullptr;
    std::mutex mutex_;
};

} // namespace kit
