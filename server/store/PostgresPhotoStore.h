// Players' photos in their own table of the server's PostgreSQL database.
#pragma once

#include "matchservice/PhotoStore.h"

#include <memory>
#include <mutex>

namespace matchd {
class PostgresConnection;
} // namespace matchd

namespace velmora::matchd {

class PostgresPhotoStore : public kit::PhotoStore {
public:
    static kit::Expected<std::unique_ptr<PostgresPhotoStore>> open(const std::string& url);
    ~PostgresPhotoStore() override;

    kit::Expected<void> putPhoto(const std::string& playerID, const std::string& version,
                                 const kit::PhotoSquares& squares) override;
    kit::Expected<std::optional<kit::StoredPhoto>> photo(const std::string& playerID, kit::PhotoSize size) override;
    kit::Expected<void> deletePhoto(const std::string& playerID) override;
    kit::Expected<std::map<std::string, std::string>>
    photoVersions(const std::vector<std::string>& playerIDs) override;

private:
    explicit PostgresPhotoStore(std::unique_ptr<::matchd::PostgresConnection> connection);

    std::unique_ptr<::matchd::PostgresConnection> connection_;
    std::mutex mutex_;
};

} // namespace velmora::matchd
