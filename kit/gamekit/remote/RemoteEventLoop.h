// The long poll on the server's events while a player is signed in: one thread of its own, so a
// poll held open by the server never holds up other requests or the frame. Events and a rejected
// token are handed to the main thread; errors back off. Stopping (or destroying the loop) ends the
// thread within about a second without waiting for it.
#pragma once

#include "kit/foundation/RetryBackoff.h"
#include "kit/gamekit/MatchEvent.h"
#include "kit/gamekit/TurnBasedMatch.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kit {

struct RemoteEventLoopOptions {
    std::string address;
    std::string token;
    // How long the server may hold one poll open (seconds, at most 30).
    double wait = 25;
    // The waits after errors.
    RetryBackoff retryBackoff;
    // Set by each poll: whether the server could not be reached. Shared with the service.
    std::shared_ptr<std::atomic<bool>> unreachable;
};

class RemoteEventLoop {
public:
    // An event with its match as it stands after it; on the main thread.
    using EventHandler = std::function<void(const MatchEvent& event, const TurnBasedMatch& match)>;
    // The server no longer takes the token; on the main thread, after which the loop has stopped.
    using RejectedHandler = std::function<void()>;

    RemoteEventLoop(RemoteEventLoopOptions options, EventHandler onEvent, RejectedHandler onRejected);
    ~RemoteEventLoop();
    RemoteEventLoop(const RemoteEventLoop&) = delete;
    RemoteEventLoop& operator=(const RemoteEventLoop&) = delete;

    void stop();
    // Another request was just answered: a poll waiting out an error goes again at once. Any thread.
    void retryNow();

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
};

} // namespace kit
