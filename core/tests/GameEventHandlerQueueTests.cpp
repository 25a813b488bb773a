/*
 * Tests the deferral rule of GameEventHandlerQueue. Work passed to executeWhenQueueIsEmpty runs at
 * once when no handler is scheduled; otherwise it waits until the last scheduled handler is
 * removed, and then runs in the order it was given. The fixture records each run by name in ran.
 * The tests schedule PendingAnimation handlers and take them out by hand. SelfRemovingHandler
 * removes itself while it is being performed, which checks that emptyQueue copes with its list
 * changing during the pass.
 */
#include "GameTestSupport.h"

#include <string>
#include <vector>

namespace velmora::test {
namespace {

class QueueTest : public GameTest {
protected:
    GameEventHandlerQueue queue;
    std::vector<std::string> ran;
    // The returned callback appends name to ran and captures this, so it must run while the
    // fixture still exists.
    std::function<void()> record(std::string name) {
        return [this, name] { ran.push_back(name); };
    }
};

class SelfRemovingHandler : public ScheduledGameEventHandler {
public:
    explicit SelfRemovingHandler(std::vector<std::string>& log, std::string name) : log_(log), name_(std::move(name)) {}
    void performEvent(GameEventHandlerQueue& queue) override {
        log_.push_back(name_);
        // Removing itself from inside performEvent is the case the emptyQueue test relies on.
        queue.removeScheduledGameEventHandler(this);
    }

private:
    std::vector<std::string>& log_;
    std::string name_;
};

TEST_F(QueueTest, RunsAtOnceWhenNothingIsPending) {
    queue.executeWhenQueueIsEmpty(record("now"));
    // A null callback is accepted and adds nothing to ran.
    queue.executeWhenQueueIsEmpty(nullptr);
    EXPECT_EQ(ran, std::vector<std::string>{"now"});
    EXPECT_TRUE(queue.isQueueEmpty());
}

TEST_F(QueueTest, DefersUntilTheLastHandlerLeavesThenRunsInOrder) {
    auto first = std::make_shared<PendingAnimation>();
    auto second = std::make_shared<PendingAnimation>();
    queue.addScheduledGameEventHandler(first);
    queue.addScheduledGameEventHandler(second);
    // first is scheduled twice, so three entries are pending before any removal.
    queue.addScheduledGameEventHandler(first);
    queue.executeWhenQueueIsEmpty(record("a"));
    queue.executeWhenQueueIsEmpty(record("b"));

    queue.removeScheduledGameEventHandler(first.get()); // both of its entries go
    EXPECT_EQ(queue.scheduledHandlers().size(), 1u);
    EXPECT_TRUE(ran.empty());
    queue.removeScheduledGameEventHandler(second.get());
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b"}));

    queue.removeScheduledGameEventHandler(second.get()); // nothing left to run twice
    EXPECT_EQ(ran.size(), 2u);
}

TEST_F(QueueTest, WorkDeferredWhileDeferredWorkRunsWaitsForTheNextEmptying) {
    auto animation = std::make_shared<PendingAnimation>();
    auto later = std::make_shared<PendingAnimation>();
    queue.addScheduledGameEventHandler(animation);
    // This deferred work schedules a new handler and more deferred work while it runs. The queue
    // is then no longer empty, so "next turn end" waits for later, while "second", queued earlier,
    // still runs in the same flush.
    queue.executeWhenQueueIsEmpty([&] {
        ran.push_back("turn end");
        queue.addScheduledGameEventHandler(later);
        queue.executeWhenQueueIsEmpty(record("next turn end"));
    });
    queue.executeWhenQueueIsEmpty(record("second"));

    queue.removeScheduledGameEventHandler(animation.get());
    EXPECT_EQ(ran, (std::vector<std::string>{"turn end", "second"}));
    queue.removeScheduledGameEventHandler(later.get());
    EXPECT_EQ(ran, (std::vector<std::string>{"turn end", "second", "next turn end"}));
}

TEST_F(QueueTest, EmptyQueuePerformsEveryHandlerThenTheDeferredWork) {
    std::vector<std::string> log;
    auto plain = std::make_shared<PendingAnimation>();
    queue.addScheduledGameEventHandler(plain);
    queue.addScheduledGameEventHandler(std::make_shared<SelfRemovingHandler>(log, "removes itself"));
    queue.executeWhenQueueIsEmpty([&] { log.push_back("turn end"); });

    // Each handler is performed once, and the deferred work runs only after all of them are gone.
    queue.emptyQueue();
    EXPECT_EQ(plain->performed, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"removes itself", "turn end"}));
    EXPECT_TRUE(queue.isQueueEmpty());
}

TEST_F(QueueTest, ResetDropsHandlersAndDeferredWork) {
    queue.addScheduledGameEventHandler(std::make_shared<PendingAnimation>());
    queue.executeWhenQueueIsEmpty(record("dropped"));
    // After reset, the "dropped" callback must not run, even when a later emptyQueue empties the
    // queue.
    queue.reset();
    EXPECT_TRUE(queue.isQueueEmpty());
    queue.addScheduledGameEventHandler(std::make_shared<PendingAnimation>());
    queue.emptyQueue();
    EXPECT_TRUE(ran.empty());
}

} // namespace
} // namespace velmora::test
