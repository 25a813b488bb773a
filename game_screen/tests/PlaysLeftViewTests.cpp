/*
 * Tests a row of small squares that shows plays left and the total of plays, driven by a virtual
 * clock and the shared handler queue from the card test fixture. Each test starts from a settled
 * row of four squares, with two plays left out of a total of two. The tests then check layout, the
 * order in which squares light, and how delayed, enqueued and immediate totals take turns. A
 * delayed total must hold the queue until it shows, so the queue's when-empty callback marks when
 * the turn may pass. Flushing the queue must apply the last total and leave no pending call
 * behind.
 */
#include "CardTestSupport.h"
#include "game_screen/cards/PlaysLeftView.h"

#include <gtest/gtest.h>
#include <string>

namespace velmora::test {
namespace {

const kit::Color kPlayerColor = kit::Color::rgba(0.9, 0.3, 0.2);

class PlaysLeftViewTest : public CardTest {
protected:
    // Four squares, two plays left and a total of two set without animation; advance(0) lets
    // anything due now run, so every test begins from "HH.." with nothing still to light.
    void SetUp() override {
        CardTest::SetUp();
        row = std::make_shared<PlaysLeftView>();
        row->setFrame({0, 0, 100, 10});
        row->setColor(kPlayerColor);
        row->setMaxCount(4);
        row->setCount(2);
        row->setTotalCountAnimated(2, false);
        window->addSubview(row);
        advance(0);
    }
    /// One letter per square: "H" highlighted and enabled, "e" enabled only, "." an outline.
    std::string look() const {
        std::string squares;
        for (const auto& tile : row->tiles())
            squares += tile->isEnabled() ? (tile->isHighlighted() ? 'H' : 'e') : '.';
        return squares;
    }
    bool rowInQueue() const {
        int found = 0;
        for (const auto& handler : queue().scheduledHandlers())
            found += handler.get() == row.get();
        // Being scheduled twice would mean a duplicate handler, which this records as a failure
        // besides answering whether the row is queued.
        EXPECT_LE(found, 1) << "the row is in the queue once at most";
        return found == 1;
    }

