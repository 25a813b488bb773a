#include "server/ServerOptions.h"

#include "kit/foundation/BuildInfo.h"

#include <arpa/inet.h>
#include <charconv>
#include <cmath>
#include <functional>
#include <map>
#include <optional>

namespace velmora::matchd {

namespace {

kit::Error usageError(std::string message) {
    return kit::Error{"velmora-matchd", 2, std::move(message) + " (see --help)"};
}

kit::Expected<std::size_t> parseCount(const std::string& option, const std::string& text,
                                      bool zeroAllowed = false) {
    std::size_t value = 0;
    auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (failure != std::errc() || end != text.data() + text.size() || (value == 0 && !zeroAllowed))
        return usageError(option + " wants a positive whole number, not \"" + text + "\"");
    return value;
}

// Seconds, or a number with s, m, h or d after it.
kit::Expected<double> parseDuration(const std::string& option, const std::string& text) {
    static const std::map<char, double> units{{'s', 1.0}, {'m', 60.0}, {'h', 3600.0}, {'d', 86400.0}};
    std::string number = text;
    double unit = 1.0;
    if (!number.empty() && units.contains(number.back())) {
        unit = units.at(number.back());
        number.pop_back();
    }
    double value = 0;
    auto [end, failure] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (number.empty() || failure != std::errc() || end != number.data() + number.size() ||
        !std::isfinite(value) || value <= 0)
        return usageError(option + " wants a positive duration such as 60, 90s, 15m, 12h or 30d, not \"" +
                          text + "\"");
    return value * unit;
}

using Setter = std::function<kit::Expected<void>(ServerOptions&, const std::string&)>;

const std::map<std::string, Setter>& settersByOption() {
    static const std::map<std::string, Setter> setters{
        {"--listen",
         [](ServerOptions& o, const std::string& v) -> kit::Expected<void> {
             o.listenAddress = v;
             return {};
         }},
        {"--port",
         [](ServerOptions& o, const std::string& v) -> kit::Expected<void> {
             auto port = parseCount("--port", v, true);
             if (!port || *port > 65535) return usageError("--port wants a number from 0 to 65535");
             o.port = static_cast<int>(*port);
             return {};
         }},
        {"--database",
         [](ServerOptions& o, const std::string& v) -> kit::Expected<void> {
             o.database = v;
             return {};
         }},
        {"--max-body-bytes",
         [](ServerOptions& o, const std::string& v) -> kit::Expected<void> {
             auto bytes = parseCount("--max-body-bytes", v);
             if (!bytes) return bytes.error();
             o.maximumBodyBytes = *bytes;
             return {};
         }},
        {"--token-lifetime",
         [](ServerOptions& o, const std::string& v) -> kit::Expected<void> {
             auto seconds = parseDuration("--token-lifetime", v);
             if (!seconds) return seconds.error();
             o.tokenLifetime = *seconds;
             return {};
         }},
        {"--sweep-interval",
         [](ServerOptions& o, const std::string& v) -> kit::Expected<void> {
             auto seconds = parseDuration("--sweep-interval", v);
             if (!seconds) return seconds.error();
             o.sweepInterval = *seconds;
             return {};
         }},
        {"--request-timeout",
         [](ServerOptions& o, const std::string& v) -> kit::Expected<void> {
             auto seconds = parseDuration("--request-timeout", v);
             if (!seconds) return seconds.error();
             o.requestTimeout = *seconds;
             return {};
         }},
        {"--min-turn-timeout",
         [](ServerOptions& o, const std::string& v) -> kit::Expected<void> {
             auto seconds = parseDuration("--min-turn-timeout", v);
             if (!seconds) return seconds.error();
             o.minimumTurnTimeout = *seconds;
             return {};
         }},
        {"--sign-ups-per-address",
         [](ServerOptions& o, const std::string& v) -> kit::Expected<void> {
             auto count = parseCount("--sign-ups-per-address", v);
             if (!count) return count.error();
             o.signUpsPerAddress = *count;
             return {};
         }},
        {"--waits-per-address",
         [](ServerOptions& o, const std::string& v) -> kit::Expected<void> {
             auto count = parseCount("--waits-per-address", v);
             if (!count) return count.error();
             o.waitsPerAddress = *count;
             return {};
         }},
        {"--connections-per-address",
         [](ServerOptions& o, const std::string& v) -> kit::Expected<void> {
             auto count = parseCount("--connections-per-address", v);
             if (!count) return count.error();
             o.connectionsPerAddress = *count;
             return {};
         }},
        {"--hashing-threads",
         [](ServerOptions& o, const std::string& v) -> kit::Expected<void> {
             auto count = parseCount("--hashing-threads", v);
             if (!count) return count.error();
             o.hashingThreads = *count;
             return {};
         }},
        {"--sqlite-readers",
         [](ServerOptions& o, const std::string& v) -> kit::Expected<void> {
             auto count = parseCount("--sqlite-readers", v, true);
             if (!count) return count.error();
             o.poolSizes.sqliteReaders = *count;
             return {};
         }},
        {"--postgresql-connections",
         [](ServerOptions& o, const std::string& v) -> kit::Expected<void> {
             auto count = parseCount("--postgresql-connections", v);
             if (!count) return count.error();
             o.poolSizes.postgresConnections = *count;
             return {};
         }},
        {"--match-data-limit",
         [](ServerOptions& o, const std::string& v) -> kit::Expected<void> {
             auto bytes = parseCount("--match-data-limit", v);
             if (!bytes) return bytes.error();
             o.matchDataLimit = *bytes;
             return {};
         }},
        {"--photo-limit",
         [](ServerOptions& o, const std::string& v) -> kit::Expected<void> {
             auto bytes = parseCount("--photo-limit", v);
             if (!bytes) return bytes.error();
             o.photoLimit = *bytes;
             return {};
         }},
        {"--max-open-matches",
         [](ServerOptions& o, const std::string& v) -> kit::Expected<void> {
             auto count = parseCount("--max-open-matches", v);
             if (!count) return count.error();
             o.maximumOpenMatches = *count;
             return {};
         }},
        {"--max-invitations",
         [](ServerOptions& o, const std::string& v) -> kit::Expected<void> {
             auto count = parseCount("--max-invitations", v);
             if (!count) return count.error();
             o.maximumPendingInvitations = *count;
             return {};
         }},
        {"--max-invitations-received",
         [](ServerOptions& o, const std::string& v) -> kit::Expected<void> {
             auto count = parseCount("--max-invitations-received", v);
             if (!count) return count.error();
             o.maximumReceivedInvitations = *count;
             return {};
         }},
        {"--replays-per-account",
         [](ServerOptions& o, const std::string& v) -> kit::Expected<void> {
             auto count = parseCount("--replays-per-account", v);
             if (!count) return count.error();
             o.replaysPerAccount = *count;
             return {};
         }},
        {"--replay-bytes-per-account",
         [](ServerOptions& o, const std::string& v) -> kit::Expected<void> {
             auto bytes = parseCount("--replay-bytes-per-account", v);
             if (!bytes) return bytes.error();
             o.replayBytesPerAccount = *bytes;
             return {};
         }},
        {"--replays",
         [](ServerOptions& o, const std::string& v) -> kit::Expected<void> {
             o.replayFolder = v;
             return {};
         }},
        {"--replay-page",
         [](ServerOptions& o, const std::string& v) -> kit::Expected<void> {
             o.replayPage = v;
             return {};
         }},
    };
    return setters;
}

} // namespace

bool ServerOptionsParser::isLoopbackAddress(const std::string& address) {
    if (address == "localhost") return true;
    in_addr v4{};
    if (inet_pton(AF_INET, address.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (inet_pton(AF_INET6, address.c_str(), &v6) == 1) return IN6_IS_ADDR_LOOPBACK(&v6);
    return false;
}

kit::Expected<CommandLine> ServerOptionsParser::parse(const std::vector<std::string>& arguments) {
    ServerOptions options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string name = arguments[i];
        if (name == "--help" || name == "-h") return CommandLine{PrintAndExit{helpText()}};
        if (name == "--version") return CommandLine{PrintAndExit{versionText()}};
        if (name == "--public") {
            options.isPublic = true;
            continue;
        }
        std::optional<std::string> value;
        if (auto equals = name.find('='); equals != std::string::npos) {
            value = name.substr(equals + 1);
            name = name.substr(0, equals);
        }
        auto setter = settersByOption().find(name);
        if (setter == settersByOption().end()) return usageError("Unknown option " + name);
        if (!value) {
            if (i + 1 >= arguments.size()) return usageError(name + " needs a value");
            value = arguments[++i];
        }
        if (auto set = setter->second(options, *value); !set) return set.error();
    }
    if (!options.isPublic && !isLoopbackAddress(options.listenAddress))
        return usageError("Listening on " + options.listenAddress +
                          " serves plain HTTP beyond this machine; put a TLS reverse proxy in front and "
                          "add --public");
    return CommandLine{options};
}

std::string ServerOptionsParser::versionText() {
    return std::string("velmora-matchd ") + VELMORA_SHORT_VERSION + " (" + VELMORA_BUILD_VERSION + ")\n";
}

std::string ServerOptionsParser::helpText() {
    return R"(Usage: velmora-matchd [OPTION]...
The match server of Velmora Online: accounts, matches, turns, leaderboard and friends over HTTP with
JSON. It speaks plain HTTP: players on its own computer reach it with
VELMORA_MATCH_SERVICE=http://127.0.0.1:PORT; players elsewhere need https://, or the plain-HTTP
permission below on a home network.

Playing across two machines on a home network:
  1. On one machine start the server for the network: velmora-matchd --listen 0.0.0.0 --public
  2. On each player's machine: VELMORA_MATCH_SERVICE=http://SERVER:8460 \
       VELMORA_MATCH_SERVICE_ALLOW_PLAIN_HTTP=true velmora
     (passwords then cross the network unencrypted: only a network you trust)
  3. New game, Online: each player creates an account; one invites the other by name.
Playing over the internet:
  1. On the server: velmora-matchd (it stays on 127.0.0.1:8460) behind a reverse proxy that
     terminates TLS for a name such as matches.example.org and passes /v1/ and /replay/ to it
  2. On each player's machine: VELMORA_MATCH_SERVICE=https://matches.example.org velmora
  3. New game, Online: each player creates an account; one invites the other by name.

Options:
  --listen ADDR            address to listen on (default 127.0.0.1)
  --port N                 port to listen on (default 8460; 0 picks a free one)
  --public                 allow an address other than loopback; the server speaks plain HTTP, so
                           put a reverse proxy that terminates TLS in front of it
  --database FILE|URL      an SQLite file (default velmora-matchd.sqlite), or a
                           postgresql://USER@HOST/DB address for several server processes
  --max-body-bytes N       largest request body taken, in bytes (default 262144)
  --token-lifetime T       how long a sign-in stays valid (default 30d)
  --sweep-interval T       how often timed-out turns and invitations are passed on (default 60s)
  --request-timeout T      how long a client may take to send a whole request, head and body
                           (default 10s); a connection waits 5s for its next request
  --min-turn-timeout T     the shortest time a player has for a turn before it passes on; a
                           client's shorter time-out is raised to it (default 4d)
  --match-data-limit N     largest match data, in bytes (default 65536)
  --photo-limit N          largest picture file a player uploads as a photo, in bytes (default
                           262144); a photo is at most --max-body-bytes too
  --max-open-matches N     unfinished matches one account may be in (default 100)
  --max-invitations N      invitations of one account waiting for an answer (default 20)
  --max-invitations-received N
                           invitations from others waiting for one account's answer (default 20)
  --sign-ups-per-address N new accounts one client address may make in an hour (default 10)
  --waits-per-address N    event long polls one client address may hold at once (default 32)
  --connections-per-address N
                           connections one client address may hold open at once (default 64;
                           a reverse proxy on this machine is one address for all its players)
  --hashing-threads N      passwords hashed at once, each with a processor and 64 MiB (default:
                           one a processor the server may run on, within a quarter of the
                           available memory)
  --sqlite-readers N       read-only connections beside the one writer of an SQLite database
                           (default 8; 0: reads wait for the writer)
  --postgresql-connections N
                           connections this process opens to PostgreSQL (default 32; every
                           server process opens its own, within the database's max_connections)
  --replays DIR            where uploaded replays are kept (default: NAME-replays beside the SQLite
                           file NAME.sqlite; velmora-matchd-replays with PostgreSQL, a folder that
                           every server process must share); a replay is at most --max-body-bytes
  --replays-per-account N  replays one account may keep (default 1000)
  --replay-bytes-per-account N
                           bytes one account's replays may take together (default 67108864); a
                           replay counts once, at its present size, however often it is replaced
  --replay-page DIR        the replay page served at /replay/ (default: the one installed with
                           the game)
  --help                   show this text and stop
  --version                show the version and stop

Durations T are seconds, or a number followed by s, m, h or d.

Players upload replays with their token (PUT /v1/replays/ID); anyone with an identifier reads it at
/v1/replays/ID, and shared links open http(s)://HOST:PORT/replay/#ID.
)";
}

} // namespace velmora::matchd
