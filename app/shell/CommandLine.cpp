/*
 * Reads the arguments and builds the help and version texts. parse looks for the help and version
 * flags before anything else, then takes out --verbose and hands every remaining argument to
 * kit::HostOptions, passing its error on unchanged. help joins the fixed usage, the host options'
 * own lines, the program's options, the environment variables and the networking steps. version
 * takes both numbers from the bundle.
 */
#include "app/shell/CommandLine.h"

#include "kit/foundation/Bundle.h"

#include <algorithm>

namespace velmora {

namespace {

// True when any argument equals any name exactly; "--help=x" matches nothing, and an empty list
// gives false.
bool contains(const std::vector<std::string>& arguments, std::initializer_list<const char*> names) {
    return std::any_of(arguments.begin(), arguments.end(), [&](const std::string& argument) {
        return std::any_of(names.begin(), names.end(), [&](const char* name) { return argument == name; });
    });
}

} // namespace

kit::Expected<CommandLine> CommandLine::parse(const std::vector<std::string>& arguments) {
    CommandLine line;
    // Checked first, so options that would fail still give the help. For example, {"--bogus",
    // "-h"} returns Help.
    if (contains(arguments, {"--help", "-h"})) {
        line.request_ = Request::Help;
        return line;
    }
    // Help wins over version: {"--version", "--help"} returns Help.
    if (contains(arguments, {"--version"})) {
        line.request_ = Request::Version;
        return line;
    }
    std::vector<std::string> rest;
    // --verbose may appear anywhere and any number of times; the host options never see it.
    for (const auto& argument : arguments) {
        if (argument == "--verbose")
            line.verbose_ = true;
        else
            rest.push_back(argument);
    }
    auto options = kit::HostOptions::parse(rest);
    // On error, the verbose flag already read is dropped with the rest of the line.
    if (!options) return options.error();
    line.hostOptions_ = std::move(options.value());
    return line;
}

namespace {

// The same steps as velmora-matchd --help and the README give.
std::string playingAcrossMachines() {
    return "Playing across two machines on a home network:\n"
           "  1. On one machine start the server for the network: velmora-matchd --listen 0.0.0.0 --public\n"
           "  2. On each player's machine: VELMORA_MATCH_SERVICE=http://SERVER:8460 \\\n"
           "       VELMORA_MATCH_SERVICE_ALLOW_PLAIN_HTTP=true velmora\n"
           "     (passwords then cross the network unencrypted: only a network you trust)\n"
           "  3. New game, Online: each player creates an account; one invites the other by name.\n"
           "Playing over the internet:\n"
           "  1. On the server: velmora-matchd (it stays on 127.0.0.1:8460) behind a reverse proxy that\n"
           "     terminates TLS for a name such as matches.example.org (see the README)\n"
           "  2. On each player's machine: VELMORA_MATCH_SERVICE=https://matches.example.org velmora\n"
           "  3. New game, Online: each player creates an account; one invites the other by name.\n";
}

} // namespace

std::string CommandLine::help(const std::string& program) {
    // The host options' lines sit between "Options:" and the program's own lines, which keep the
    // same two-column layout.
    return "Usage: " + program +
           " [OPTION]...\n"
           "Play Velmora, a two-player turn-based strategy board game on a 5 x 5 board, against the\n"
           "computer or another player.\n"
           "\n"
           "Options:\n" +
           kit::HostOptions::optionsHelp() +
           "      --verbose          also write what the game is doing to standard error (by default\n"
           "                         only problems)\n"
           "  -h, --help             show this help and exit\n"
           "      --version          show the version and exit\n"
           "\n"
           "Environment:\n"
           "  VELMORA_HOME           keep the settings, saved games, caches and temporary files under\n"
           "                         this folder instead of the XDG base folders\n"
           "  VELMORA_RESOURCES      the game's resources folder, when it is not installed beside\n"
           "                         the program\n"
           "  VELMORA_MATCH_SERVICE  Velmora Online: empty for this computer alone; a file\n"
           "                         (/path/online.sqlite) that local profiles share to play each\n"
           "                         other; or a velmora-matchd address: https://HOST[:PORT], or\n"
           "                         http://127.0.0.1:PORT on the server's own computer\n"
           "  VELMORA_MATCH_SERVICE_ALLOW_PLAIN_HTTP=true\n"
           "                         also allow http:// to a server on another computer (passwords\n"
           "                         then cross the network unencrypted: a home network you trust)\n"
           "  VELMORA_STORAGE_ENDPOINT, VELMORA_STORAGE_REGION, VELMORA_STORAGE_PATH_STYLE,\n"
           "  VELMORA_STORAGE_ACCESS_KEY_ID, VELMORA_STORAGE_SECRET_ACCESS_KEY\n"
           "                         keep replays in an S3-compatible store instead of beside the\n"
           "                         match service (no keys: anonymous access)\n"
           "  VELMORA_REPLAY_HOST    the web address of the replay page that shared links open\n"
           "                         (default with a server: its own page at /replay/)\n"
           "\n" + playingAcrossMachines();
}

std::string CommandLine::version() {
    // Two lines: the short version, then the build number.
    return "velmora " + kit::Bundle::shortVersion() + "\nBuild " + kit::Bundle::buildVersion() + "\n";
}

} // namespace velmora
