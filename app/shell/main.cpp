#include "app/ProfileGuard.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/CommandLine.h"
#include "core/services/Services.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/Log.h"
#include "kit/host/SdlHost.h"
#include "kit/host/StartupAlert.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const std::string program = "velmora";
    auto line = velmora::CommandLine::parse(std::vector<std::string>(argv + 1, argv + argc));
    if (!line) {
        std::fprintf(stderr, "%s: %s\nTry '%s --help' for the options.\n", program.c_str(),
                     line.error().message.c_str(), program.c_str());
        return 2;
    }
    switch (line.value().request()) {
    case velmora::CommandLine::Request::Help:
        std::fputs(velmora::CommandLine::help(program).c_str(), stdout);
        return 0;
    case velmora::CommandLine::Request::Version:
        std::fputs(velmora::CommandLine::version().c_str(), stdout);
        return 0;
    case velmora::CommandLine::Request::Play:
        break;
    }
    // Quiet unless asked: what goes on is for developers, problems are for everyone.
    kit::Log::setMinimumLevel(line.value().verbose() ? kit::LogLevel::Debug : kit::LogLevel::Warning);
    const auto profileLock = velmora::lockProfileForThisRun();
    if (!profileLock) {
        std::fprintf(stderr, "%s: %s\n", program.c_str(), profileLock.error().message.c_str());
        kit::StartupAlert::show("Velmora", profileLock.error().message);
        return 1;
    }
    kit::SdlHost host(line.value().hostOptions(), "Velmora",
                      kit::Bundle::main().pathForResource("app-icon", "png").value_or(""));
    const int status = host.run(std::make_shared<velmora::AppDelegate>());
    // The shared objects (the sound players among them) go while the host's audio is still there,
    // not in the static teardown after it.
    velmora::Services::reset();
    return status;
}
