// What velmora_bench_matchd is asked to do on its command line.
#pragma once

#include "kit/foundation/Expected.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velmora::bench {

enum class BenchDatabase { Sqlite, Postgresql };
// How the server reaches its PostgreSQL server on the same machine.
enum class PostgresqlLink { Socket, Tcp };

struct BenchOptions {
    int clients = 200;
    // Turns each client ends; a match of two clients has twice as many.
    int turns = 10;
    BenchDatabase database = BenchDatabase::Sqlite;
    PostgresqlLink link = PostgresqlLink::Tcp;
    // Server kills during the load; none is the normal run.
    int faults = 0;
    std::uint64_t seed = 1;
    std::string server;
    // Passed on to the server (e.g. its per-address limits, which the bench's loopback clients share).
    std::vector<std::string> serverArguments;
    bool help = false;
};

class BenchOptionsParser {
public:
    static kit::Expected<BenchOptions> parse(const std::vector<std::string>& arguments);
    static std::string helpText();
};

} // namespace velmora::bench
