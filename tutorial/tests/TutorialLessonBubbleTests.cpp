// Where the bundled lesson's bubble stands against the squares each beat talks about, and what it
// tells a player who taps the wrong square.
#include "TutorialScreenTestSupport.h"
#include "core/game/Gameboard.h"
#include "core/game/Tile.h"
#include "core/services/Localization.h"
#include "game_screen/cards/BasePlayerCard.h"
#include "tutorial/bubble/TutorialPopoverView.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>
#include <string>

using namespace velmora;
using namespace velmora::test;

namespace {

// Sets both indexes on the step manager, then redraws as the Back button does; the second flag is
// true only past sub-step 0.
void showBeat(TutorialGameViewController& screen, std::uint64_t step, std::uint64_t subStep) {
    screen.stepManager().setCurrentStepIndex(step);
    screen.stepManager().setCurrentSubStepIndex(subStep);
    screen.showCurrentStepFromBackButton(true, subStep > 0);
}

// Converts the view's own bounds with a null target view, so the bubble, the squares and the card
// are all compared in that one space.
kit::Rect onScreen(const kit::View& view) {
    return view.convertRectTo(view.bounds(), nullptr);
}

// Label for SCOPED_TRACE, so a failure inside the loops names the beat it happened on.
std::string beatName(std::uint64_t step, std::uint64_t subStep) {
    return "step " + std::to_string(step) + ", sub-step " + std::to_string(subStep);
}

} // namespace

// The capture, the taken king and the closed wall all happen in the opponent's two top rows.
TEST_F(TutorialScreenTest, TheBubbleLeavesTheRowsOfTheCaptureKingAndWallInSight) {
    auto screen = open();
    // The beats whose bubble must stay clear of the top two rows: four sub-steps of step 2, two of
    // step 6 and two of step 7.
    const struct {
        std::uint64_t step, subStep;
    } beats[] = {{2, 0}, {2, 1}, {2, 2}, {2, 3}, {6, 0}, {6, 1}, {7, 2}, {7, 3}};
    for (const auto& beat : beats) {
        SCOPED_TRACE(beatName(beat.step, beat.subStep));
        showBeat(*screen, beat.step, beat.subStep);
        // Lets the bubble's animations settle before any frame is measured.
        advance(1.5);
        tutorialSnapshot("lesson-" + std::to_string(beat.step) + "-" + std::to_string(beat.subStep));
        const kit::Rect panel = onScreen(*screen->popoverView()->backgroundView());
        // A hidden panel would pass every overlap check below, so its visibility is required
        // first.
        ASSERT_GT(screen->popoverView()->backgroundView()->alpha(), 0);
        // Five columns by rows 0 and 1, the two rows the comment above the test names.
        for (int x = 0; x < 5; ++x)
            for (int y = 0; y < 2; ++y) {
                const kit::Rect square = onScreen(*screen->gameboardView()->tileViewAtPosition(makeTilePosition(x, y)));
                EXPECT_FALSE(panel.intersects(square)) << "the bubble covers (" << x << "," << y << ")";
            }
        // The plays-left row on player 1's card must stay readable too.
        const kit::Rect playsLeft = onScreen(*screen->player1Card()->playsLeftView());
        EXPECT_FALSE(panel.intersects(playsLeft)) << "the bubble covers the plays-left row";
    }
}

TEST_F(TutorialScreenTest, TheMarksBeatPointsAtTheMarkedTiles) {
    auto screen = open();
    showBeat(*screen, 3, 0);
    advance(1.5);
    std::vector<kit::Rect> marked;
    // Collects the on-screen rect of every square whose tile carries the just-played mark, over
    // the whole 5×5 board.
    auto& gameboard = *screen->game()->gameboard();
    for (int x = 0; x < 5; ++x)
        for (int y = 0; y < 5; ++y)
            if (gameboard.tileAtPosition(makeTilePosition(x, y))->hasBeenJustPlayed())
                marked.push_back(onScreen(*screen->gameboardView()->tileViewAtPosition(makeTilePosition(x, y))));
    // With no marked squares the checks below would pass on nothing.
    ASSERT_FALSE(marked.empty());
    const auto points = screen->positionsFromHint(*screen->stepManager().currentSubStep()->hint());
    // One arrow point per marked square, no more and no fewer.
    ASSERT_EQ(points.size(), marked.size());
    for (const kit::Rect& square : marked) {
        const bool pointedAt = std::any_of(points.begin(), points.end(), [&](kit::Point p) {
            // A point counts when it sits on the square's centre column, rounded to whole units,
            // and within 4 units of its top or bottom edge; a square spanning y 100 to 160 accepts
            // y from 96 to 164.
            return p.x == std::round(square.midX()) && p.y >= square.minY() - 4 && p.y <= square.maxY() + 4;
        });
        EXPECT_TRUE(pointedAt) << "no arrow at the marked square at " << square.midX() << "," << square.midY();
    }
    // The bubble must draw as many arrows as the hint gives points.
    EXPECT_EQ(screen->popoverView()->arrows().size(), marked.size());
}

