#include "app/shell/CommandLine.h"

#include "kit/foundation/Bundle.h"

#include <algorithm>

namespace velmora {

namespace {

bool contains(const std::vector<std::string>& arguments, std::initializer_list<const char*> names) {
    return std::any_of(arguments.begin(), arguments.end(), [&](const std::string& argument) {
        return std::any_of(names.begin(), names.end(), [&](const char* name) { return argument == name; });
    });
}

} // namespace

kit::Expected<CommandLine> CommandLine::parse(const std::vector<std::string>& arguments) {
    CommandLine line;
    if (contains(arguments, {"--help", "-h"})) {
        line.request_ = Request::Help;
        return line;
    }
    if (contains(arguments, {"--version"})) {
        line.request_ = Request::Version;
        return line;
    }
    std::vector<std::string> rest;
    for (const auto& argument : arguments) {
        if (argument == "--verbose")
            line.verbose_ = true;
        else
            rest.push_back(argument);
    }
    auto options = kit::HostOptions::parse(rest);
    if (!options) return options.error();
    line.hostOptions_ = std::move(options.value());
    return line;
}

std::string CommandLine::help(const std::string& program) {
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
           "                         the program\n";
}

std::string CommandLine::version() {
    return "velmora " + kit::Bundle::shortVersion() + "\nBuild " + kit::Bundle::buildVersion() + "\n";
}

} // namespace velmora
