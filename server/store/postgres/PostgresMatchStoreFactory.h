// The server's way to a PostgreSQL match store from its --database setting.
#pragma once

#include "kit/foundation/Expected.h"
#include "matchservice/MatchStore.h"

#include <memory>
#include <string>

namespace matchd {

// A postgresql:// (or postgres://) address rather than a database file.
bool isPostgresDatabaseUrl(const std::string& database);

// Connects and makes the tables when they are missing; an error when the database cannot be reached.
// Error messages never carry the address's password.
kit::Expected<std::unique_ptr<velmora::matchservice::MatchStore>>
makePostgresMatchStore(const std::string& url);

} // namespace matchd
