// Plays a scripted local game headless and prints one JSON line per play (see README); with
// "--replay FILE" it also writes the game's replay document to FILE.
#include "kit/formats/Json.h"
#include "kit/foundation/FileIO.h"
#include "tools/playscript/PlayScript.h"

#include <cstdio>
#include <iostream>
#include <optional>
#include <string>

namespace {

// Prints the usage line and exits with status 2, the same status every other failure here uses.
int usage() {
    std::fprintf(stderr, "usage: playscript [--replay FILE] SCRIPT.json\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::optional<std::string> replayPath;
    std::optional<std::string> scriptPath;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // "--replay" takes the next argument as its file and may appear only once. One script path
        // is accepted; a second path, any other argument starting with "--", or a trailing
        // "--replay" with no file is a usage error.
        if (argument == "--replay" && i + 1 < argc && !replayPath)
            replayPath = argv[++i];
        else if (!scriptPath && !argument.starts_with("--"))
            scriptPath = argument;
        else
            return usage();
    }
    if (!scriptPath) return usage();

    auto bytes = kit::readFile(*scriptPath);
    if (!bytes) {
        std::fprintf(stderr, "playscript: %s\n", bytes.error().message.c_str());
        return 2;
    }
    // The file's bytes are passed on unchanged as the script text.
    const std::string text(bytes.value().begin(), bytes.value().end());
    kit::Dictionary replay;
    auto result = velmora::playscript::runText(
        text, [](const std::string& line) { std::cout << line << '\n'; }, replayPath ? &replay : nullptr);
    // Lines already printed are flushed before any error message goes to standard error.
    std::cout.flush();
    if (!result) {
        std::fprintf(stderr, "playscript: %s\n", result.error().message.c_str());
        return 2;
    }
    if (replayPath) {
        // The replay file is written only after a successful run, and it ends with a newline.
        auto written = kit::writeFileAtomically(*replayPath,
                                                kit::Json::write(kit::Value(std::move(replay)), true) + "\n");
        if (!written) {
            std::fprintf(stderr, "playscript: %s\n", written.error().message.c_str());
            return 2;
        }
    }
    return 0;
}
