/*
 * Checks which squares a sub-step marks as just played in the "marks" fixture: markedSquares turns
 * every marked tile of the 5×5 board into an "x,y" string in a set, so order doesn't count.
 * Sub-step 0 is checked, then showNextStep moves on to a sub-step without marks, and
 * lastSubStepTapped goes back, comparing the set each time.
 */
#include "TutorialScreenTestSupport.h"
#include "core/game/Gameboard.h"
#include "core/game/Tile.h"

#include <set>
#include <string>
#include <utility>

namespace velmora::test {
namespace {

using TutorialMarks = TutorialScreenTest;

// The squares that carry the just-played mark, as "x,y".
std::set<std::string> markedSquares(const TutorialGameViewController& screen) {
    std::set<std::string> marked;
    for (int x = 0; x < 5; ++x)
        for (int y = 0; y < 5; ++y) {
            const auto position = makeTilePosition(x, y);
            if (screen.game()->gameboard()->tileAtPosition(position)->hasBeenJustPlayed())
                marked.insert(std::to_string(x) + "," + std::to_string(y));
        }
    return marked;
}

TEST_F(TutorialMarks, JustPlayedMarksFollowTheRules) {
    // The step lists a king, an empty square, five squares of player 1 and two of player 2, mixed.
    auto screen = open(fixture("marks"));
    advance(1);
    ASSERT_EQ(screen->stepManager().currentSubStepIndex(), 0u);
    // Nine listed squares minus the king and the empty one leave seven; the cap of four a player
    // drops one of player 1's five, giving these six.
    const std::set<std::string> expected{"1,4", "2,4", "0,3", "1,3", "3,0", "4,1"};
    EXPECT_EQ(markedSquares(*screen), expected) << "kings and empty squares skipped, four a player at most";

    screen->showNextStep();
    advance(1);
    ASSERT_EQ(screen->stepManager().currentSubStepIndex(), 1u);
    EXPECT_EQ(markedSquares(*screen), std::set<std::string>{}) << "a sub-step without marks clears them";

    // Back from sub-step 1 returns to sub-step 0, which must mark the same squares again.
    screen->lastSubStepTapped();
    advance(1);
    ASSERT_EQ(screen->stepManager().currentSubStepIndex(), 0u);
    EXPECT_EQ(markedSquares(*screen), expected) << "Back shows the same marks again";
}

} // namespace
} // namespace velmora::test
