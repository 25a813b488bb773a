/*
 * Keeps the pending game-event handlers and the callbacks that wait for them to drain. Removing
 * the last handler, directly or through emptyQueue, runs those callbacks, and a callback added
 * while nothing is pending runs at once.
 */
#include "core/game/GameEventHandlerQueue.h"

#include "core/services/Services.h"

#include <algorithm>

namespace velmora {

std::shared_ptr<GameEventHandlerQueue> Services::gameEventHandlerQueue() {
    return shared<GameEventHandlerQueue>([] { return std::make_shared<GameEventHandlerQueue>(); });
}

void GameEventHandlerQueue::reset() {
    scheduledHandlers_.clear();
    blocks_.clear();
}

void GameEventHandlerQueue::addScheduledGameEventHandler(std::shared_ptr<ScheduledGameEventHandler> handler) {
    if (handler) scheduledHandlers_.push_back(std::move(handler));
}

void GameEventHandlerQueue::removeScheduledGameEventHandler(const ScheduledGameEventHandler* handler) {
    std::erase_if(scheduledHandlers_, [handler](const auto& pending) { return pending.get() == handler; });
    // This runs even when the handler was not in the list, as long as the list ends up empty.
    if (scheduledHandlers_.empty()) runDeferredCallbacks();
}

void GameEventHandlerQueue::executeWhenQueueIsEmpty(std::function<void()> callback) {
    if (!callback) return;
    if (isQueueEmpty()) {
        callback();
        return;
    }
    blocks_.push_back(std::move(callback));
}

void GameEventHandlerQueue::emptyQueue() {
    while (!scheduledHandlers_.empty()) {
        // Keep the handler alive: performing it usually removes it from the list.
        auto first = scheduledHandlers_.front();
        first->performEvent(*this);
        removeScheduledGameEventHandler(first.get());
    }
}

void GameEventHandlerQueue::runDeferredCallbacks() {
    // Callbacks deferred while these run (a new handler was registered) wait for the next emptying.
    auto due = std::move(blocks_);
    // A moved-from vector is only valid, not surely empty, so it is cleared before callbacks may
    // append to it.
    blocks_.clear();
    for (auto& callback : due) callback();
}

} // namespace velmora
