/*
 * Checks that isRegularNodePossibleGameboardState judges a whole turn of regular plays on a board
 * built from text rows, playing each step on the board the earlier steps leave.
 */
#include "core/rules/Rules.h"

#include "core/tests/BoardText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora {
namespace {

// The plays are appended in the given order, which the whole-turn check follows.
Node turnOf(unsigned playerTurn, const std::vector<Play>& plays) {
    Node node;
    node.playerTurn = playerTurn;
    for (const Play& play : plays) node.append(play);
    return node;
}

// A regular play at (x, y) with no sub-state.
Play tile(int x, int y) { return Play{makeTilePosition(x, y), PlayKindRegular, 0}; }

TEST(RulesWholeTurn, TellsPossibleTurnsOfTilesFromImpossibleOnes) {
    // Rows run y from 0 at the top and columns run x. The cases treat K and A as player 0's pieces
    // and k as the opponent's king.
    const GameboardState board = test::boardFromRows({
        ". . . . k",
        ". . . . .",
        ". . . . .",
        "A . . . .",
        "K . . . .",
    });
    struct Case {
        const char* what;
        Node node;
        bool possible;
    };
    const std::vector<Case> cases = {
        {"two tiles, each next to an own piece", turnOf(0, {tile(0, 2), tile(1, 4)}), true},
        {"the second tile leans on the first", turnOf(0, {tile(0, 2), tile(0, 1)}), true},
        {"the same turn in the other order", turnOf(0, {tile(0, 1), tile(0, 2)}), true},
        {"a tile far from every own piece", turnOf(0, {tile(0, 2), tile(3, 1)}), false},
        {"the same square twice", turnOf(0, {tile(0, 2), tile(0, 2)}), false},
        {"a square already held", turnOf(0, {tile(0, 3), tile(0, 2)}), false},
        {"the other player's turn", turnOf(1, {tile(0, 2), tile(1, 4)}), false},
        {"a rampart is no tile", turnOf(0, {tile(0, 2), Play{makeTilePosition(0, 3), PlayKindSpecial, 13}}), false},
        {"no plays", turnOf(0, {}), true},
    };
    // Each case is named by its what text in any failure.
    for (const Case& c : cases) EXPECT_EQ(Rules::isRegularNodePossibleGameboardState(c.node, board), c.possible) << c.what;
}

TEST(RulesWholeTurn, FollowsTheBoardThatEarlierPlaysLeave) {
    // Taking the king ends nothing here: the second tile may stand where the king stood.
    const GameboardState board = test::boardFromRows({
        ". . . A k",
        ". . . . .",
        ". . . . .",
        ". . . . .",
        "K . . . .",
    });
    // The first tile lands on the king's square next to A, and the second leans on that new tile.
    EXPECT_TRUE(Rules::isRegularNodePossibleGameboardState(turnOf(0, {tile(4, 0), tile(4, 1)}), board));
    // (4,1) touches the opponent's king and only a corner of A. The expected false shows that
    // neither lets a tile be placed, so the turn fails at its first play.
    EXPECT_FALSE(Rules::isRegularNodePossibleGameboardState(turnOf(0, {tile(4, 1), tile(4, 2)}), board));
}

} // namespace
} // namespace velmora
