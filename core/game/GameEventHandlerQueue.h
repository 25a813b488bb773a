#pragma once

#include "core/game/ScheduledGameEventHandler.h"

#include <functional>
#include <memory>
#include <vector>

namespace velmora {

/// The shared list of pending event handlers; work deferred on it runs once no handler is left.
/// Main thread only.
class GameEventHandlerQueue {
public:
    GameEventHandlerQueue() = default;

    /// Drops every pending handler and every deferred callback.
    void reset();

    void addScheduledGameEventHandler(std::shared_ptr<ScheduledGameEventHandler> handler);
    /// Removes every occurrence of the handler; when none is left, runs the deferred callbacks in order.
    void removeScheduledGameEventHandler(const ScheduledGameEventHandler* handler);
    void removeScheduledGameEventHandler(const std::shared_ptr<ScheduledGameEventHandler>& handler) {
        removeScheduledGameEventHandler(handler.get());
    }

    /// Runs the callback now when no handler is pending, else once the last pending handler is removed.
    void executeWhenQueueIsEmpty(std::function<void()> callback);

    bool isQueueEmpty() const { return scheduledHandlers_.empty(); }

    /// Performs and removes every pending handler, first to last, so deferred work runs at once.
    void emptyQueue();

    const std::vector<std::shared_ptr<ScheduledGameEventHandler>>& scheduledHandlers() const {
        return scheduledHandlers_;
    }

private:
    void runDeferredCallbacks();

    std::vector<std::shared_ptr<ScheduledGameEventHandler>> scheduledHandlers_;
    std::vector<std::function<void()>> blocks_;
};

} // namespace velmora
