#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/ProfileGuard.h"
#include "app/shell/AppDelegate.h"
#include "kit/host/HostOptions.h"
#include "kit/host/SdlHost.h"

int main(int argc, char** argv) {
    const std::string program = argc > 0 ? argv[0] : "velmora";
    std::vector<std::string> arguments(argv + 1, argv + argc);
    for (const auto& argument : arguments) {
        if (argument == "--help" || argument == "-h") {
            std::fputs(kit::HostOptions::usage(program).c_str(), stdout);
            return 0;
        }
    }
    auto options = kit::HostOptions::parse(arguments);
    if (!options) {
        std::fprintf(stderr, "velmora: %s\n%s", options.error().message.c_str(),
                     kit::HostOptions::usage(program).c_str());
        return 2;
    }
    const auto profileLock = velmora::lockProfileForThisRun();
    if (!profileLock) return 1;
    kit::SdlHost host(options.value());
    return host.run(std::make_shared<velmora::AppDelegate>());
}
