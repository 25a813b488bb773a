// How many database connections one server process opens.
#pragma once

#include <cstddef>

namespace velmora::matchd {

struct StorePoolSizes {
    // Readers beside SQLite's one writer: reads are short, so a few serve many request threads.
    // None: reads borrow the writer.
    std::size_t sqliteReaders = 8;
    // Connections to PostgreSQL; several server processes share the database's limit (three fit in
    // its default of 100). A statement holds its connection while the database and this process wait
    // for busy processors: 400 players on eight processors did 14% more turns with 32 than with 16.
    std::size_t postgresConnections = 32;
};

} // namespace velmora::matchd
