/*
 * Tests BoardConsistency::faultAfterPlay, which compares a board before and after a play, together
 * with the rules' outcome, and returns an empty string or a text naming a fault. Boards produced
 * by the rules pass, and each spoilt copy must name its own fault. requireConsistentAfterPlay
 * stops the program with the play and that text.
 */
#include "core/rules/BoardConsistency.h"
#include "core/rules/Rules.h"
#include "core/tests/BoardText.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace velmora {
namespace {

using test::boardFromRows;

TilePosition positionAt(int x, int y) {
    return makeTilePosition(x, y);
}

// Player 1 steals (2, 2) and cuts off (2, 1), which keeps its rampart until captured.
const GameboardState stealBoard =
    boardFromRows({". . . . k", ". . Bu . .", ". A B . .", ". . . . .", "K . . . ."});
const Play steal{positionAt(2, 2), PlayKindRegular, 0};

struct Applied {
    GameboardState after;
    PlayOutcome outcome;
};

// Copies the board and applies the play in place with the rules, keeping the outcome. The original
// board stays untouched as the "before" for the check.
Applied applied(const GameboardState& before, const Play& play, unsigned playerTurn) {
    Applied result{before, {}};
    result.outcome = Rules::applyPlayInPlacePlayerTurnGameboardState(play, playerTurn, result.after);
    return result;
}

TEST(BoardConsistency, AcceptsWhatTheRulesMake) {
    const Applied stolen = applied(stealBoard, steal, 0);
    ASSERT_EQ(stolen.outcome.capturedCount, 1u);
    EXPECT_EQ(BoardConsistency::faultAfterPlay(stealBoard, steal, 0, stolen.outcome, stolen.after), "");

    const Play rampart{positionAt(1, 2), PlayKindSpecial, TileSubStateRampartRight};
    const Applied fortified = applied(stealBoard, rampart, 0);
    EXPECT_EQ(BoardConsistency::faultAfterPlay(stealBoard, rampart, 0, fortified.outcome, fortified.after),
              "");

    // A play that takes the king at (4, 0) must pass as well, with the king capture set in the
    // outcome by the rules.
    const Play takeKing{positionAt(4, 0), PlayKindRegular, 0};
    const GameboardState besideKing =
        boardFromRows({". . . A k", ". . . . .", ". . . . .", ". . . . .", "K . . . ."});
    const Applied won = applied(besideKing, takeKing, 0);
    EXPECT_EQ(BoardConsistency::faultAfterPlay(besideKing, takeKing, 0, won.outcome, won.after), "");
}

// Each case spoils the right answer to the steal in one way the check must name.
TEST(BoardConsistency, NamesWhatAPlayCannotHaveDone) {
    // Tile counts: player 1 holds one tile before the steal, so the steal plus one capture expects
    // 1 + 1 + 1 = 3. Reporting two captures raises the expectation to 4 while the board still
    // holds 3.
    const struct {
        const char* name;
        std::function<void(Applied&)> spoil;
        const char* fault;
    } cases[] = {
        {"king moved",
         [](Applied& a) {
             // Moving player 1's king from (0, 4) to (0, 3) is reported by the square where it
             // appears.
             a.after.setStateAtPosition(TileStateEmpty, positionAt(0, 4));
             a.after.setStateAtPosition(TileStateKingPlayer1, positionAt(0, 3));
         },
         "a king appeared on (0, 3)"},
        {"king gone", [](Applied& a) { a.after.setStateAtPosition(TileStateEmpty, positionAt(4, 0)); },
         "the king on (4, 0) left its square"},
        {"capture not done", [](Applied& a) { a.after.setStateAtPosition(TileStatePlayer2, positionAt(2, 1)); },
         "own tiles: 2, expected 3"},
        {"capture miscounted", [](Applied& a) { a.outcome.capturedCount = 2; }, "own tiles: 3, expected 4"},
        {"tile vanished", [](Applied& a) { a.after.setStateAtPosition(TileStateEmpty, positionAt(1, 2)); },
         "the piece on (1, 2) changed outside a capture"},
        {"sub-state on an empty square",
         [](Applied& a) { a.after.setSubStateAtPosition(TileSubStateRampartUp, positionAt(3, 3)); },
         "the empty square (3, 3) gained a sub-state"},
        {"king capture claimed", [](Applied& a) { a.outcome.capturesKing = true; },
         "the king capture is reported wrongly"},
        {"square type changed",
         [](Applied& a) { a.after.setTypeAtPosition(TileTypeUnfortifiable, positionAt(3, 3)); },
         "the board's side or square types changed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from a fresh correct result, so one spoil never leaks into the next
        // case.
        Applied spoilt = applied(stealBoard, steal, 0);
        c.spoil(spoilt);
        EXPECT_EQ(BoardConsistency::faultAfterPlay(stealBoard, steal, 0, spoilt.outcome, spoilt.after),
                  c.fault);
    }
}

// A rampart play may change only its own square's sub-state. Clearing the rampart kept at (2, 1)
// must be reported even though the play captured nothing.
TEST(BoardConsistency, ARampartPlayTouchesOnlyItsSquaresSubState) {
    const Play rampart{positionAt(1, 2), PlayKindSpecial, TileSubStateRampartRight};
    Applied spoilt = applied(stealBoard, rampart, 0);
    spoilt.after.setSubStateAtPosition(TileSubStateNone, positionAt(2, 1));
    EXPECT_EQ(BoardConsistency::faultAfterPlay(stealBoard, rampart, 0, spoilt.outcome, spoilt.after),
              "a rampart play changed the sub-state of (2, 1)");

    // A rampart set on an empty square is named as the empty square gaining a sub-state, even with
    // an empty outcome.
    const Play onEmpty{positionAt(3, 3), PlayKindSpecial, TileSubStateRampartUp};
    GameboardState fortifiedEmpty = stealBoard;
    fortifiedEmpty.setSubStateAtPosition(TileSubStateRampartUp, positionAt(3, 3));
    EXPECT_EQ(BoardConsistency::faultAfterPlay(stealBoard, onEmpty, 0, {}, fortifiedEmpty),
              "the empty square (3, 3) gained a sub-state");
}

// What debug builds do after a play applied in place that left a fault.
TEST(BoardConsistencyDeathTest, AFaultStopsTheProgramWithItsDescription) {
    // The king is removed from (4, 0) after a correct steal. The message must name the play's
    // square and then the fault.
    Applied spoilt = applied(stealBoard, steal, 0);
    spoilt.after.setStateAtPosition(TileStateEmpty, positionAt(4, 0));
    EXPECT_DEATH(
        BoardConsistency::requireConsistentAfterPlay(stealBoard, steal, 0, spoilt.outcome, spoilt.after),
        "play at \\(2, 2\\).*the king on \\(4, 0\\) left its square");
}

} // namespace
} // namespace velmora
