/*
 * Parses the command line into ServerOptions and builds the options part of --help from the same
 * table. Each option's name, argument, help and default field is therefore written once. Each
 * Option holds a variant saying how its value is read, with a function that returns a reference to
 * the field it fills. parse looks names up in that table and takes values given as "--name=value"
 * or as the next argument. Once all arguments are read, it refuses a non-loopback listen address
 * unless --public was given. Help and version come back as a PrintAndExit text; nothing is printed
 * here.
 */
#include "server/ServerOptions.h"

#include "kit/foundation/BuildInfo.h"

#include <arpa/inet.h>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace velmora::matchd {

namespace {

kit::Error usageError(std::string message) {
    // Every usage error carries code 2 and a pointer to --help.
    return kit::Error{"velmora-matchd", 2, std::move(message) + " (see --help)"};
}

kit::Expected<std::size_t> parseCount(const std::string& option, const std::string& text,
                                      bool zeroAllowed = false) {
    std::size_t value = 0;
    // from_chars on an unsigned type refuses a sign and any trailing text: "12" passes, while
    // "12k", "-3" and "" fail. An overflow fails too, and 0 fails unless zeroAllowed.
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
    // Only the last character is tested as a unit: "15m" is 15 × 60 = 900 seconds, "1.5h" is 5400,
    // and "90" stays 90.
    if (!number.empty() && units.contains(number.back())) {
        unit = units.at(number.back());
        number.pop_back();
    }
    double value = 0;
    auto [end, failure] = std::from_chars(number.data(), number.data() + number.size(), value);
    // Zero and negative durations are refused, and a bare "m" leaves an empty number, which fails.
    if (number.empty() || failure != std::errc() || end != number.data() + number.size() ||
        !std::isfinite(value) || value <= 0)
        return usageError(option + " wants a positive duration such as 60, 90s, 15m, 12h or 30d, not \"" +
                          text + "\"");
    return value * unit;
}

// Where an option's value goes, and how it is read.
template <class T> using Field = T& (*)(ServerOptions&);
struct TextValue {
    // Each field is a plain function pointer; the captureless lambdas in the table convert to it.
    Field<std::string> field;
};
struct CountValue {
    Field<std::size_t> field;
    // In the table only --sqlite-readers sets this.
    bool zeroAllowed = false;
};
struct DurationValue {
    Field<double> field;
};
struct PortValue {
    // A port is read as a count with zero allowed, then bounded at 65535.
    Field<int> field;
};
// An option without a value that sets a flag.
struct FlagValue {
    Field<bool> field;
};
// An option without a value that prints a text and stops.
enum class PrintValue { Help, Version };
using OptionValue = std::variant<TextValue, CountValue, DurationValue, PortValue, FlagValue, PrintValue>;

// One option of the command line: its name, what its value looks like, its help (lines apart, where
// "{default}" is the default ServerOptions has), and where its value goes.
struct Option {
    const char* name;
    // Empty for options that take no value; the help then shows the name alone.
    const char* argument;
    const char* help;
    OptionValue value;
};

// Every option, in the order --help lists them.
const std::vector<Option>& options() {
    // A function-local static, built on the first call by parse or helpText.
    static const std::vector<Option> table{
        {"--listen", "ADDR", "address to listen on (default {default})",
         TextValue{[](ServerOptions& o) -> auto& { return o.listenAddress; }}},
        {"--port", "N", "port to listen on (default {default}; 0 picks a free one)",
         PortValue{[](ServerOptions& o) -> auto& { return o.port; }}},
        {"--public", "",
         "allow an address other than loopback; the server speaks plain HTTP, so\n"
         "put a reverse proxy that terminates TLS in front of it",
         FlagValue{[](ServerOptions& o) -> auto& { return o.isPublic; }}},
        {"--database", "FILE|URL",
         "an SQLite file (default {default}), or a\n"
         "postgresql://USER@HOST/DB address for several server processes",
         TextValue{[](ServerOptions& o) -> auto& { return o.database; }}},
        {"--max-body-bytes", "N", "largest request body taken, in bytes (default {default})",
         CountValue{[](ServerOptions& o) -> auto& { return o.maximumBodyBytes; }}},
        {"--token-lifetime", "T", "how long a sign-in stays valid (default {default})",
         DurationValue{[](ServerOptions& o) -> auto& { return o.tokenLifetime; }}},
        {"--sweep-interval", "T", "how often timed-out turns and invitations are passed on (default {default})",
         DurationValue{[](ServerOptions& o) -> auto& { return o.sweepInterval; }}},
        {"--request-timeout", "T",
         "how long a client may take to send a whole request, head and body\n"
         "(default {default}); a connection waits 5s for its next request",
         DurationValue{[](ServerOptions& o) -> auto& { return o.requestTimeout; }}},
        {"--min-turn-timeout", "T",
         "the shortest time a player has for a turn before it passes on; a\n"
         "client's shorter time-out is raised to it (default {default})",
         DurationValue{[](ServerOptions& o) -> auto& { return o.minimumTurnTimeout; }}},
        {"--match-data-limit", "N", "largest match data, in bytes (default {default})",
         CountValue{[](ServerOptions& o) -> auto& { return o.matchDataLimit; }}},
        {"--photo-limit", "N",
         "largest picture file a player uploads as a photo, in bytes (default\n"
         "{default}); a photo is at most --max-body-bytes too",
         CountValue{[](ServerOptions& o) -> auto& { return o.photoLimit; }}},
        {"--max-open-matches", "N", "unfinished matches one account may be in (default {default})",
         CountValue{[](ServerOptions& o) -> auto& { return o.maximumOpenMatches; }}},
        {"--max-invitations", "N", "invitations of one account waiting for an answer (default {default})",
         CountValue{[](ServerOptions& o) -> auto& { return o.maximumPendingInvitations; }}},
        {"--max-invitations-received", "N",
         "invitations from others waiting for one account's answer (default {default})",
         CountValue{[](ServerOptions& o) -> auto& { return o.maximumReceivedInvitations; }}},
        {"--sign-ups-per-address", "N", "new accounts one client address may make in an hour (default {default})",
         CountValue{[](ServerOptions& o) -> auto& { return o.signUpsPerAddress; }}},
        {"--waits-per-address", "N", "event long polls one client address may hold at once (default {default})",
         CountValue{[](ServerOptions& o) -> auto& { return o.waitsPerAddress; }}},
        {"--connections-per-address", "N",
         "connections one client address may hold open at once (default {default};\n"
         "a reverse proxy on this machine is one address for all its players)",
         CountValue{[](ServerOptions& o) -> auto& { return o.connectionsPerAddress; }}},
        {"--hashing-threads", "N",
         "passwords hashed at once, each with a processor and 64 MiB (default:\n"
         "one a processor the server may run on, within a quarter of the\n"
         "available memory)",
         CountValue{[](ServerOptions& o) -> auto& { return o.hashingThreads; }}},
        {"--sqlite-readers", "N",
         "read-only connections beside the one writer of an SQLite database\n"
         "(default {default}; 0: reads wait for the writer)",
         CountValue{[](ServerOptions& o) -> auto& { return o.poolSizes.sqliteReaders; }, true}},
        {"--postgresql-connections", "N",
         "connections this process opens to PostgreSQL (default {default}; every\n"
         "server process opens its own, within the database's max_connections)",
         CountValue{[](ServerOptions& o) -> auto& { return o.poolSizes.postgresConnections; }}},
        {"--replays", "DIR",
         "where uploaded replays are kept (default: NAME-replays beside the SQLite\n"
         "file NAME.sqlite; velmora-matchd-replays with PostgreSQL, a folder that\n"
         "every server process must share); a replay is at most --max-body-bytes",
         TextValue{[](ServerOptions& o) -> auto& { return o.replayFolder; }}},
        {"--replays-per-account", "N", "replays one account may keep (default {default})",
         CountValue{[](ServerOptions& o) -> auto& { return o.replaysPerAccount; }}},
        {"--replay-bytes-per-account", "N",
         "bytes one account's replays may take together (default {default}); a\n"
         "replay counts once, at its present size, however often it is replaced",
         CountValue{[](ServerOptions& o) -> auto& { return o.replayBytesPerAccount; }}},
        {"--replay-page", "DIR",
         "the replay page served at /replay/ (default: the one installed with\n"
         "the game)",
         TextValue{[](ServerOptions& o) -> auto& { return o.replayPage; }}},
        {"--help", "", "show this text and stop", PrintValue::Help},
        {"--version", "", "show the version and stop", PrintValue::Version},
    };
    return table;
}

const Option* optionNamed(const std::string& name) {
    // A linear search by exact name, so "--Port" is unknown.
    for (const auto& option : options())
        if (name == option.name) return &option;
    return nullptr;
}

bool takesValue(const Option& option) {
    return !std::holds_alternative<FlagValue>(option.value) && !std::holds_alternative<PrintValue>(option.value);
}

kit::Expected<void> readValue(const Option& option, ServerOptions& into, const std::string& text) {
    const std::string name = option.name;
    if (const auto* value = std::get_if<TextValue>(&option.value)) {
        // The text is taken as is, so "--listen=" sets an empty address.
        value->field(into) = text;
    } else if (const auto* value = std::get_if<CountValue>(&option.value)) {
        auto count = parseCount(name, text, value->zeroAllowed);
        if (!count) return count.error();
        value->field(into) = *count;
    } else if (const auto* value = std::get_if<DurationValue>(&option.value)) {
        auto seconds = parseDuration(name, text);
        if (!seconds) return seconds.error();
        value->field(into) = *seconds;
    } else if (const auto* value = std::get_if<PortValue>(&option.value)) {
        // "70000" and "-1" both get the same range message.
        auto port = parseCount(name, text, true);
        if (!port || *port > 65535) return usageError(name + " wants a number from 0 to 65535");
        value->field(into) = static_cast<int>(*port);
    }
    // FlagValue and PrintValue reach no branch and set nothing; parse handles them before calling
    // here.
    return {};
}

// Whole days as days, else seconds, as a user would write it.
std::string durationText(double seconds) {
    const auto days = seconds / 86400.0;
    // 86400 gives "1d", and 90 gives "90s".
    if (days == std::floor(days)) return std::to_string(static_cast<long long>(days)) + "d";
    return std::to_string(static_cast<long long>(seconds)) + "s";
}

std::string defaultText(const Option& option) {
    // A default-constructed ServerOptions is the single source of the defaults shown.
    ServerOptions defaults;
    if (const auto* value = std::get_if<TextValue>(&option.value)) return value->field(defaults);
    if (const auto* value = std::get_if<CountValue>(&option.value)) return std::to_string(value->field(defaults));
    if (const auto* value = std::get_if<DurationValue>(&option.value)) return durationText(value->field(defaults));
    if (const auto* value = std::get_if<PortValue>(&option.value)) return std::to_string(value->field(defaults));
    return {};
}

// The options' part of --help: each name in a column of its own, its help beside it (below it when the
// name is too long), every line of help at one indent.
std::string optionsHelp() {
    constexpr std::size_t kHelpColumn = 27;
    const std::string indent(kHelpColumn, ' ');
    std::string text;
    for (const auto& option : options()) {
        std::string head = std::string("  ") + option.name;
        if (*option.argument) head += std::string(" ") + option.argument;
        // "  --port N" is 10 characters and is padded to column 27. "  --replay-bytes-per-account
        // N" is 30, so the line ends there and the help starts at column 27 on the next line.
        text += head.size() < kHelpColumn ? head + std::string(kHelpColumn - head.size(), ' ') : head + '\n' + indent;
        std::string help = option.help;
        // Only the first {default} is replaced.
        if (auto at = help.find("{default}"); at != std::string::npos)
            help.replace(at, std::string("{default}").size(), defaultText(option));
        // Each newline gets the indent after it. The search then resumes past the inserted spaces
        // (indent size plus one), so it finds the next newline and not the same one.
        for (std::size_t at = 0; (at = help.find('\n', at)) != std::string::npos; at += indent.size() + 1)
            help.insert(at + 1, indent);
        text += help + '\n';
    }
    return text;
}

} // namespace

