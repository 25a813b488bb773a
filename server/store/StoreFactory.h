// Opens the server's storage from --database: an SQLite file, or a postgresql:// address.
#pragma once

#include "kit/foundation/Expected.h"
#include "matchservice/MatchDatabase.h"
#include "matchservice/PhotoStore.h"
#include "server/store/AccountStore.h"
#include "server/store/StorePoolSizes.h"

#include <memory>
#include <string>

namespace velmora::matchd {

// The account store uses the match database's connections: none once it is gone.
struct ServerStores {
    std::unique_ptr<matchservice::MatchDatabase> matches;
    std::unique_ptr<AccountStore> accounts;
    std::unique_ptr<matchservice::PhotoStore> photos;
};

class StoreFactory {
public:
    // `signal` hears of each recipient of the events a committed transaction added.
    static kit::Expected<ServerStores> open(const std::string& database, const StorePoolSizes& sizes = {},
                                            matchservice::MatchDatabase::Signal signal = {});
};

} // namespace velmora::matchd
