#pragma once

namespace velmora {

class GameEventHandlerQueue;

/// A pending event (usually an animation) that the turn switch waits for; it leaves the queue when done.
class ScheduledGameEventHandler {
public:
    virtual ~ScheduledGameEventHandler() = default;

    /// Brings the event to its end at once; called when the queue is flushed.
    virtual void performEvent(GameEventHandlerQueue& queue) = 0;
};

} // namespace velmora
