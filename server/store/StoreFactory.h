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

// The account and photo stores work on the match database's connections: they may be called only
// while `matches` lives, wherever it was moved to (MatchServer::Parts hands it to MatchDesk, which goes
// before the stores). Destroying them touches none of its connections, so they may outlive it.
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
