// Players' photos in their own table of the server's PostgreSQL database, on the connections of the
// match store's pool.
#pragma once

#include "matchservice/PhotoStore.h"
#include "server/store/MatchStorePool.h"
#include "server/store/postgres/PostgresMatchStore.h"

#include <memory>

namespace velmora::matchd {

// Made only through `open`, since the constructor is private, so the table exists before any store
// does.
class PostgresPhotoStore : public matchservice::PhotoStore {
public:
    using Pool = MatchStorePool<::matchd::PostgresMatchStore>;

    // Returns the schema error instead of a store when the table cannot be made.
    static kit::Expected<std::unique_ptr<PostgresPhotoStore>> open(Pool& connections);

    kit::Expected<void> putPhoto(const std::string& playerID, const std::string& version,
                                 const matchservice::PhotoSquares& squares) override;
    kit::Expected<std::optional<matchservice::StoredPhoto>> photo(const std::string& playerID,
                                                                  kit::PhotoSize size) override;
    kit::Expected<void> deletePhoto(const std::string& playerID) override;
    kit::Expected<std::map<std::string, std::string>>
    photoVersions(const std::vector<std::string>& playerIDs) override;

private:
    explicit PostgresPhotoStore(Pool& connections);

    // A reference, so the pool must outlive this store; its connections serve matches and photos
    // alike.
    Pool& connections_;
};

} // namespace velmora::matchd
