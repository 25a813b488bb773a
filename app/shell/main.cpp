#include "app/ProfileGuard.h"
#include "app/shell/AppDelegate.h"
#include "core/services/Services.h"
#include "kit/host/HostOptions.h"
#include "kit/host/SdlHost.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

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
    const int status = host.run(std::make_shared<velmora::AppDelegate>());
    // The shared objects (the sound players among them) go while the host's audio is still there,
    // not in the static teardown after it.
    velmora::Services::reset();
    return status;
}
