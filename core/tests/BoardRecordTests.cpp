/*
 * Tests the bounds and helpers of the board record. GameboardState guards every read and write by
 * its side and its 25 entries. GameboardStateContainer applies tile changes in order and finds
 * each player's king corner. TileChanges and Node cap their counts, and PlayHelper and
 * ArrayDisplay render plays and matrices as text.
 */
#include "core/board/ArrayDisplay.h"
#include "core/board/GameboardStateContainer.h"
#include "core/board/Node.h"
#include "core/board/PlayHelper.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

// Fills each array with a distinct value per entry (types 100 + i, states i + 1, sub-states 200 +
// i), so any read shows which entry it came from.
GameboardState numberedBoard(std::uint8_t side) {
    GameboardState board;
    board.tileNumberBySide = side;
    for (int i = 0; i < GameboardState::squareCount; ++i) {
        board.types[i] = static_cast<std::uint8_t>(100 + i);
        board.states[i] = static_cast<std::uint8_t>(i + 1);
        board.subStates[i] = static_cast<std::uint8_t>(200 + i);
    }
    return board;
}

TEST(GameboardState, BoundsTestGuardsEveryReadAndWrite) {
    struct Case {
        std::uint8_t side;
        int x, y;
        int entry; // -1 when off the board
    };
    // A position is entry y * side + x only when x and y are below the side and the result is
    // below 25. With side 7, (6, 0) is entry 6 and (3, 3) is 24, while (4, 3) would be 25 and so
    // is off the board.
    const Case cases[] = {
        {5, 0, 0, 0},
        {5, 4, 4, 24},
        {5, -1, 0, -1},
        {5, 5, 0, -1},
        {5, 0, 5, -1},
        {5, 0, -1, -1},
        {3, 2, 2, 8},
        {3, 3, 0, -1},
        {3, 0, 3, -1},
        {0, 0, 0, -1},
        // A side above five from bad input: still never past entry 24.
        {7, 3, 3, 24},
        {7, 4, 3, -1},
        {7, 6, 0, 6},
        {255, 0, 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "side " << int(c.side) << " (" << c.x << ", " << c.y << ")");
        GameboardState board = numberedBoard(c.side);
        const GameboardState before = board;
        const TilePosition p = makeTilePosition(c.x, c.y);
        // Off the board every read gives 0 and every write leaves the whole record unchanged.
        if (c.entry < 0) {
            EXPECT_FALSE(board.isOnBoard(p));
            EXPECT_EQ(board.typeAtPosition(p), 0);
            EXPECT_EQ(board.stateAtPosition(p), 0);
            EXPECT_EQ(board.subStateAtPosition(p), 0);
            board.setTypeAtPosition(9, p);
            board.setStateAtPosition(9, p);
            board.setSubStateAtPosition(9, p);
            EXPECT_EQ(board, before);
        } else {
            EXPECT_EQ(board.typeAtPosition(p), 100 + c.entry);
            EXPECT_EQ(board.stateAtPosition(p), c.entry + 1);
            EXPECT_EQ(board.subStateAtPosition(p), 200 + c.entry);
            board.setStateAtPosition(0, p);
            EXPECT_EQ(board.states[c.entry], 0);
        }
    }
}

// Changes apply in list order, so the later state at (1, 1), entry 6 on side 5, wins and the
// sub-state change stays. A change of unknown kind and one off the board are both skipped.
TEST(GameboardStateContainer, StartsEmptyAndAppliesChangesInOrder) {
    GameboardStateContainer container;
    EXPECT_EQ(container.tileNumberBySide(), 0u);
    EXPECT_EQ(container.stateAtPosition(makeTilePosition(0, 0)), 0);
    EXPECT_EQ(*container.gameboardState(), GameboardState{});

    container.gameboardState()->tileNumberBySide = 5;
    TileChanges changes;
    changes.append({makeTilePosition(1, 1), TileChangeKindState, TileStatePlayer1, 0, 0.0f});
    changes.append({makeTilePosition(1, 1), TileChangeKindSubState, 0, TileSubStateRampartUp, 0.0f});
    changes.append({makeTilePosition(1, 1), TileChangeKindState, TileStatePlayer2, 0, 0.0f});
    changes.append(
        {makeTilePosition(2, 2), 7, TileStatePlayer2, TileSubStateRampartUp, 0.0f});          // unknown kind
    changes.append({makeTilePosition(5, 0), TileChangeKindState, TileStatePlayer2, 0, 0.0f}); // off the board
    container.applyChanges(changes);

    GameboardState expected;
    expected.tileNumberBySide = 5;
    expected.states[6] = TileStatePlayer2;
    expected.subStates[6] = TileSubStateRampartUp;
    EXPECT_EQ(*container.gameboardState(), expected);
}

// Appends past 50 are dropped. A count forced beyond capacity is read as 50, so applying the
// changes never reads past the stored ones.
TEST(TileChanges, DropsPastCapacityAndNeverReadsPastIt) {
    TileChanges changes;
    for (int i = 0; i < 60; ++i)
        changes.append({makeTilePosition(0, 0), TileChangeKindState, 1, 0, 0.0f});
    EXPECT_EQ(changes.count, 50u);

    changes.count = 1000; // a producer that lies about its count
    GameboardState board;
    board.tileNumberBySide = 5;
    board.applyChanges(changes);
    EXPECT_EQ(changes.size(), 50u);
    EXPECT_EQ(board.states[0], 1);
}

