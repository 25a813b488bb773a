// The tutorial screen run through the headless host.
#include "TutorialScreenTestSupport.h"
#include "core/board/BoardValues.h"
#include "core/game/ExtraPlayQueue.h"
#include "core/game/Gameboard.h"
#include "core/game/Player.h"
#include "game_screen/cards/BasePlayerCard.h"

#include <gtest/gtest.h>

using namespace velmora;
using namespace velmora::test;

namespace {

// Raw tile state at a square of the game's current board.
std::uint8_t stateAt(const TutorialGameViewController& screen, int x, int y) {
    return screen.game()->gameboard()->tileStateAtPosition(makeTilePosition(x, y));
}

// Jumps to a beat the same way showBeat does in the bubble tests.
void goTo(TutorialGameViewController& screen, std::uint64_t step, std::uint64_t subStep) {
    screen.stepManager().setCurrentStepIndex(step);
    screen.stepManager().setCurrentSubStepIndex(subStep);
    screen.showCurrentStepFromBackButton(true, subStep > 0);
}

} // namespace

TEST_F(TutorialScreenTest, APlayerFollowsTheWholeLessonByTapsAndDragsToItsOneEnd) {
    auto screen = open();
    TutorialHand player(*host);
    EXPECT_EQ(screen->lastSubStepButton()->alpha(), 0) << "no Back on the very first beat";
    int beats = 0;
    // Each pass plays one beat, and the post-increment stops the loop after 200 passes, so a
    // script that never ends fails rather than running forever.
    while (finishes->finished == 0 && beats++ < 200) {
        const auto step = screen->stepManager().currentStepIndex();
        const auto subStep = screen->stepManager().currentSubStepIndex();
        player.playBeat(*screen);
        // Unless the tutorial has just ended, every beat must change the step or the sub-step.
        if (finishes->finished == 0) {
            ASSERT_TRUE(screen->stepManager().currentStepIndex() != step ||
                        screen->stepManager().currentSubStepIndex() != subStep)
                << "stuck on step " << step << ", sub-step " << subStep;
        }
        // Only after the first beat is the screen run 0.3 s further, to check that Back has faded
        // in.
        if (beats == 1) {
            advance(0.3);
            EXPECT_EQ(screen->lastSubStepButton()->alpha(), 1) << "Back fades in one beat later";
        }
    }
    EXPECT_EQ(finishes->finished, 1);
    EXPECT_TRUE(screen->stepManager().isLastStep());
    // Skip and a late tile report after the end must not count a second end.
    screen->skipTapped();
    screen->tilePlayed();
    EXPECT_EQ(finishes->finished, 1) << "one end per tutorial";
}

TEST_F(TutorialScreenTest, RefusesEveryTapButTheExpectedPlay) {
    auto screen = open();
    TutorialHand player(*host);
    goTo(*screen, 0, 3); // place a tile on (1,4)
    advance(1);
    // A tap on another square leaves it empty and the sub-step unchanged.
    player.makePlay(*screen, Play{makeTilePosition(0, 3), PlayKindRegular, 0});
    advance(0.5);
    EXPECT_EQ(stateAt(*screen, 0, 3), TileStateEmpty);
    EXPECT_EQ(screen->stepManager().currentSubStepIndex(), 3u);
    player.makePlay(*screen, Play{makeTilePosition(1, 4), PlayKindRegular, 0});
    advance(0.5);
    EXPECT_EQ(stateAt(*screen, 1, 4), TileStatePlayer1);
    EXPECT_EQ(screen->stepManager().currentSubStepIndex(), 4u);
    // After the expected tile lands, player 1 has one play left.
    EXPECT_EQ(screen->game()->player1()->playsLeft(), 1u);
}

TEST_F(TutorialScreenTest, BackAndSkipDropTheScriptedPlayStillWaiting) {
    auto screen = open();
    goTo(*screen, 1, 1); // the opponent's first scripted play, 1 s later
    // Half a second in, the opponent's scripted play has not landed yet.
    advance(0.5);
    screen->lastSubStepTapped();
    // Two seconds is past when the scripted play would have landed.
    advance(2);
    EXPECT_EQ(screen->stepManager().currentStepIndex(), 1u);
    EXPECT_EQ(screen->stepManager().currentSubStepIndex(), 0u);
    EXPECT_EQ(stateAt(*screen, 3, 0), TileStateEmpty) << "the late play never lands";

    goTo(*screen, 1, 1);
    advance(0.5);
    // Skip ends the tutorial, and the waiting play must not land either.
    screen->skipTapped();
    advance(2);
    EXPECT_EQ(finishes->finished, 1);
    EXPECT_EQ(stateAt(*screen, 3, 0), TileStateEmpty);
}

