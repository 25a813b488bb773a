#include "kit/gamekit/remote/RemoteEventLoop.h"

#include "kit/foundation/Log.h"
#include "kit/foundation/PercentEncoding.h"
#include "kit/foundation/RetryBackoff.h"
#include "kit/foundation/RunLoop.h"
#include "kit/gamekit/MatchServiceError.h"
#include "kit/gamekit/remote/RemoteCall.h"
#include "kit/matchwire/MatchJson.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace kit {

namespace {
// Beyond the server's wait, time for the answer to travel.
constexpr double kPollMargin = 15;
constexpr double kMatchTimeout = 30;
// A server that answers a poll at once with nothing (no long polls behind a proxy, or a restart) is
// asked again at most this often.
constexpr double kQuietPollInterval = 1;

// One event per match, in the order of each match's first: its match is fetched once, as it stands
// now, whatever happened to it meanwhile. An end among them is the one told.
std::vector<MatchEvent> oneEventPerMatch(const std::vector<MatchEvent>& events) {
    std::vector<MatchEvent> merged;
    for (const auto& event : events) {
        auto same = std::find_if(merged.begin(), merged.end(),
                                 [&](const auto& known) { return known.matchID == event.matchID; });
        if (same == merged.end()) {
            merged.push_back(event);
            continue;
        }
        same->becameActive = same->becameActive || event.becameActive;
        if (event.kind == MatchEventKind::Ended) same->kind = event.kind;
    }
    return merged;
}
} // namespace

// Owned jointly by the loop and its thread, so the thread never touches a destroyed loop.
struct RemoteEventLoop::Shared : std::enable_shared_from_this<Shared> {
    RemoteEventLoopOptions options;
    EventHandler onEvent;
    RejectedHandler onRejected;
    std::atomic<bool> stopped{false};
    // Under `mutex`: a request elsewhere succeeded, so waiting out an error is pointless.
    bool retryRequested = false;
    // Set on the main thread: what the thread posted after it is dropped there.
    bool stoppedByOwner = false;
    std::mutex mutex;
    std::condition_variable wake;

    void run();
    // Waits `seconds` unless stopped or, when `wokenByRetry`, asked to retry first; false when stopped.
    bool pause(double seconds, bool wokenByRetry = true) {
        std::unique_lock lock(mutex);
        wake.wait_for(lock, std::chrono::duration<double>(seconds),
                      [this, wokenByRetry] { return stopped.load() || (wokenByRetry && retryRequested); });
        retryRequested = false;
        return !stopped;
    }
    Expected<Value> send(const RemoteCall& call, double timeout) {
        return call.sendTo(options.address, options.token, timeout, &stopped);
    }
    void deliver(const std::vector<MatchEvent>& events);
};

void RemoteEventLoop::Shared::run() {
    const double wait = std::clamp(options.wait, 0.0, 30.0);
    const RemoteCall poll{"GET", "/v1/events?wait=" + std::to_string(static_cast<int>(wait)), std::nullopt};
    RetryBackoff backoff = options.retryBackoff;
    while (!stopped) {
        const auto polled = std::chrono::steady_clock::now();
        auto answer = send(poll, wait + kPollMargin);
        if (stopped) return;
        if (options.unreachable)
            *options.unreachable = !answer && isMatchServiceError(answer.error(), MatchServiceErrorCode::NotAvailable);
        if (!answer) {
            if (isMatchServiceError(answer.error(), MatchServiceErrorCode::NotAuthenticated)) {
                stopped = true;
                dispatchMain([self = shared_from_this()] {
                    if (!self->stoppedByOwner) self->onRejected();
                });
                return;
            }
            logWarning("Velmora Online events: " + answer.error().message);
            if (!pause(backoff.takeDelay())) return;
            continue;
        }
        backoff.reset();
        auto events = MatchJson::listFromJson<MatchEvent>((*answer)["events"]);
        if (!events) {
            logWarning("Velmora Online events: " + events.error().message);
            if (!pause(backoff.firstDelay())) return;
            continue;
        }
        if (events->empty()) {
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - polled;
            if (took.count() < kQuietPollInterval && !pause(kQuietPollInterval - took.count(), false)) return;
            continue;
        }
        deliver(oneEventPerMatch(*events));
    }
}

void RemoteEventLoop::Shared::deliver(const std::vector<MatchEvent>& events) {
    for (const auto& event : events) {
        if (stopped) return;
        auto answer = send(RemoteCall{"GET", "/v1/matches/" + percentEncoded(event.matchID), std::nullopt},
                           kMatchTimeout);
        if (!answer) continue; // removed meanwhile, or out of reach: the next load shows it
        auto match = MatchJson::fromJson<TurnBasedMatch>((*answer)["match"]);
        if (!match) continue;
        dispatchMain([self = shared_from_this(), event, match = std::move(*match)] {
            if (!self->stoppedByOwner) self->onEvent(event, match);
        });
    }
}

void RemoteEventLoop::retryNow() {
    {
        std::lock_guard lock(shared_->mutex);
        shared_->retryRequested = true;
    }
    shared_->wake.notify_all();
}

RemoteEventLoop::RemoteEventLoop(RemoteEventLoopOptions options, EventHandler onEvent,
                                 RejectedHandler onRejected)
    : shared_(std::make_shared<Shared>()) {
    shared_->options = std::move(options);
    shared_->onEvent = std::move(onEvent);
    shared_->onRejected = std::move(onRejected);
    std::thread([shared = shared_] { shared->run(); }).detach();
}

RemoteEventLoop::~RemoteEventLoop() {
    stop();
}

void RemoteEventLoop::stop() {
    {
        std::lock_guard lock(shared_->mutex);
        shared_->stopped = true;
    }
    shared_->stoppedByOwner = true;
    shared_->wake.notify_all();
}

} // namespace kit