bool ServerOptionsParser::isLoopbackAddress(const std::string& address) {
    // "localhost" is taken by name, without resolving it.
    if (address == "localhost") return true;
    in_addr v4{};
    // Any 127.x.x.x address is loopback.
    if (inet_pton(AF_INET, address.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    // IPv6 loopback is only ::1. A host name other than "localhost" falls through to false and so
    // needs --public.
    if (inet_pton(AF_INET6, address.c_str(), &v6) == 1) return IN6_IS_ADDR_LOOPBACK(&v6);
    return false;
}

kit::Expected<CommandLine> ServerOptionsParser::parse(const std::vector<std::string>& arguments) {
    ServerOptions options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        // "-h" is the only short alias.
        std::string name = arguments[i] == "-h" ? "--help" : arguments[i];
        // Flags and print options are matched on the whole argument before any '=' split.
        // "--public=yes" therefore falls through to the value path, where it is refused as an
        // unknown option.
        if (const auto* option = optionNamed(name); option && !takesValue(*option)) {
            if (const auto* flag = std::get_if<FlagValue>(&option->value)) {
                flag->field(options) = true;
                continue;
            }
            const bool help = std::get<PrintValue>(option->value) == PrintValue::Help;
            return CommandLine{PrintAndExit{help ? helpText() : versionText()}};
        }
        std::optional<std::string> value;
        // The split is at the first '=', so any later '=' stays in the value.
        if (auto equals = name.find('='); equals != std::string::npos) {
            value = name.substr(equals + 1);
            name = name.substr(0, equals);
        }
        const auto* option = optionNamed(name);
        if (!option || !takesValue(*option)) return usageError("Unknown option " + name);
        if (!value) {
            // The next argument is taken even when it starts with "--": "--listen --public" sets
            // the address to "--public".
            if (i + 1 >= arguments.size()) return usageError(name + " needs a value");
            value = arguments[++i];
        }
        // The first bad value stops parsing. A repeated option keeps its last value: "--port 1
        // --port 2" ends with 2.
        if (auto set = readValue(*option, options, *value); !set) return set.error();
    }
    // This is checked after every argument is read, so "--public" may come before or after
    // "--listen".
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
)" + optionsHelp() + R"(
Durations T are seconds, or a number followed by s, m, h or d.

Players upload replays with their token (PUT /v1/replays/ID); anyone with an identifier reads it at
/v1/replays/ID, and shared links open http(s)://HOST:PORT/replay/#ID.
)";
}

} // namespace velmora::matchd
