// velmora-matchd as an object: storage, the match rules, accounts, the routes, the long polls and
// the time-out sweep, served over HTTP until stopped. Tests run it in-process on a free port.
#pragma once

#include "kit/foundation/Expected.h"
#include "matchservice/MatchStore.h"
#include "server/ServerOptions.h"
#include "server/limits/SignInLimiter.h"

#include <functional>
#include <memory>

namespace velmora::matchd {

struct MatchServerSetup {
    ServerOptions options;
    // Wall time in seconds since 1970 for tokens, turns and sign-in limits; the real clock when empty.
    std::function<double()> now;
    SignInLimits signInLimits;
    // Long polls hold a worker each for up to half a minute, so the pool is far larger than the cores;
    // they may take at most three quarters of it, so the rest always answers.
    std::size_t workerThreads = 512;
    // Bytes of large answer bodies the workers hold at once: slow readers each keep theirs until they
    // have read it, and an answer past this waits briefly, then is refused 503.
    std::size_t answerBytesAtOnce = 256u << 20;
    // One answer of a player's match list: a page of at most these many matches and bytes.
    matchservice::MatchPageBounds matchListPage{};
};

class MatchServer {
public:
    // Opens the storage; nothing listens yet.
    static kit::Expected<std::unique_ptr<MatchServer>> open(MatchServerSetup setup);
    ~MatchServer();

    // Binds the listening socket and starts the sweep; answers the port (the one chosen for port 0).
    kit::Expected<int> bind();
    // Serves on the calling thread until stop(); false when the socket failed.
    bool serve();
    // Safe from any thread: wakes the long polls, stops the sweep, ends serve().
    void stop();

private:
    struct Parts;
    explicit MatchServer(std::unique_ptr<Parts> parts);
    void installRoutes();
    void sweep();

    std::unique_ptr<Parts> parts_;
};

} // namespace velmora::matchd
