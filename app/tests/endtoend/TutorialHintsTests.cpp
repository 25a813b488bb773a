#include "app/tests/AppTestSupport.h"
#include "app/tests/endtoend/EndToEndTest.h"
#include "core/services/LanguagesHandler.h"
#include "game_screen/cards/BasePlayerCard.h"
#include "game_screen/cards/PlaysLeftView.h"
#include "kit/foundation/UserDefaults.h"
#include "tutorial/bubble/TutorialPopoverView.h"
#include "tutorial/script/TutorialHint.h"
#include "tutorial/tests/TutorialHand.h"
#include "tutorial/welcome/TutorialWelcomeViewController.h"
#include "ui/players/PlayerImage.h"

#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace velmora::test {
namespace {

kit::Rect inWindow(const kit::View& view) {
    return view.convertRectTo(view.bounds(), nullptr);
}

// Overlapping by more than a hairline: the panel may touch what its arrow points at.
bool covers(const kit::Rect& panel, const kit::Rect& thing) {
    const kit::Rect inner{thing.minX() + 1, thing.minY() + 1, thing.width() - 2, thing.height() - 2};
    return panel.intersects(inner);
}

// The squares a hint's text talks about besides its own targets ("x,y", x from the left, y from the top;
// the player's king is at 0,4 and the opponent's at 4,0).
const std::map<std::string, std::vector<TilePosition>>& squaresTheTextTalksAbout() {
    static const std::map<std::string, std::vector<TilePosition>> squares = {
        // "Take this one!": the player's tile next to the one to take.
        {"tuto_capture_play", {makeTilePosition(3, 0), makeTilePosition(3, 1)}},
        // "Cut off from their king, the other tiles became yours": those tiles and that king.
        {"tuto_capture_done", {makeTilePosition(1, 0), makeTilePosition(2, 0), makeTilePosition(4, 0)}},
        // "The marks show the tiles your opponent has just placed": the marks, which its arrows point at.
        {"tuto_repeat_intro", {makeTilePosition(1, 1), makeTilePosition(1, 2)}},
        // "Keep tiles around your own king": those tiles.
        {"tuto_king_done", {makeTilePosition(1, 4), makeTilePosition(1, 3)}},
        // "Close a wall of ramparts around your opponent's king": the wall and the king.
        {"tuto_walls_intro", {makeTilePosition(3, 0), makeTilePosition(4, 1), makeTilePosition(4, 0)}},
        {"tuto_walls_play", {makeTilePosition(3, 0), makeTilePosition(4, 1), makeTilePosition(4, 0)}},
        // "Their ramparts always face the corner of the enclosed king": the wall and that king.
        {"tuto_walls_seven", {makeTilePosition(3, 0), makeTilePosition(4, 1), makeTilePosition(4, 0)}},
    };
    return squares;
}

// In English, and in French and German, whose texts make the bubbles taller.
TEST_F(EndToEnd, TutorialHintsLeaveThePlayersTilesInView) {
    for (const std::string language : {"en", "fr", "de"}) {
        SCOPED_TRACE(language);
        Services::languagesHandler()->setLang(language);
        kit::UserDefaults::sharedInstance().removeObject(AppDelegate::kTutorialAlreadyShownKey);
        useDevice(kit::DeviceProfile::phone());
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
                if (const auto talked = squaresTheTextTalksAbout().find(hint->messageKey());
                    talked != squaresTheTextTalksAbout().end())
                    squares.insert(squares.end(), talked->second.begin(), talked->second.end());
                if (subStep->play()) squares.push_back(subStep->play()->position);
                for (const TilePosition square : squares) {
                    auto tile = tutorial->gameboardView()->tileViewAtPosition(square);
                    ASSERT_TRUE(tile);
                    EXPECT_FALSE(covers(panel, inWindow(*tile)))
                        << where.str() << ": the bubble covers (" << int(square.x) << "," << int(square.y)
                        << ")";
                }
                // The players' cards stay in view: whose turn it is shows there.
                for (const auto& card : {tutorial->player1Card(), tutorial->player2Card()}) {
                    ASSERT_TRUE(card && card->playerImage());
                    EXPECT_FALSE(covers(panel, inWindow(*card->playerImage())))
                        << where.str() << ": the bubble covers a player's card";
                }
                // A hint about a plays-left row leaves that row in view.
                if (hint->target() != TutorialHintTargetTiles) {
                    const auto& card = hint->target() == TutorialHintTargetPlayer1PlaysLeft
                                           ? tutorial->player1Card()
                                           : tutorial->player2Card();
                    ASSERT_TRUE(card && card->playsLeftView());
                    EXPECT_FALSE(covers(panel, inWindow(*card->playsLeftView())))
                        << where.str() << ": the bubble covers the plays-left row it points at";
                }
                snapshot("tutorial-hint-" + language + "-" + std::to_string(steps.currentStepIndex()) + "-" +
                         std::to_string(steps.currentSubStepIndex()));
            }
            hand.playBeat(*tutorial);
        }
        EXPECT_TRUE(tutorial->isFinished());
        EXPECT_GT(hintsSeen, 20);
    }
}

} // namespace
} // namespace velmora::test
