// How many database connections one server process opens.
#pragma once

#include <cstddef>

namespace velmora::matchd {

struct StorePoolSizes {
    // Readers beside SQLite's one writer: reads are short, so a few serve many request threads.
    // None: reads borrow the writer.
    std::size_t sqliteReaders = 8;
    // Connections to PostgreSQL; several server processes share the database's limit.
    std::size_t postgresConnections = 16;
};

} // namespace velmora::matchd