TEST_F(TutorialScreenTest, AWrongSquareIsAnsweredWithAShortHint) {
    auto screen = open();
    TutorialHand player(*host);
    const struct {
        std::uint64_t step, subStep;
        Play wrong;
    } cases[] = {
        {0, 3, Play{makeTilePosition(2, 2), PlayKindRegular, 0}}, // tap this square: another one
        {4, 1, Play{makeTilePosition(1, 2), PlayKindRegular, 0}}, // the rampart's tile tapped, not dragged
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(beatName(c.step, c.subStep));
        showBeat(*screen, c.step, c.subStep);
        advance(1.5);
        const auto bubble = screen->popoverView();
        // Panel height before the wrong tap, to show that the extra line makes the panel grow.
        const double height = bubble->backgroundView()->frame().size.height;
        // The extra line must start hidden, so the opacity of 1 below can only come from the wrong
        // tap.
        EXPECT_EQ(bubble->tapTextLayer()->opacity(), 0);
        player.makePlay(*screen, c.wrong);
        advance(0.5);
        // The wrong play leaves the beat where it was.
        EXPECT_EQ(screen->stepManager().currentSubStepIndex(), c.subStep) << "the wrong square plays nothing";
        EXPECT_EQ(bubble->tapTextLayer()->opacity(), 1);
        EXPECT_EQ(bubble->tapTextLayer()->attributedString().string(),
                  Localization::sharedInstance().localizedString("tuto_wrong_square"));
        EXPECT_GT(bubble->backgroundView()->frame().size.height, height) << "the panel makes room for the line";
        ASSERT_EQ(bubble->arrows().size(), 1u);
        const kit::Rect panel = bubble->backgroundView()->frame();
        const kit::Point arrow = bubble->arrows().front()->position();
        // The arrow's y is compared with 0 and with the panel's height, so it must sit on the
        // panel's top or bottom edge in the panel's own coordinates.
        EXPECT_TRUE(arrow.y == 0 || arrow.y == panel.size.height) << "the arrow stays on the panel's edge";
        tutorialSnapshot("wrong-square-" + std::to_string(c.step));
    }
    // The next beat's bubble is the plain hint again.
    player.makePlay(*screen, *screen->stepManager().currentSubStep()->play());
    advance(1.5);
    EXPECT_NE(screen->popoverView()->tapTextLayer()->attributedString().string(),
              Localization::sharedInstance().localizedString("tuto_wrong_square"));
}

TEST_F(TutorialScreenTest, ANewSetUpOfTheBoardIsSaidInTheBubble) {
    auto screen = open();
    TutorialHand player(*host);
    const std::string newSetUp = "A new position for the next lesson.";
    // Text of the extra line only while it shows; a hidden layer that still holds old text reads
    // as empty.
    const auto shownText = [&] {
        const auto& line = screen->popoverView()->tapTextLayer();
        return line->opacity() > 0 ? line->attributedString().string() : std::string();
    };
    // Starts at step 0, sub-step 5, so one played beat crosses into step 1.
    showBeat(*screen, 0, 5);
    advance(1.5);
    player.playBeat(*screen); // into step 1: the same board goes on
    advance(1.5);
    ASSERT_EQ(screen->stepManager().currentStepIndex(), 1u);
    EXPECT_EQ(shownText().find(newSetUp), std::string::npos);
    showBeat(*screen, 1, 3);
    advance(1.5);
    player.playBeat(*screen); // into step 2: a new board
    advance(1.5);
    ASSERT_EQ(screen->stepManager().currentStepIndex(), 2u);
    EXPECT_EQ(shownText(), newSetUp);
    tutorialSnapshot("new-set-up");
    player.playBeat(*screen);
    // One more beat on the same board and the line no longer carries the new-position text.
    EXPECT_EQ(shownText().find(newSetUp), std::string::npos) << "said once, on the lesson's first beat";
}
