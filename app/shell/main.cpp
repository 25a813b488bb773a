#include "app/shell/CommandLine.h"
#include "app/shell/ProgramStart.h"
#include "core/services/Services.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/Log.h"
#include "kit/host/SdlHost.h"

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
    if (!kit::SdlHost::hasDisplay()) {
        std::fprintf(stderr, "%s: no display (neither DISPLAY nor WAYLAND_DISPLAY is set)\n", program.c_str());
        return 1;
    }
    kit::SdlHost host(line.value().hostOptions(), "Velmora",
                      kit::Bundle::sharedInstance().pathForResource("app-icon", "png").value_or(""));
    const auto start = velmora::ProgramStart::begin([] { kit::SdlHost::requestQuit(); });
    if (start.isRefused()) {
        std::fprintf(stderr, "%s: %s\n", program.c_str(), start.refusal().c_str());
        // Started from the desktop's menu there is no terminal: the game's window tells why.
        if (!kit::SdlHost::showsWindows()) return 1;
    }
    const int status = start.exitStatus(host.run(start.delegate()));
    // The shared objects (the sound players among them) go while the host's audio is still there,
    // not in the static teardown after it.
    velmora::Services::reset();
    return status;
}
