// Opens the server's storage from --database: an SQLite file, or a postgresql:// address.
#pragma once

#include "kit/foundation/Expected.h"
#include "matchservice/MatchStore.h"
#include "matchservice/PhotoStore.h"
#include "server/store/AccountStore.h"
#include "server/store/StorePoolSizes.h"

#include <memory>
#include <string>

namespace velmora::matchd {

// The account store uses the match store's connections: none once it is gone.
struct ServerStores {
    std::unique_ptr<kit::MatchStore> matches;
    std::unique_ptr<AccountStore> accounts;
    std::unique_ptr<kit::PhotoStore> photos;
};

class StoreFactory {
public:
    static kit::Expected<ServerStores> open(const std::string& database, const StorePoolSizes& sizes = {});
};

} // namespace velmora::matchd
