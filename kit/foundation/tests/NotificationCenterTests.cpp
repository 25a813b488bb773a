/*
 * Tests NotificationCenter: matching observers by name and sender, the hasObservers query,
 * userInfo delivery, Observation tokens that end an observation when reset, moved or destroyed,
 * removal and addition during a post, and posts from worker threads that reach observers only when
 * the main run loop runs. The fixture's record helper logs each call as who:name into calls.
 */
#include "kit/foundation/DispatchQueue.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/RunLoop.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace kit {
namespace {

class NotificationCenterTest : public ::testing::Test {
protected:
    NotificationCenter center;
    std::vector<std::string> calls;
    int senderA = 0, senderB = 0;
    // Captures who by value, so each observer keeps its own label after record returns.
    auto record(std::string who) {
        return [this, who](const Notification& n) { calls.push_back(who + ":" + n.name); };
    }
};

TEST_F(NotificationCenterTest, MatchesByNameAndSender) {
    // An empty name matches every name and a null sender matches every sender. Each token is kept
    // in a variable, because the observation ends when the token is destroyed.
    auto everythingFromA = center.addObserver("", &senderA, record("everythingFromA"));
    auto any = center.addObserver("changed", nullptr, record("any"));
    auto fromA = center.addObserver("changed", &senderA, record("fromA"));
    auto all = center.addObserver("", nullptr, record("all"));
    // changed from A reaches all four observers, changed from B only any and all, other from A
    // reaches everythingFromA and all, and other with no sender reaches only all.
    center.post("changed", &senderA);
    center.post("changed", &senderB);
    center.post("other", &senderA);
    center.post("other");
    // Each post reaches its observers in the order they were added.
    EXPECT_EQ(calls, (std::vector<std::string>{"everythingFromA:changed", "any:changed", "fromA:changed",
                                               "all:changed", "any:changed", "all:changed",
                                               "everythingFromA:other", "all:other", "all:other"}));
}

TEST_F(NotificationCenterTest, SaysWhetherAPostWouldReachAnObserver) {
    EXPECT_FALSE(center.hasObservers("changed", &senderA));
    const struct {
        const char* name;
        const void* sender;
    } observed[] = {{"changed", &senderA}, {"changed", nullptr}, {"", &senderA}, {"", nullptr}};
    for (const auto& o : observed) {
        auto token = center.addObserver(o.name, o.sender, record("o"));
        EXPECT_TRUE(center.hasObservers("changed", &senderA)) << "observing '" << o.name << "'";
        EXPECT_EQ(center.hasObservers("other", &senderB), std::string(o.name).empty() && !o.sender)
            << "observing '" << o.name << "'";
        token.reset();
        EXPECT_FALSE(center.hasObservers("changed", &senderA)) << "once the observation ends";
    }
}

TEST_F(NotificationCenterTest, UserInfoArrives) {
    Value level;
    auto o = center.addObserver("level", nullptr, [&](const Notification& n) { level = n.userInfo.at("value"); });
    // The third argument becomes the notification's userInfo.
    center.post("level", nullptr, {{"value", Value(3)}});
    EXPECT_EQ(level, Value(3));
}

TEST_F(NotificationCenterTest, TokenEndsObservationAlsoWhenMovedOrReset) {
    auto first = center.addObserver("n", nullptr, record("first"));
    Observation moved = std::move(first);
    // The moved-from token is inactive, so destroying it will not end the observation now held by
    // moved.
    EXPECT_FALSE(first.active());
    center.post("n");
    moved.reset();
    center.post("n");
    {
        auto scoped = center.addObserver("n", nullptr, record("scoped"));
    }
    center.post("n");
    // first:n is the only call: the post after reset and the post after the block reach nobody.
    EXPECT_EQ(calls, (std::vector<std::string>{"first:n"}));
}

TEST_F(NotificationCenterTest, ObserverRemovedDuringAPostIsNotCalled) {
    // The first observer destroys the object owning the second: the second must not be reached.
    struct Owner {
        Observation token;
        std::vector<std::string>* calls;
    };
    auto owner = std::make_unique<Owner>();
    owner->calls = &calls;
    auto killer = center.addObserver("n", nullptr, [&](const Notification&) {
        calls.push_back("killer");
        // Destroying owner destroys its token, which ends the victim's observation in the middle
        // of the post; calling the victim anyway would use the freed Owner through raw.
        owner.reset();
    });
    owner->token = center.addObserver("n", nullptr, [raw = owner.get()](const Notification&) { raw->calls->push_back("victim"); });
    center.post("n");
    EXPECT_EQ(calls, (std::vector<std::string>{"killer"}));
}

TEST_F(NotificationCenterTest, ObserverCanRemoveItselfAndAddedOnesWaitForTheNextPost) {
    Observation self;
    Observation added;
    self = center.addObserver("n", nullptr, [&](const Notification&) {
        calls.push_back("self");
        // Ends its own observation and adds another from inside the callback. The new observer is
        // first called by the second post, and self is not called again.
        self.reset();
        added = center.addObserver("n", nullptr, record("added"));
    });
    center.post("n");
    center.post("n");
    EXPECT_EQ(calls, (std::vector<std::string>{"self", "added:n"}));
}

TEST_F(NotificationCenterTest, TokenMayOutliveTheCentre) {
    Observation survivor;
    {
        NotificationCenter shortLived;
        survivor = shortLived.addObserver("n", nullptr, record("x"));
    }
    // The test passes if resetting the token after its centre has been destroyed does not crash.
    survivor.reset();
    SUCCEED();
}

TEST_F(NotificationCenterTest, PostsFromWorkersArriveOnTheMainThread) {
    RunLoop::sharedInstance().useVirtualClock();
    bool onMain = false;
    auto o = center.addObserver("done", nullptr, [&](const Notification&) { onMain = isMainThread(); });
    DispatchQueue::global().async([&] { center.post("done"); });
    // Once the worker has finished, the observer has not yet run on the main thread; it does when
    // the main run loop is drained below.
    DispatchQueue::waitUntilAllIdle();
    EXPECT_FALSE(onMain);
    RunLoop::sharedInstance().runUntilIdle();
    EXPECT_TRUE(onMain);
}

} // namespace
} // namespace kit
