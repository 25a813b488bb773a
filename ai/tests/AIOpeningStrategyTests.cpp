/*
 * Checks AIOpeningStrategy, which builds turns toward a stored target board. openingToward wraps a
 * target drawn as text with a player turn and a level. openingTurn asks for a turn of a given
 * length and records how often the callback fires and what it receives. The last test reads a
 * target board directly through GameboardStateContainerAI to see which plays it holds for each
 * player turn.
 */
#include "ai/strategy/AIOpeningStrategy.h"

#include "TurnText.h"
#include "ai/strategy/GameboardStateContainerAI.h"
#include "core/tests/BoardText.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace velmora {
namespace {

using test::boardFromRows;
using test::turnText;

AIOpeningStrategy openingToward(const std::vector<std::string>& targetRows, unsigned playerTurn,
                                AILevel level = AILevel::Hard) {
    AIOpeningStrategy opening;
    opening.setState(std::make_shared<GameboardStateContainer>(boardFromRows(targetRows)));
    opening.setPlayerTurn(playerTurn);
    opening.setLevel(level);
    return opening;
}

struct Answer {
    int calls = 0;
    // Stays in place when the callback gets a null Node, so giving up is told apart from an empty
    // turn, whose text is empty.
    std::string turn = "(nothing)";
};

Answer openingTurn(const AIOpeningStrategy& opening, GameboardState board, unsigned count, std::uint64_t seed = 1) {
    kit::Random random(seed);
    Answer answer;
    opening.nodeWithGameboardStateCountNode(
        board, count,
        [&](const Node* node) {
            ++answer.calls;
            if (node != nullptr) answer.turn = turnText(*node);
        },
        random);
    return answer;
}

const std::vector<std::string> kStartRows = {". . . . k", ". . . . .", ". . . . .", ". . . . .", "K . . . ."};

TEST(AIOpeningStrategy, PlaysTowardTheTargetForEitherPlayer) {
    struct Case {
        const char* what;
        std::vector<std::string> board;
        unsigned playerTurn;
        std::string expected;
    };
    const std::vector<std::string> tileTarget = {". . . . k", ". . . . .", ". . . . .", ". A . . .", "K . . . ."};
    const std::vector<std::string> rampartTarget = {". . . . k", ". . . . .", ". . . . .", ". . . . .", "K . Au . ."};
    // For player 2 the target is read transposed. The target tile at (1,3) is answered at (3,1),
    // and the Au rampart at (2,4) is answered with Sl at (4,2).
    const std::vector<Case> cases = {
        {"player 1's tile", {". . . . k", ". . . . .", ". . . . .", "A . . . .", "K . . . ."}, 0, "R(1,3)"},
        {"player 2's tile, mirrored", {". . . B k", ". . . . .", ". . . . .", ". . . . .", "K . . . ."}, 1, "R(3,1)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(openingTurn(openingToward(tileTarget, c.playerTurn), boardFromRows(c.board), 1).turn, c.expected)
            << c.what;
    }
    const GameboardState player2Board = boardFromRows({". . . . k", ". . . . B", ". . . . B", ". . . . .", "K . . . ."});
    EXPECT_EQ(openingTurn(openingToward(rampartTarget, 1), player2Board, 1).turn, "Sl(4,2)");
}

TEST(AIOpeningStrategy, BuildsWholeTurnsAndGivesUpAsAWhole) {
    const std::vector<std::string> target = {". . . . k", ". . . . .", ". . . . .", "A . . . .", "K A . . ."};
    std::set<std::string> turns;
    // Across ten seeds the two missing tiles come in both orders, and each request calls back
    // exactly once.
    for (std::uint64_t seed = 1; seed <= 10; ++seed) {
        const Answer answer = openingTurn(openingToward(target, 0), boardFromRows(kStartRows), 2, seed);
        EXPECT_EQ(answer.calls, 1);
        turns.insert(answer.turn);
    }
    EXPECT_EQ(turns, (std::set<std::string>{"R(0,3) R(1,4)", "R(1,4) R(0,3)"}));

    // The target is only two plays away, so a three-play request cannot be filled. It gets one
    // null answer, not a partial turn.
    const Answer tooLong = openingTurn(openingToward(target, 0), boardFromRows(kStartRows), 3);
    EXPECT_EQ(tooLong.calls, 1);
    EXPECT_EQ(tooLong.turn, "(nothing)");

    // No state was set, so there is no target to play toward.
    AIOpeningStrategy unreadable;
    EXPECT_EQ(openingTurn(unreadable, boardFromRows(kStartRows), 1).turn, "(nothing)");
}

TEST(AIOpeningStrategy, AboveEasyPrefersTheFlankTheOpponentHolds) {
    // Player 2's tile at (0,1) lies on the flank of (0,3), not of (1,4).
    const std::vector<std::string> target = {". . . . k", ". . . . .", ". . . . .", "A . . . .", "K A . . ."};
    const GameboardState board = boardFromRows({". . . . k", "B . . . .", ". . . . .", ". . . . .", "K . . . ."});
    std::set<std::string> medium;
    std::set<std::string> easy;
    // Across the same twenty seeds, Medium answers (0,3) every time while Easy picks both squares.
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
        medium.insert(openingTurn(openingToward(target, 0, AILevel::Medium), board, 1, seed).turn);
        easy.insert(openingTurn(openingToward(target, 0, AILevel::Easy), board, 1, seed).turn);
    }
    EXPECT_EQ(medium, (std::set<std::string>{"R(0,3)"}));
    EXPECT_EQ(easy, (std::set<std::string>{"R(0,3)", "R(1,4)"}));
}

TEST(AIOpeningStrategy, TargetBoardsHoldPlaysByKind) {
    const GameboardStateContainer target(boardFromRows({". . . . k", ". . . . .", ". . Ar . .", ". . . . .", "K . . . ."}));
    using GameboardStateContainerAI::containsPlayForPlayerTurn;
    // Ar at (2,2) holds a tile for turn 0 and a RampartRight rampart for turn 1. It holds no tile
    // for turn 1, no RampartUp for turn 0, and no play of kind 7.
    EXPECT_TRUE(containsPlayForPlayerTurn(target, test::tileAt(2, 2), 0));
    EXPECT_FALSE(containsPlayForPlayerTurn(target, test::tileAt(2, 2), 1));
    EXPECT_TRUE(containsPlayForPlayerTurn(target, test::rampartAt(2, 2, TileSubStateRampartRight), 1));
    EXPECT_FALSE(containsPlayForPlayerTurn(target, test::rampartAt(2, 2, TileSubStateRampartUp), 0));
    EXPECT_FALSE(containsPlayForPlayerTurn(target, Play{makeTilePosition(2, 2), 7, 0}, 0));
}

} // namespace
} // namespace velmora