// A Node holds at most four plays: a fifth append is ignored, and playCount clamps a forced count
// to 4.
TEST(Node, AppendStopsAtFourPlaysAndCountIsClamped) {
    Node node;
    for (int i = 0; i < 5; ++i)
        node.append(Play{makeTilePosition(i, 0), PlayKindRegular, 0});
    EXPECT_EQ(node.count, 4);
    EXPECT_EQ(node.plays[3].position, makeTilePosition(3, 0));
    node.count = 200;
    EXPECT_EQ(node.playCount(), 4u);
}

// Player 1's states, king or not, map to (0, 4). Anything else, even an empty square, maps to (4,
// 0).
TEST(GameboardStateContainer, KingPositionForState) {
    EXPECT_EQ(GameboardStateContainer::kingPositionForState(TileStateKingPlayer1), makeTilePosition(0, 4));
    EXPECT_EQ(GameboardStateContainer::kingPositionForState(TileStatePlayer1), makeTilePosition(0, 4));
    EXPECT_EQ(GameboardStateContainer::kingPositionForState(TileStatePlayer2), makeTilePosition(4, 0));
    EXPECT_EQ(GameboardStateContainer::kingPositionForState(TileStateKingPlayer2), makeTilePosition(4, 0));
    EXPECT_EQ(GameboardStateContainer::kingPositionForState(TileStateEmpty), makeTilePosition(4, 0));
}

// The equal-length text pads a regular play to two characters ("R "), while the other form does
// not. A kind the helper does not know shows only the sub-state letter.
TEST(PlayHelper, Texts) {
    struct Case {
        Play play;
        const char* equal;
        const char* unequal;
    };
    const Case cases[] = {
        {{makeTilePosition(2, 3), PlayKindRegular, 0}, "R ", "R"},
        {{makeTilePosition(0, 0), PlayKindSpecial, TileSubStateRampartRight}, "Sr", "Sr"},
        {{makeTilePosition(0, 0), PlayKindSpecial, TileSubStateRampartUp}, "Su", "Su"},
        {{makeTilePosition(0, 0), PlayKindSpecial, TileSubStateRampartDown}, "Sd", "Sd"},
        {{makeTilePosition(0, 0), PlayKindSpecial, TileSubStateRampartLeft}, "Sl", "Sl"},
        {{makeTilePosition(0, 0), PlayKindSpecial, TileSubStateRampartNoSide}, "S", "S"},
        {{makeTilePosition(0, 0), 7, TileSubStateRampartLeft}, "l", "l"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PlayHelper::displayKindAndSubState(c.play), c.equal);
        EXPECT_EQ(PlayHelper::displayKindAndSubStateEquiLength(c.play, false), c.unequal);
    }
    EXPECT_EQ(PlayHelper::display(cases[0].play), "<Play: R (2, 3)>");
    EXPECT_EQ(PlayHelper::display(cases[1].play), "<Play: Sr(0, 0)>");
}

TEST(ArrayDisplay, Matrices) {
    std::vector<std::uint64_t> numbers(25);
    for (std::size_t i = 0; i < numbers.size(); ++i)
        numbers[i] = i % 10;
    // Each row holds one entry per column, each followed by a space, and the side comes from the
    // entry count: 25 entries make five rows.
    EXPECT_EQ(ArrayDisplay::displayMatrix(numbers, false),
              "0 1 2 3 4 \n5 6 7 8 9 \n0 1 2 3 4 \n5 6 7 8 9 \n0 1 2 3 4 \n");

    // With the sub-state flag, 10 to 13 show as u, d, l and r, 20 stays a number, and 300 shows as
    // 44, its low byte.
    EXPECT_EQ(ArrayDisplay::displayMatrix({0, 10, 11, 12, 13, 20, 1, 300, 0}, true),
              "0 u d \nl r 20 \n1 44 0 \n");
    // No entries give side 0 and a single newline.
    EXPECT_EQ(ArrayDisplay::displayMatrix({}, false), "\n");

    // Past the 25th entry only blanks.
    std::vector<std::uint64_t> big(36, 1);
    std::string expected;
    for (int row = 0; row < 4; ++row)
        expected += "1 1 1 1 1 1 \n";
    expected += "1           \n            \n";
    EXPECT_EQ(ArrayDisplay::displayMatrix(big, false), expected);
}

// Side 2 prints each array as a 2-by-2 matrix, with sub-states as letters. The container's address
// follows the prefix, so the text is matched in pieces.
TEST(GameboardStateContainer, DisplayText) {
    GameboardState board;
    board.tileNumberBySide = 2;
    board.types[1] = TileTypeUnfortifiable;
    board.states[0] = TileStateKingPlayer1;
    board.subStates[3] = TileSubStateRampartLeft;
    const std::string text = GameboardStateContainer::display(&board);
    EXPECT_EQ(text.rfind("<GameboardStateContainer: 0x", 0), 0u);
    EXPECT_NE(text.find(", \ntypes :\n0 1 \n0 0 \nstates :\n1 0 \n0 0 \nsubStates :\n0 0 \n0 l \n"),
              std::string::npos);

    // A side above five keeps the layout and reads nothing past the record.
    GameboardState oversized = numberedBoard(6);
    const std::string big =
        GameboardStateContainer::stringFromMatrixGameboardState(oversized.states, oversized);
    EXPECT_EQ(big, "1 2 3 4 5 6 \n7 8 9 10 11 12 \n13 14 15 16 17 18 \n19 20 21 22 23 24 \n25           \n   "
                   "         \n");
}

} // namespace
} // namespace velmora
