/*
 * Turns the bench's command-line words into BenchOptions by walking them as name/value pairs; the
 * first bad word stops the parse with an error of code 2. --help and -h take no value and only set
 * a flag, and every other name consumes the next word. Names that are not one of the text options
 * are parsed as numbers, each with its own lower bound.
 */
#include "BenchOptions.h"

#include <charconv>

namespace velmora::bench {

namespace {

kit::Error usage(const std::string& message) {
    return kit::Error{"velmora_bench_matchd", 2, message};
}

// Accepts only the whole text as an unsigned decimal of at least `least`. With least 2, "10" gives
// 10, while "", "10x", "-3" and "1" are refused; a value too large for 64 bits fails from_chars
// and is refused too.
kit::Expected<std::uint64_t> number(const std::string& option, const std::string& text, std::uint64_t least) {
    std::uint64_t value = 0;
    auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || failure != std::errc() || end != text.data() + text.size() || value < least)
        return usage(option + " wants a whole number of at least " + std::to_string(least));
    return value;
}

} // namespace

kit::Expected<BenchOptions> BenchOptionsParser::parse(const std::vector<std::string>& arguments) {
    BenchOptions options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const auto& name = arguments[i];
        if (name == "--help" || name == "-h") {
            options.help = true;
            continue;
        }
        // A name in last place has no value to take, so this reports it whether it is unknown or a
        // known option missing its value.
        if (i + 1 == arguments.size()) return usage("unknown option or missing value: " + name);
        // The value word is consumed here, so the loop's ++i then moves past it to the next name.
        const auto& text = arguments[++i];
        if (name == "--database") {
            if (text == "sqlite")
                options.database = BenchDatabase::Sqlite;
            else if (text == "postgresql")
                options.database = BenchDatabase::Postgresql;
            else
                return usage("--database is sqlite or postgresql");
            continue;
        }
        if (name == "--postgresql-over") {
            if (text == "socket")
                options.link = PostgresqlLink::Socket;
            else if (text == "tcp")
                options.link = PostgresqlLink::Tcp;
            else
                return usage("--postgresql-over is socket or tcp");
            continue;
        }
        if (name == "--server") {
            options.server = text;
            continue;
        }
        if (name == "--server-arg") {
            options.serverArguments.push_back(text);
            continue;
        }
        // Two clients make the smallest pair and one turn is the least a client can end; faults
        // and seed accept zero.
        const std::uint64_t least = name == "--clients" ? 2 : name == "--turns" ? 1 : 0;
        auto value = number(name, text, least);
        if (!value) return value.error();
        if (name == "--clients") {
            // Clients play in pairs.
            if (*value % 2 != 0) return usage("--clients wants an even number");
            options.clients = static_cast<int>(*value);
        } else if (name == "--turns") {
            options.turns = static_cast<int>(*value);
        } else if (name == "--faults") {
            options.faults = static_cast<int>(*value);
        } else if (name == "--seed") {
            options.seed = *value;
        } else {
            return usage("unknown option: " + name);
        }
    }
    // Options never named keep their BenchOptions defaults; with --help the options are still
    // returned, and the caller decides to print helpText.
    return options;
}

std::string BenchOptionsParser::helpText() {
    return "usage: velmora_bench_matchd [options]\n"
           "Starts velmora-matchd on loopback and plays matches through it over HTTP.\n"
           "  --clients N        clients, each its own account, playing in pairs (default 200, even)\n"
           "  --turns T          turns each client ends in its match (default 10)\n"
           "  --database KIND    sqlite (default) or postgresql (a private server is started)\n"
           "  --postgresql-over L  tcp (default: loopback, with a password) or socket (the local\n"
           "                     server's unix socket, as a server next to its database may connect)\n"
           "  --faults K         kill the server (SIGKILL) K times at random instants and restart it\n"
           "  --seed S           seed of the kill instants (default 1)\n"
           "  --server PATH      the velmora-matchd program (default: the one built with this bench)\n"
           "  --server-arg ARG   an argument for the server (repeat for several); its per-address limits\n"
           "                     are lifted to fit the clients, who all share loopback, unless given here\n"
           "The last line: matchd: clients=N turns=T turns_per_second=X p99_ms=Y lost=L refused_stale=K\n";
}

} // namespace velmora::bench
