// velmora-matchd: the match server of Velmora Online.
#include "kit/foundation/Log.h"
#include "server/MatchServer.h"
#include "server/ServerOptions.h"

#include <csignal>
#include <cstdio>
#include <pthread.h>
#include <thread>

using namespace velmora::matchd;

int main(int argc, char** argv) {
    auto commandLine = ServerOptionsParser::parse(std::vector<std::string>(argv + 1, argv + argc));
    if (!commandLine) {
        std::fprintf(stderr, "velmora-matchd: %s\n", commandLine.error().message.c_str());
        return 2;
    }
    if (auto* print = std::get_if<PrintAndExit>(&*commandLine)) {
        std::fputs(print->text.c_str(), stdout);
        return 0;
    }
    const auto& options = std::get<ServerOptions>(*commandLine);

    // Every thread started from here on leaves SIGINT and SIGTERM to the one that waits for them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    auto server = MatchServer::open({options, {}, {}});
    if (!server) {
        std::fprintf(stderr, "velmora-matchd: %s\n", server.error().message.c_str());
        return 1;
    }
    auto port = (*server)->bind();
    if (!port) {
        std::fprintf(stderr, "velmora-matchd: %s\n", port.error().message.c_str());
        return 1;
    }
    kit::logInfo("velmora-matchd listening on " + options.listenAddress + " port " + std::to_string(*port));

    std::thread stopper([&] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        kit::logInfo("velmora-matchd stopping");
        (*server)->stop();
    });
    const bool served = (*server)->serve();
    // serve() also ends on a socket failure: wake the waiting thread so it can be joined.
    pthread_kill(stopper.native_handle(), SIGTERM);
    stopper.join();
    return served ? 0 : 1;
}
