#include "app/shell/AppDelegate.h"
#include "app/shell/CommandLine.h"
#include "kit/foundation/Bundle.h"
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
    kit::SdlHost host(line.value().hostOptions(), "Velmora",
                      kit::Bundle::main().pathForResource("app-icon", "png").value_or(""));
    return host.run(std::make_shared<velmora::AppDelegate>());
}
