// Opening the match service's SQLite file the same way for every store in it.
#pragma once

#include "kit/foundation/Expected.h"

#include <filesystem>
#include <string>

struct sqlite3;

namespace velmora::matchservice::SqliteFile {

// Opens (or makes) the file, shareable by several processes and connections: WAL, a busy timeout and
// durable commits. `what` names the database in the error ("the match database").
kit::Expected<sqlite3*> openShared(const std::filesystem::path& path, const std::string& what);

} // namespace velmora::matchservice::SqliteFile
