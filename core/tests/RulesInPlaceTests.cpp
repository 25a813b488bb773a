/*
 * Checks that three fast ways of applying a play agree with Rules::apply and its change lists: in
 * place, in place given precomputed quiet steals, and a read-only outcome. A seeded generator
 * builds boards of sides 1 to 5 with odd sub-states and unfortifiable squares. Every play the
 * enumerator offers to either player is applied each way, the boards and outcome counts are
 * compared, and BoardConsistency checks the change-list result. A second test checks a hand-built
 * two-group capture and a king take.
 */
#include "core/rules/BoardConsistency.h"
#include "core/rules/Rules.h"

#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace velmora {
namespace {

// A board of the given side with random pieces, ramparts and stray sub-states, kings anywhere.
GameboardState randomBoard(unsigned side, std::mt19937& random) {
    // Tiles are not placed to be reachable or connected, so the rules are exercised on boards play
    // may never produce.
    GameboardState board;
    board.tileNumberBySide = static_cast<std::uint8_t>(side);
    const std::uint8_t subStates[] = {0, 0, 0, 2, 10, 11, 12, 13, 20};
    for (unsigned i = 0; i < side * side; ++i) {
        // States 0 to 4 are drawn evenly, so kings can appear more than once or not at all.
        board.states[i] = static_cast<std::uint8_t>(random() % 5);
        // Only states 3 and up, the player tiles in these tests, get a sub-state, drawn from a
        // list that is zero a third of the time and includes values outside the rampart range.
        board.subStates[i] = board.states[i] >= 3 ? subStates[random() % 9] : 0;
        // About one square in six is unfortifiable.
        board.types[i] = random() % 6 == 0 ? TileTypeUnfortifiable : TileTypeNormal;
    }
    return board;
}

// Board and outcome as the change-list path leaves them.
struct ChangeListResult {
    GameboardState board;
    PlayOutcome outcome;
};

// Applies each change batch to a copy of the board and fills the outcome from the bonus, king and
// wall callbacks. Distance and the repeat flag are ignored, and with a null node the play is
// recorded nowhere.
ChangeListResult applyWithChangeLists(const Play& play, unsigned player, const GameboardState& board) {
    ChangeListResult result{board, {}};
    Rules::apply(
        play, true, nullptr, nullptr, player, board, 2,
        [&](const TileChanges& changes) { result.board.applyChanges(changes); },
        [&](unsigned groups, unsigned, bool, unsigned captured) {
            result.outcome.groupCount = groups;
            result.outcome.capturedCount = captured;
        },
        nullptr, [&] { result.outcome.capturesKing = true; }, [&] { result.outcome.closesWall = true; });
    return result;
}

// Compares the four outcome fields one by one, tagging each failure with the path under test.
void expectSameOutcome(const PlayOutcome& actual, const PlayOutcome& expected, const char* where) {
    EXPECT_EQ(actual.groupCount, expected.groupCount) << where;
    EXPECT_EQ(actual.capturedCount, expected.capturedCount) << where;
    EXPECT_EQ(actual.capturesKing, expected.capturesKing) << where;
    EXPECT_EQ(actual.closesWall, expected.closesWall) << where;
}

// The search applies plays without change lists; the board and counts must be exactly those the
// change lists give, for every offered play, also on small boards and with odd sub-states. Every
// board must also be one the play can have made (debug builds check the in-place road themselves).
TEST(RulesInPlace, AgreesWithTheChangeLists) {
    // A fixed seed draws the same boards on every run, so a failing round number can be replayed.
    std::mt19937 random(21);
    for (unsigned round = 0; round < 600; ++round) {
        // Side cycles 1, 2, 3, 4, 5, so each size gets 120 of the 600 rounds.
        const unsigned side = 1 + round % 5;
        const GameboardState board = randomBoard(side, random);
        for (unsigned player : {0u, 1u}) {
            // The quiet-steal mask depends only on the opponent's tiles and king, so it is worked
            // out once per board and player and shared by all of its plays.
            const BoardMask::Mask quietSteals = Rules::stealsCapturingNothing(
                BoardMask::ofState(board, opponentTileForPlayerTurn(player)),
                BoardMask::ofState(board, opponentKingForPlayerTurn(player)), side);
            std::vector<Play> plays;
            Rules::possiblePlaysForPlayerTurnGameboardStateBlock(
                player, board, [&](const Play& play) { plays.push_back(play); });
            for (const Play& play : plays) {
                const ChangeListResult expected = applyWithChangeLists(play, player, board);
                // Each fast path works on its own copy, so one path's writes cannot hide
                // another's.
                GameboardState inPlace = board;
                expectSameOutcome(Rules::applyPlayInPlacePlayerTurnGameboardState(play, player, inPlace),
                                  expected.outcome, "in place");
                EXPECT_EQ(inPlace, expected.board) << "round " << round;
                GameboardState told = board;
                expectSameOutcome(Rules::applyInPlace(play, player, told, quietSteals), expected.outcome,
                                  "told the quiet steals");
                EXPECT_EQ(told, expected.board) << "round " << round;
                // An empty string from faultAfterPlay means no fault was found in the change-list
                // board and outcome.
                EXPECT_EQ(
                    BoardConsistency::faultAfterPlay(board, play, player, expected.outcome, expected.board),
                    "")
                    << "round " << round;
                // The read-only path gets the untouched board and must give the same counts
                // without writing.
                expectSameOutcome(Rules::outcomeOfPlayPlayerTurnGameboardState(play, player, board),
                                  expected.outcome, "read only");
            }
        }
    }
}

// A king taken, a wall closed and a two-group capture, on a full-size board.
TEST(RulesInPlace, ReportsWinsAndCaptures) {
    GameboardState board;
    board.tileNumberBySide = 5;
    // Sets state and sub-state together, so a square never keeps an old sub-state.
    auto put = [&](int x, int y, std::uint8_t state, std::uint8_t subState = 0) {
        board.setStateAtPosition(state, makeTilePosition(x, y));
        board.setSubStateAtPosition(subState, makeTilePosition(x, y));
    };
    put(0, 4, TileStateKingPlayer1);
    put(4, 0, TileStateKingPlayer2);
    put(1, 2, TileStatePlayer1);
    put(2, 2, TileStatePlayer2);
    put(2, 1, TileStatePlayer2, TileSubStateRampartUp);
    put(2, 3, TileStatePlayer2);
    put(3, 0, TileStatePlayer1);

    // Stealing (2, 2) cuts (2, 1) and (2, 3) off from a king they never reached: two groups.
    GameboardState afterSteal = board;
    // Player 1 steals (2,2) from (1,2). The player 2 tiles above and below it touch nothing else
    // of their own, so each forms a group, both turn to player 1, and the rampart at (2,1) loses
    // its sub-state.
    const PlayOutcome steal = Rules::applyPlayInPlacePlayerTurnGameboardState(
        Play{makeTilePosition(2, 2), PlayKindRegular, 0}, 0, afterSteal);
    EXPECT_EQ(steal.groupCount, 2u);
    EXPECT_EQ(steal.capturedCount, 2u);
    EXPECT_EQ(afterSteal.stateAtPosition(makeTilePosition(2, 1)), TileStatePlayer1);
    EXPECT_EQ(afterSteal.subStateAtPosition(makeTilePosition(2, 1)), TileSubStateNone);
    EXPECT_EQ(afterSteal.stateAtPosition(makeTilePosition(2, 3)), TileStatePlayer1);

    // (3,0) beside the king at (4,0) makes the king take legal; board is still untouched, since
    // the steal ran on a copy.
    const PlayOutcome king = Rules::outcomeOfPlayPlayerTurnGameboardState(
        Play{makeTilePosition(4, 0), PlayKindRegular, 0}, 0, board);
    EXPECT_TRUE(king.capturesKing);
    EXPECT_EQ(king.groupCount, 0u);
}

} // namespace
} // namespace velmora
