/*
 * Tests the shared RunLoop under a virtual clock: the order of immediate and delayed work,
 * cancellation by owner and key, runUntilIdle waiting on worker queues, frame observers, and what
 * a host event loop reads from the loop. Time moves only through advance and runUntilIdle, and
 * Clock::mediaTime reports that virtual time. The loop is a process-wide singleton, so the fixture
 * resets it before and after each test. The last tests check DispatchQueue order and once.
 */
#include "kit/foundation/Clock.h"
#include "kit/foundation/DispatchQueue.h"
#include "kit/foundation/RunLoop.h"

#include <atomic>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kit {
namespace {

class RunLoopTest : public ::testing::Test {
protected:
    // useVirtualClock drops pending work and resets the time (to 0 by default, as the 0.1 in the
    // first test shows), so no test sees another's leftovers.
    void SetUp() override { loop.useVirtualClock(); }
    void TearDown() override { loop.useVirtualClock(); }

    RunLoop& loop = RunLoop::sharedInstance();
    std::vector<std::string> order;
    auto note(std::string what) {
        // Copies the label and captures the fixture, so the returned work appends to order
        // whenever it runs.
        return [this, what] { order.push_back(what); };
    }
};

TEST_F(RunLoopTest, RunsDueWorkInTimeOrderWithTiesInSchedulingOrder) {
    dispatchAfter(0.3, note("c"));
    dispatchAfter(0.1, note("a1"));
    dispatchMain(note("now"));
    dispatchAfter(0.1, note("a2"));
    dispatchAfter(0, note("next pass"));
    loop.advance(0.1);
    // Immediate work runs first and a zero delay next, then the two 0.1 items in the order they
    // were scheduled; c at 0.3 is not yet due.
    EXPECT_EQ(order, (std::vector<std::string>{"now", "next pass", "a1", "a2"}));
    EXPECT_DOUBLE_EQ(Clock::mediaTime(), 0.1);
    // 0.1 + 0.19 = 0.29 is still short of 0.3; the last 0.01 reaches it.
    loop.advance(0.19);
    EXPECT_EQ(order.size(), 4u);
    loop.advance(0.01);
    EXPECT_EQ(order.back(), "c");
}

TEST_F(RunLoopTest, WorkScheduledWhileRunningRunsAtItsOwnTime) {
    dispatchAfter(0.5, [&] {
        // to_string(0.5) gives "0.500000", and the first four characters give "0.50".
        order.push_back("first at " + std::to_string(Clock::mediaTime()).substr(0, 4));
        dispatchAfter(0.25, [&] { order.push_back("second at " + std::to_string(Clock::mediaTime()).substr(0, 4)); });
        // Work posted for now from inside due work runs in the same advance, before the 0.25 delay
        // that falls at 0.75.
        dispatchMain(note("same instant"));
    });
    loop.advance(1);
    EXPECT_EQ(order, (std::vector<std::string>{"first at 0.50", "same instant", "second at 0.75"}));
}

TEST_F(RunLoopTest, DelaysAddingUpToTheTargetAreNotLostToRounding) {
    // 0.1 + 0.2 is not exactly 0.3 in double arithmetic, yet the nested work must still run within
    // advance(0.3).
    dispatchAfter(0.1, [&] { dispatchAfter(0.2, note("at 0.3")); });
    loop.advance(0.3);
    EXPECT_EQ(order, (std::vector<std::string>{"at 0.3"}));
}

TEST_F(RunLoopTest, CancelPerformsRemovesOnlyThatOwnerAndKey) {
    int owner = 0, other = 0;
    performAfter(&owner, "hide", 1, note("hide"));
    performAfter(&owner, "hide", 2, note("hide again"));
    performAfter(&owner, "show", 1, note("show"));
    performAfter(&other, "hide", 1, note("other hide"));
    // Removes both of the owner's "hide" entries and nothing else; its "show" and the other
    // owner's "hide" still run.
    cancelPerforms(&owner, "hide");
    loop.advance(3);
    EXPECT_EQ(order, (std::vector<std::string>{"show", "other hide"}));

    order.clear();
    performAfter(&owner, "a", 1, note("a"));
    performAfter(&owner, "b", 1, note("b"));
    cancelAllPerforms(&owner);
    // After cancelAllPerforms nothing is left, so runUntilIdle returns true without running
    // anything.
    EXPECT_TRUE(loop.runUntilIdle());
    EXPECT_TRUE(order.empty());
}

TEST_F(RunLoopTest, CancelFromInsideEarlierWorkAtTheSameInstant) {
    int owner = 0;
    // Scheduled before the perform for the same instant, this runs first and cancels it.
    dispatchAfter(1, [&] { cancelPerforms(&owner, "k"); });
    performAfter(&owner, "k", 1, note("cancelled"));
    loop.advance(1);
    EXPECT_TRUE(order.empty());
}

TEST_F(RunLoopTest, RunUntilIdleWaitsForWorkersAndWhatTheyPost) {
    std::atomic<int> computed{0};
    DispatchQueue::global().async([&] {
        computed = 42;
        dispatchMain([&] { dispatchAfter(2, note("result " + std::to_string(computed.load()))); });
    });
    // runUntilIdle waits for the worker, then runs what the worker posted, including the delay of
    // 2, which leaves virtual time at 2.
    EXPECT_TRUE(loop.runUntilIdle());
    EXPECT_EQ(order, (std::vector<std::string>{"result 42"}));
    EXPECT_DOUBLE_EQ(Clock::mediaTime(), 2);
}

TEST_F(RunLoopTest, WorkersTakeNoVirtualTime) {
    // "0.000000" cut to three characters gives "0.0": a worker's post sees the clock unmoved.
    DispatchQueue::serial("test.serial").async([&] { dispatchMain(note("posted at " + std::to_string(Clock::mediaTime()).substr(0, 3))); });
    loop.advance(0);
    EXPECT_EQ(order, (std::vector<std::string>{"posted at 0.0"}));
}

TEST_F(RunLoopTest, RunUntilIdleGivesUpOnEndlessRescheduling) {
    std::function<void()> tick = [&] { dispatchAfter(1, tick); };
    dispatchAfter(1, tick);
    // tick reschedules itself forever, so runUntilIdle stops at its limit of 10 seconds of virtual
    // time and returns false.
    EXPECT_FALSE(loop.runUntilIdle(10));
    EXPECT_NEAR(Clock::mediaTime(), 10, 1e-9);
}

TEST_F(RunLoopTest, FrameObserversSeeEachFrameAndTheEndOfAdvance) {
    std::vector<double> frames;
    auto observation = loop.addFrameObserver([&](double t) {
        frames.push_back(t);
        return false;
    });
    loop.advance(0.06);
    ASSERT_EQ(frames.size(), 4u); // 1/60, 2/60, 3/60 and the end
    EXPECT_NEAR(frames[0], 1.0 / 60, 1e-9);
    EXPECT_NEAR(frames[2], 3.0 / 60, 1e-9);
    EXPECT_NEAR(frames[3], 0.06, 1e-9);
    // From 0.06 to 0.07 the next frame step is 4/60, about 0.0667, followed by the end at 0.07;
    // the earlier end at 0.06 is not repeated.
    loop.advance(0.01);
    EXPECT_EQ(frames.size(), 6u) << "4/60 and the new end, not 0.06 again";
    // A zero advance still reports one frame at the current time, 0.07.
    loop.advance(0);
    ASSERT_EQ(frames.size(), 7u);
    EXPECT_NEAR(frames[6], 0.07, 1e-9);
    // Resetting the observation unregisters the observer.
    observation.reset();
    loop.advance(1);
    EXPECT_EQ(frames.size(), 7u);
}

TEST_F(RunLoopTest, RunUntilIdleStepsFramesWhileAnObserverIsBusy) {
    double animationEnd = -1;
    double lastFrame = 0;
    auto observation = loop.addFrameObserver([&](double t) {
        lastFrame = t;
        // Returning true asks for another frame, so the observer stays busy once animationEnd is
        // set and until a frame reaches it.
        return animationEnd >= 0 && t < animationEnd;
    });
    // Sets the end to 1 + 0.5 = 1.5, so runUntilIdle must keep stepping frames until one lands at
    // 1.5 or within one frame interval after it.
    dispatchAfter(1, [&] { animationEnd = Clock::mediaTime() + 0.5; });
    EXPECT_TRUE(loop.runUntilIdle());
    EXPECT_GE(lastFrame, 1.5 - 1e-9);
    EXPECT_LT(lastFrame, 1.5 + RunLoop::kFrameInterval);
}

TEST_F(RunLoopTest, UseVirtualClockDropsPendingWork) {
    dispatchAfter(1, note("stale"));
    loop.useVirtualClock(5);
    EXPECT_DOUBLE_EQ(Clock::mediaTime(), 5);
    EXPECT_FALSE(loop.hasPendingWork());
    loop.advance(2);
    EXPECT_TRUE(order.empty());
}

// Global and atomic so the captureless wake handler can count its calls, which may come from a
// worker thread.
std::atomic<int> wakeCalls{0};

// What a host sleeping in its own event loop relies on: the time to the next work, and a call for
// work posted from any thread.
TEST_F(RunLoopTest, AHostLearnsWhenWorkIsDueAndIsWokenForWorkFromOtherThreads) {
    // With no work pending, the wait is infinite.
    EXPECT_TRUE(std::isinf(loop.secondsUntilNextWork()));
    wakeCalls = 0;
    loop.setWakeHandler([] { ++wakeCalls; });
    dispatchAfter(2, note("later"));
    EXPECT_DOUBLE_EQ(loop.secondsUntilNextWork(), 2);
    loop.advance(0.5);
    EXPECT_DOUBLE_EQ(loop.secondsUntilNextWork(), 1.5);
    DispatchQueue::global().async([] { dispatchMain([] {}); });
    DispatchQueue::waitUntilAllIdle();
    // Two wake calls by this point, and the worker's post is due at once; after the handler is
    // cleared, no further calls are counted.
    EXPECT_EQ(wakeCalls, 2);
    EXPECT_DOUBLE_EQ(loop.secondsUntilNextWork(), 0);
    loop.setWakeHandler(nullptr);
    loop.runUntilIdle();
    EXPECT_EQ(wakeCalls, 2);

    // A pass says whether a frame observer wants the next frame.
    bool moving = true;
    auto observation = loop.addFrameObserver([&](double) { return moving; });
    // runOnce returns whether an observer asked for another frame.
    EXPECT_TRUE(loop.runOnce());
    moving = false;
    EXPECT_FALSE(loop.runOnce());
}

TEST(RunLoopThreads, MainThreadIsTheTestThread) {
    EXPECT_TRUE(isMainThread());
    // Starts true so the check fails if the job never ran.
    std::atomic<bool> onWorker{true};
    DispatchQueue::global().async([&] { onWorker = isMainThread(); });
    DispatchQueue::waitUntilAllIdle();
    EXPECT_FALSE(onWorker);
}

TEST(DispatchQueueTest, SerialQueueKeepsOrder) {
    std::vector<int> seen;
    auto& queue = DispatchQueue::serial("test.order");
    // serial hands back the same queue for the same label.
    EXPECT_EQ(&queue, &DispatchQueue::serial("test.order"));
    for (int i = 0; i < 100; ++i) queue.async([&seen, i] { seen.push_back(i); });
    DispatchQueue::waitUntilAllIdle();
    ASSERT_EQ(seen.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(seen[i], i);
}

TEST(DispatchQueueTest, OnceRunsOnceAcrossThreads) {
    OnceFlag flag;
    std::atomic<int> calls{0};
    // Sixteen jobs race on one flag, and only one of them runs the body.
    for (int i = 0; i < 16; ++i) DispatchQueue::global().async([&] { once(flag, [&] { ++calls; }); });
    DispatchQueue::waitUntilAllIdle();
    EXPECT_EQ(calls, 1);
}

} // namespace
} // namespace kit
