// Plays a scripted local game headless and prints one JSON line per play (see README).
#include "tools/playscript/PlayScript.h"
#include "kit/foundation/FileIO.h"

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: playscript SCRIPT.json\n");
        return 2;
    }
    auto bytes = kit::readFile(argv[1]);
    if (!bytes) {
        std::fprintf(stderr, "playscript: %s\n", bytes.error().message.c_str());
        return 2;
    }
    const std::string text(bytes.value().begin(), bytes.value().end());
    auto result = velmora::playscript::runText(text, [](const std::string& line) { std::cout << line << '\n'; });
    std::cout.flush();
    if (!result) {
        std::fprintf(stderr, "playscript: %s\n", result.error().message.c_str());
        return 2;
    }
    return 0;
}
