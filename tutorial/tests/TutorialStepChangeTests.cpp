// Going forward into a step that asks for it, the board collapses and re-forms with the new step's
// board loaded while it is collapsed; going Back into an earlier step, it changes at once and the
// counters stay as they were.
#include "TutorialScreenTestSupport.h"
#include "core/board/BoardValues.h"
#include "core/game/Gameboard.h"
#include "core/game/Player.h"
#include "game_screen/board/TileColor.h"
#include "game_screen/cards/BasePlayerCard.h"
#include "game_screen/cards/PlaysLeftView.h"
#include "ui/tests/UiTestSupport.h"

#include <gtest/gtest.h>

namespace velmora::test {
namespace {

class TutorialStepChange : public TutorialScreenTest {
protected:
    std::uint8_t stateAt(int x, int y) const {
        return screen->game()->gameboard()->tileStateAtPosition(makeTilePosition(x, y));
    }
    // The colour the square shows now: clear once it has vanished.
    kit::Color shown(int x, int y) const {
        auto image = screen->gameboardView()->tileViewAtPosition(makeTilePosition(x, y))->layer()->presentation().contents;
        return image ? image->colorAt({image->size().width / 2, image->size().height / 2}) : kit::Color::clear();
    }
    bool shows(int x, int y, std::uint8_t state) const {
        return colorNear(shown(x, y), *TileColor::tileColorForStateTypeInvert(state, 0, false));
    }
    bool vanished(int x, int y) const { return shown(x, y).alpha < 0.1; }
    std::uint64_t player1MaxCount() const { return screen->player1Card()->playsLeftView()->maxCount(); }
    std::uint64_t player1PlaysLeft() const { return screen->game()->player1()->playsLeft(); }

    // The screen reads its steps from the bundle as it reaches them: it lives as long as the test.
    const kit::Bundle bundle = fixture("collapse");
    std::shared_ptr<TutorialGameViewController> screen;
};

TEST_F(TutorialStepChange, ForwardTheBoardCollapsesAndReformsBackItChangesAtOnceKeepingTheCounters) {
    // Step 0: player 1's tiles at (0, 3), far from its side's point (1, 5), and at (1, 4), next to it.
    // Step 1 asks for the collapse; its board holds one tile of player 1 in the centre; two sub-steps.
    screen = open(bundle);
    advance(1);
    screen->popoverTapped();
    advance(1);
    ASSERT_EQ(screen->stepManager().currentSubStepIndex(), 1u);
    ASSERT_EQ(player1MaxCount(), 4u);
    ASSERT_EQ(player1PlaysLeft(), 2u);
    ASSERT_TRUE(shows(0, 3, TileStatePlayer1));

    screen->popoverTapped(); // into step 1: 0.15 s of colour loss, then 0.2 s of vanishing squares
    advance(0.07);
    EXPECT_TRUE(shows(0, 3, TileStateEmpty)) << "the tile farthest from its side loses its colour first";
    EXPECT_TRUE(shows(1, 4, TileStatePlayer1)) << "the tile next to its side still has it";
    advance(0.23); // 0.3 s
    EXPECT_TRUE(vanished(0, 3)) << "the squares vanish towards the centre";
    EXPECT_FALSE(vanished(2, 2));
    EXPECT_EQ(stateAt(0, 3), TileStatePlayer1) << "the old board while the collapse runs";
    EXPECT_EQ(player1MaxCount(), 4u);
    advance(0.1); // 0.4 s: collapsed, the new step loaded, the board blank
    EXPECT_EQ(stateAt(0, 3), TileStateEmpty);
    EXPECT_EQ(stateAt(2, 2), TileStatePlayer1);
    EXPECT_EQ(player1MaxCount(), 3u);
    EXPECT_EQ(player1PlaysLeft(), 1u);
    EXPECT_TRUE(vanished(2, 2));
    advance(0.22); // 0.62 s: 0.25 s after the collapse the board grows from the centre
    EXPECT_FALSE(vanished(2, 2));
    EXPECT_TRUE(vanished(0, 0));
    advance(1);
    EXPECT_TRUE(shows(2, 2, TileStatePlayer1)) << "re-formed";
    EXPECT_FALSE(vanished(0, 0));

    // Back onto the first sub-step of the step that asked for the collapse: no collapse this time.
    screen->popoverTapped();
    advance(1);
    ASSERT_EQ(screen->stepManager().currentSubStepIndex(), 1u);
    screen->lastSubStepTapped();
    for (int i = 0; i < 8; ++i) {
        advance(0.05);
        EXPECT_TRUE(shows(2, 2, TileStatePlayer1)) << "no collapse on Back, at " << 0.05 * (i + 1) << " s";
    }
    ASSERT_EQ(screen->stepManager().currentStepIndex(), 1u);
    ASSERT_EQ(screen->stepManager().currentSubStepIndex(), 0u);

    screen->lastSubStepTapped(); // back into step 0's last sub-step
    advance(0.01);
    EXPECT_EQ(screen->stepManager().currentStepIndex(), 0u);
    EXPECT_EQ(screen->stepManager().currentSubStepIndex(), 1u);
    EXPECT_EQ(stateAt(0, 3), TileStatePlayer1) << "step 0's board at once, no collapse";
    EXPECT_EQ(stateAt(2, 2), TileStateEmpty);
    EXPECT_EQ(player1MaxCount(), 3u) << "the counters stay as they were";
    EXPECT_EQ(player1PlaysLeft(), 1u);
    advance(1);
    EXPECT_TRUE(shows(0, 3, TileStatePlayer1));
    EXPECT_FALSE(vanished(0, 0));
}

} // namespace
} // namespace velmora::test