    std::shared_ptr<PlaysLeftView> row;
};

TEST_F(PlaysLeftViewTest, LaysOutEvenSquaresCentredHalfASideApart) {
    struct Case {
        double width, height;
        double x0, y, side;
    };
    // An odd whole height gives an even side one point smaller, centred with halves rounded up.
    for (const Case& c : {Case{100, 10, 23, 0, 10}, Case{100, 11, 23, 1, 10}, Case{100, 16, 6, 0, 16}}) {
        row->setFrame({0, 0, c.width, c.height});
        row->layoutIfNeeded();
        for (std::size_t i = 0; i < 4; ++i) {
            // With width 100 and height 10, the four squares and three gaps of half a side take
            // 4×10 + 3×5 = 55 points, so the row starts at (100 − 55) / 2 = 22.5, rounded up to
            // 23; height 11 keeps side 10 and centres it at 0.5, rounded up to 1.
            kit::Rect expected{c.x0 + static_cast<double>(i) * c.side * 1.5, c.y, c.side, c.side};
            EXPECT_EQ(row->tiles()[i]->frame(), expected) << c.height << " square " << i;
        }
    }
}

TEST_F(PlaysLeftViewTest, ShowsPlaysLeftAndTotalAndLightsNewPlaysLeftToRight) {
    EXPECT_EQ(look(), "HH..");
    row->setTotalCount(4);
    EXPECT_EQ(look(), "HH..") << "nothing lights in the same pass";
    // Letting the clock run at the same time lights one more square; the next one lights only
    // after time has passed, so new plays light from left to right.
    advance(0);
    EXPECT_EQ(look(), "HHe.");
    advance(0.1);
    EXPECT_EQ(look(), "HHee");
    row->setTotalCountAnimated(2, true);
    EXPECT_EQ(look(), "HH..") << "a lowered total turns squares into outlines at once";
    // Lowering the plays left to one leaves the second square enabled but no longer highlighted.
    row->setCount(1);
    EXPECT_EQ(look(), "He..");
}

TEST_F(PlaysLeftViewTest, ARefreshCancelsThePendingLightingOfItsSquares) {
    row->setTotalCount(4);
    row->setTotalCountAnimated(2, true);
    // Half a second is well past when both squares from the total of four would have lit, so
    // outlines here mean the lighting was cancelled, not just late.
    advance(0.5);
    EXPECT_EQ(look(), "HH..");
}

TEST_F(PlaysLeftViewTest, ADelayedTotalShowsAtItsTimeAndHoldsTheQueueUntilThen) {
    bool turnHandedOver = false;
    row->setTotalCountAnimatedAfterDelay(3, true, 0.5);
    // The callback stands for handing the turn over: it may run only once the row has left the
    // queue.
    queue().executeWhenQueueIsEmpty([&] { turnHandedOver = true; });
    EXPECT_TRUE(rowInQueue());
    // Just before the half-second delay the old total of two is still shown and the queue is still
    // held.
    advance(0.45);
    EXPECT_EQ(row->totalCount(), 2u);
    EXPECT_FALSE(turnHandedOver);
    advance(0.1);
    EXPECT_EQ(row->totalCount(), 3u);
    EXPECT_TRUE(turnHandedOver);
    EXPECT_FALSE(rowInQueue());
    EXPECT_FALSE(row->isSettingTotalCount());
}

TEST_F(PlaysLeftViewTest, TwoDelayedTotalsEachShowAtTheirOwnTimeInOrder) {
    // Both delays count from the same moment, so the totals are due at 0.5 and 0.8 seconds.
    row->setTotalCountAnimatedAfterDelay(3, true, 0.5);
    row->setTotalCountAnimatedAfterDelay(4, true, 0.8);
    EXPECT_TRUE(rowInQueue());
    advance(0.55);
    EXPECT_EQ(row->totalCount(), 3u) << "the first total, not the second one early";
    EXPECT_TRUE(rowInQueue()) << "the second total still holds the turn";
    // 0.55 + 0.3 = 0.85, which is past the second total's 0.8.
    advance(0.3);
    EXPECT_EQ(row->totalCount(), 4u);
    EXPECT_FALSE(rowInQueue());
    advance(1);
    EXPECT_EQ(row->totalCount(), 4u) << "the row ends on the last total";
}

TEST_F(PlaysLeftViewTest, AShorterLaterDelayStillEndsOnTheLastTotal) {
    row->setTotalCountAnimatedAfterDelay(4, true, 0.8);
    // The later call wins even with the shorter delay: once three shows at 0.2 the queue is
    // released, and the four due at 0.8 never overrides it.
    row->setTotalCountAnimatedAfterDelay(3, true, 0.2);
    advance(0.25);
    EXPECT_EQ(row->totalCount(), 3u);
    EXPECT_FALSE(rowInQueue());
    advance(1);
    EXPECT_EQ(row->totalCount(), 3u);
}

TEST_F(PlaysLeftViewTest, AFlushedQueueShowsTheLastTotalAtOnceAndNothingLater) {
    row->setTotalCountAnimatedAfterDelay(3, true, 0.5);
    row->setTotalCountAnimatedAfterDelay(4, true, 0.8);
    bool turnHandedOver = false;
    queue().executeWhenQueueIsEmpty([&] { turnHandedOver = true; });
    // Flushing stands for skipping all animation: the row must jump to the newest total, release
    // the queue and run the when-empty callback at once.
    queue().emptyQueue();
    EXPECT_EQ(row->totalCount(), 4u);
    EXPECT_TRUE(turnHandedOver);
    EXPECT_FALSE(rowInQueue());
    EXPECT_FALSE(row->isSettingTotalCount());
    // Setting a different total afterwards shows whether a delayed call for three or four still
    // fires later.
    row->setTotalCountAnimated(2, false);
    advance(1);
    EXPECT_EQ(row->totalCount(), 2u) << "no delayed call of the flushed totals is left";
}

TEST_F(PlaysLeftViewTest, ALargerUpdateWaitsBehindADelayedTotalAndASmallerOneDoesNot) {
    // The delayed total is not yet shown, so the row still shows two; the enqueued totals of three
    // and four are both larger than that.
    row->setTotalCountAnimatedAfterDelay(3, true, 0.5);
    row->enqueueTotalCountAnimated(3, true);
    row->enqueueTotalCountAnimated(4, true);
    EXPECT_EQ(row->totalCount(), 2u) << "larger totals wait";
    EXPECT_EQ(row->enqueuedTotalCount(), 4u) << "the later larger total replaces the earlier";
    advance(0.55);
    EXPECT_EQ(row->totalCount(), 4u) << "shown right after the delayed total";
    EXPECT_FALSE(row->enqueuedTotalCount());

    // Now the row shows four, so the enqueued one is smaller and shows at once, and the delayed
    // two still lands at its own time afterwards.
    row->setTotalCountAnimatedAfterDelay(2, true, 0.5);
    row->enqueueTotalCountAnimated(1, true);
    EXPECT_EQ(row->totalCount(), 1u) << "a total that is not larger shows at once";
    advance(0.55);
    EXPECT_EQ(row->totalCount(), 2u);
}

TEST_F(PlaysLeftViewTest, AnImmediateTotalComesAfterThePendingOnes) {
    row->setTotalCountAnimatedAfterDelay(4, true, 0.5);
    // A zero delay without animation applies three at once and, being the newest call, cancels the
    // four that was due at 0.5.
    row->setTotalCountAnimatedAfterDelay(3, false, 0);
    EXPECT_EQ(row->totalCount(), 3u);
    EXPECT_FALSE(rowInQueue());
    advance(1);
    EXPECT_EQ(row->totalCount(), 3u);
}

TEST_F(PlaysLeftViewTest, ARowGoneWithATotalPendingNeverHoldsTheQueueForEver) {
    row->setTotalCountAnimatedAfterDelay(3, true, 0.5);
    row->setTotalCountAnimatedAfterDelay(4, true, 0);
    row->setTotalCount(4);
    row->removeFromSuperview();
    // Only a weak pointer is kept, so the row can be freed only if no scheduled call still owns
    // it.
    std::weak_ptr<PlaysLeftView> gone = row;
    row.reset();
    advance(1);
    // The queue must empty by itself once the row is gone, or a later turn would never be handed
    // over.
    EXPECT_TRUE(queue().isQueueEmpty());
    EXPECT_TRUE(gone.expired());
}

TEST_F(PlaysLeftViewTest, PositionsOfSquaresAndPastTheEnd) {
    row->layoutIfNeeded();
    // Positions are square centres: square 0 spans 23 to 33, centre (28, 5); square 3 starts at 23
    // + 3 × 15 = 68, centre 73.
    EXPECT_EQ(row->microTilePositionAtIndex(0), (kit::Point{28, 5}));
    EXPECT_EQ(row->microTilePositionAtIndex(3), (kit::Point{73, 5}));
    EXPECT_EQ(row->microTilePositionAtIndex(4), (kit::Point{73, 5})) << "the last square, not the corner";
    EXPECT_EQ(row->microTilePositionAtIndex(99), (kit::Point{73, 5}));
    // With no squares there is no last square to fall back on, so the origin comes back.
    row->setMaxCount(0);
    EXPECT_EQ(row->microTilePositionAtIndex(0), (kit::Point{0, 0}));
}

} // namespace
} // namespace velmora::test