TEST_F(TutorialScreenTest, AnEmptyOrHollowScriptEndsCleanly) {
    // Each fixture ends the tutorial during open(), so the counter is reset before each one and
    // the screen is popped without animation before the next.
    for (const char* name : {"empty", "hollow"}) {
        finishes->finished = 0;
        const auto bundle = fixture(name);
        auto screen = open(bundle);
        EXPECT_EQ(finishes->finished, 1) << name;
        stack->popViewControllerAnimated(false);
        advance(0.5);
    }
}

TEST_F(TutorialScreenTest, SquaresOffTheBoardAreIgnored) {
    const auto bundle = fixture("offboard");
    auto screen = open(bundle);
    advance(1);
    const auto hint = screen->stepManager().currentSubStep()->hint();
    // The hint lists a square off the board; only the square on the board gets an arrow point and
    // an arrow.
    EXPECT_EQ(screen->positionsFromHint(*hint).size(), 1u) << "only the arrow on the board";
    EXPECT_EQ(screen->popoverView()->arrows().size(), 1u);
    EXPECT_TRUE(screen->game()->gameboard()->tileAtPosition(makeTilePosition(0, 4)) != nullptr);
    // Completing sub-step 0 and redrawing lands on sub-step 2, because sub-step 1's scripted play
    // is off the board.
    screen->stepManager().currentSubStepCompleted();
    screen->showCurrentStepFromBackButton(true, false);
    advance(0.5);
    EXPECT_EQ(screen->stepManager().currentSubStepIndex(), 2u) << "an off-board scripted play is skipped";
}

TEST_F(TutorialScreenTest, ShowsTheHintOncePerSubStepWhateverTheLayoutPasses) {
    auto screen = open();
    advance(1);
    goTo(*screen, 0, 1);
    advance(1);
    const auto arrows = screen->popoverView()->arrows();
    ASSERT_EQ(arrows.size(), 1u);
    // Three forced layout passes must neither rebuild the arrows nor hide the panel.
    for (int i = 0; i < 3; ++i) {
        screen->refreshLayout();
        screen->view()->setNeedsLayout();
        screen->view()->layoutIfNeeded();
        advance(0.3);
    }
    EXPECT_EQ(screen->popoverView()->arrows(), arrows) << "the same arrows: the hint was not shown again";
    EXPECT_EQ(screen->popoverView()->backgroundView()->alpha(), 1);
}

TEST_F(TutorialScreenTest, KeepsPlayCountersAtZeroOrAbove) {
    const auto bundle = fixture("cursor");
    auto screen = open(bundle);
    goTo(*screen, 1, 1); // player 2 to play with no plays shown; the script plays at once
    advance(0.5);
    // The count is unsigned, so going below zero would wrap around; it must read exactly 0.
    EXPECT_EQ(screen->game()->player2()->playsLeft(), 0u);
    goTo(*screen, 2, 0); // a next turn of a single play
    advance(0.5);
    // The temporary extra-play count must stay at 0 on a turn of a single play.
    EXPECT_EQ(screen->game()->player1()->extraPlaysQueue()->temporaryCount(), 0);
}

TEST_F(TutorialScreenTest, PicturesOfEachStepsFirstHint) {
    // Two devices times two themes make four runs, each with one picture per step, named like
    // "step3-phone-dark".
    for (const auto& [device, deviceName] : {std::pair{kit::DeviceProfile::phone(), "phone"},
                                             std::pair{kit::DeviceProfile::tablet(), "tablet"}}) {
        for (const auto& [theme, themeName] :
             {std::pair{"1-green-orange-light", "light"}, std::pair{"3-purple-amber-dark", "dark"}}) {
            useDeviceAndTheme(device, theme);
            auto screen = open();
            for (std::uint64_t step = 0; step < screen->stepManager().stepsCount(); ++step) {
                screen->stepManager().setCurrentStepIndex(step);
                screen->showCurrentStepFromBackButton(true, false);
                advance(2);
                tutorialSnapshot(std::string("step") + std::to_string(step) + "-" + deviceName + "-" +
                                 themeName);
            }
            // The screen is popped without animation before the next device and theme are set.
            stack->popViewControllerAnimated(false);
            advance(0.5);
        }
    }
}
