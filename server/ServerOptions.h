// What velmora-matchd is told on its command line, and the text of --help.
#pragma once

#include "kit/foundation/Expected.h"
#include "server/store/StorePoolSizes.h"

#include <cstddef>
#include <string>
#include <variant>
#include <vector>

namespace velmora::matchd {

// The defaults here are the ones --help states: each option's name, help and reading are one row of
// the option table in ServerOptions.cpp.
struct ServerOptions {
    std::string listenAddress = "127.0.0.1";
    int port = 8460;
    // Plain HTTP beyond this machine only when asked for: TLS belongs to a reverse proxy in front.
    bool isPublic = false;
    // An SQLite file, or a postgresql:// address.
    std::string database = "velmora-matchd.sqlite";
    std::size_t maximumBodyBytes = 256 * 1024;
    double tokenLifetime = 30 * 86400.0;
    double sweepInterval = 60.0;
    // From a request's first byte to its last; a client slower than that is answered 408 and closed.
    double requestTimeout = 10.0;
    // The shortest turn time-out; a client's shorter one is raised to it (the game's own is 4 days).
    double minimumTurnTimeout = 4 * 86400.0;
    std::size_t matchDataLimit = 64 * 1024;
    // An uploaded photo's picture file; the body limit caps it too.
    std::size_t photoLimit = 256 * 1024;
    // Per account: unfinished matches, and invitations waiting for an answer.
    std::size_t maximumOpenMatches = 100;
    std::size_t maximumPendingInvitations = 20;
    // Invitations from others one account may have waiting for its answer.
    std::size_t maximumReceivedInvitations = 20;
    // New accounts one client address may make in an hour.
    std::size_t signUpsPerAddress = 10;
    // Long polls one client address may hold at once.
    std::size_t waitsPerAddress = 32;
    // Connections one client address may hold open at once; past it a connection is refused (503).
    std::size_t connectionsPerAddress = 64;
    StorePoolSizes poolSizes;
    // Passwords hashed at once (a processor and 64 MiB each); 0: as many as this machine's
    // processors and memory allow (HashingThreads).
    std::size_t hashingThreads = 0;
    // Per account: replays kept, and the bytes they take together.
    std::size_t replaysPerAccount = 1000;
    std::size_t replayBytesPerAccount = 64u << 20;
    // Uploaded replay documents; empty: "<database name>-replays" beside an SQLite file, or
    // "velmora-matchd-replays" in the working folder for PostgreSQL.
    std::string replayFolder;
    // The replay page's files, served at /replay/; empty: the bundle's copy of the page.
    std::string replayPage;
};

// What the command line asks for: serve, or print a text and stop.
struct PrintAndExit {
    std::string text;
};
using CommandLine = std::variant<ServerOptions, PrintAndExit>;

class ServerOptionsParser {
public:
    // Unknown options, missing or malformed values and a public address without --public are errors.
    static kit::Expected<CommandLine> parse(const std::vector<std::string>& arguments);
    static std::string helpText();
    static std::string versionText();
    static bool isLoopbackAddress(const std::string& address);
};

} // namespace velmora::matchd
