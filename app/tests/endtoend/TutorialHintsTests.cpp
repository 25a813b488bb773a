#include "app/tests/AppTestSupport.h"
#include "app/tests/endtoend/EndToEndTest.h"
#include "game_screen/cards/BasePlayerCard.h"
#include "game_screen/cards/PlaysLeftView.h"
#include "ui/players/PlayerImage.h"
#include "kit/foundation/UserDefaults.h"
#include "tutorial/bubble/TutorialPopoverView.h"
#include "tutorial/script/TutorialHint.h"
#include "tutorial/tests/TutorialHand.h"
#include "tutorial/welcome/TutorialWelcomeViewController.h"

#include <gtest/gtest.h>
#include <sstream>

namespace velmora::test {
namespace {

kit::Rect inWindow(const kit::View& view) { return view.convertRectTo(view.bounds(), nullptr); }

// Overlapping by more than a hairline: the panel may touch what its arrow points at.
bool covers(const kit::Rect& panel, const kit::Rect& thing) {
    const kit::Rect inner{thing.minX() + 1, thing.minY() + 1, thing.width() - 2, thing.height() - 2};
    return panel.intersects(inner);
}

TEST_F(EndToEnd, TutorialHintsLeaveThePlayersTilesInView) {
    kit::UserDefaults::standard().removeObject(AppDelegate::kTutorialAlreadyShownKey);
    launch();
    advance(3.0 + 0.4 + 0.1);
    tap(*delegate->welcomeViewController()->tutorialButton());
    advance(0.4 + 0.8 + 0.2 + 1.0);
    auto tutorial = delegate->tutorialViewController();
    ASSERT_TRUE(tutorial);

    TutorialHand hand(*host);
    const TilePosition ownKing = makeTilePosition(0, 4);
    int hintsSeen = 0;
    for (int beat = 0; beat < 200 && !tutorial->isFinished(); ++beat) {
        window()->updateIfNeeded();
        auto& steps = tutorial->stepManager();
        auto subStep = steps.currentSubStep();
        ASSERT_TRUE(subStep);
        auto hint = subStep->hint();
        if (hint && hint->message()) {
            ++hintsSeen;
            std::ostringstream where;
            where << "step " << steps.currentStepIndex() << ", sub-step " << steps.currentSubStepIndex();
            const kit::Rect panel = inWindow(*tutorial->popoverView()->backgroundView());
            // The player's king and the squares the step names stay in view.
            std::vector<TilePosition> squares = hint->tilePositions();
            squares.push_back(ownKing);
            if (subStep->play()) squares.push_back(subStep->play()->position);
            for (const TilePosition square : squares) {
                auto tile = tutorial->gameboardView()->tileViewAtPosition(square);
                ASSERT_TRUE(tile);
                EXPECT_FALSE(covers(panel, inWindow(*tile)))
                    << where.str() << ": the bubble covers (" << int(square.x) << "," << int(square.y) << ")";
            }
            // The players' cards stay in view: whose turn it is shows there.
            for (const auto& card : {tutorial->player1Card(), tutorial->player2Card()}) {
                ASSERT_TRUE(card && card->playerImage());
                EXPECT_FALSE(covers(panel, inWindow(*card->playerImage())))
                    << where.str() << ": the bubble covers a player's card";
            }
            // A hint about a plays-left row leaves that row in view.
            if (hint->target() != TutorialHintTargetTiles) {
                const auto& card = hint->target() == TutorialHintTargetPlayer1PlaysLeft ? tutorial->player1Card()
                                                                                         : tutorial->player2Card();
                ASSERT_TRUE(card && card->playsLeftView());
                EXPECT_FALSE(covers(panel, inWindow(*card->playsLeftView())))
                    << where.str() << ": the bubble covers the plays-left row it points at";
            }
            snapshot("tutorial-hint-" + std::to_string(steps.currentStepIndex()) + "-" +
                         std::to_string(steps.currentSubStepIndex()));
        }
        hand.playBeat(*tutorial);
    }
    EXPECT_TRUE(tutorial->isFinished());
    EXPECT_GT(hintsSeen, 20);
}

} // namespace
} // namespace velmora::test
