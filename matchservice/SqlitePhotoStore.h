// Players' photos in their own table of the match database file, on a connection of their own or on
// connections a server lends (its readers and its writer, so photo reads wait for nothing).
#pragma once

#include "matchservice/PhotoStore.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>

struct sqlite3;

namespace velmora::matchservice {

class SqlitePhotoStore : public PhotoStore {
public:
    // Runs `use` with a connection to the file and answers what it answers.
    using Lender =
        std::function<kit::Expected<void>(const std::function<kit::Expected<void>(sqlite3*)>& use)>;

    // Opens (or makes) the file and the photos table, on a connection of its own.
    static kit::Expected<std::unique_ptr<SqlitePhotoStore>> open(const std::filesystem::path& path);
    // Makes the photos table; reads on `reader`'s connections, writes on `writer`'s.
    static kit::Expected<std::unique_ptr<SqlitePhotoStore>> over(Lender reader, Lender writer);
    ~SqlitePhotoStore() override;

    kit::Expected<void> putPhoto(const std::string& playerID, const std::string& version,
                                 const PhotoSquares& squares) override;
    kit::Expected<std::optional<StoredPhoto>> photo(const std::string& playerID,
                                                    kit::PhotoSize size) override;
    kit::Expected<void> deletePhoto(const std::string& playerID) override;
    kit::Expected<std::map<std::string, std::string>>
    photoVersions(const std::vector<std::string>& playerIDs) override;

private:
    SqlitePhotoStore(Lender reader, Lender writer, sqlite3* own);
    static kit::Error failure(sqlite3* db, const char* what);

    Lender reader_;
    Lender writer_;
    // The connection of its own, when it has one; one call at a time uses it.
    sqlite3* own_ = nullptr;
    std::mutex ownMutex_;
};

} // namespace velmora::matchservice
