/*
 * Checks how Rules judges single squares and lists plays: the answer codes of the regular and
 * special play checks, the order and bounds of the four-neighbour walk, the area bit of each
 * square for both players, and the plays possiblePlays offers under its filters. Boards come from
 * text rows. The cases pin down both which plays appear and their order, column by column with
 * rows top to bottom. The enumeration tests also cover the computer player's narrower choice of
 * rampart sides, the usefulness filter and the area filter.
 */
#include "core/rules/Rules.h"
#include "core/tests/BoardText.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace velmora {
namespace {

using test::boardFromRows;

// One square judged for one player, with the expected answers of both checks.
struct LegalityCase {
    const char* name;
    std::vector<std::string> rows;
    int x, y;
    unsigned playerTurn;
    RegularPlayCheck regular;
    SpecialPlayCheck special;
};

// A regular play needs an own tile or king next to the square. An opponent tile with a rampart
// blocks it when the only own neighbours sit on the rampart's side, and a side-less rampart blocks
// nothing. A special play is allowed only on an own tile without a sided rampart, and otherwise
// reports the side already faced.
TEST(Rules, PlayTestsAnswerCodes) {
    // An unfortifiable square answers Unfortifiable to the special check even when it is empty or
    // holds the own king, while the regular check gives the same answer as on a normal square.
    const LegalityCase cases[] = {
        {"empty next to own king",
         {". . . . k", ". . . . .", ". . . . .", ". . . . .", "K . . . ."},
         1,
         4,
         0,
         RegularPlayCheckAllowed,
         SpecialPlayCheckEmpty},
        {"empty with a diagonal own tile",
         {". . . . k", ". A . . .", ". . . . .", ". . . . .", "K . . . ."},
         2,
         2,
         0,
         RegularPlayCheckNotAdjacent,
         SpecialPlayCheckEmpty},
        {"opponent king with own tile next to it",
         {". . . A k", ". . . . .", ". . . . .", ". . . . .", "K . . . ."},
         4,
         0,
         0,
         RegularPlayCheckAllowed,
         SpecialPlayCheckOpponentKing},
        {"opponent king alone",
         {". . . . k", ". . . . .", ". . . . .", ". . . . .", "K . . . ."},
         4,
         0,
         0,
         RegularPlayCheckOpponentKing,
         SpecialPlayCheckOpponentKing},
        {"rampart left, own tile only on its left",
         {". . . . k", ". . . . .", ". A Bl . .", ". . . . .", "K . . . ."},
         2,
         2,
         0,
         RegularPlayCheckBlockedByRampart,
         SpecialPlayCheckOpponentTile},
        {"rampart left, own tile below too",
         {". . . . k", ". . . . .", ". A Bl . .", ". . A . .", "K . . . ."},
         2,
         2,
         0,
         RegularPlayCheckAllowed,
         SpecialPlayCheckOpponentTile},
        {"rampart up, own tile above only",
         {". . . . k", ". . A . .", ". . Bu . .", ". . . . .", "K . . . ."},
         2,
         2,
         0,
         RegularPlayCheckBlockedByRampart,
         SpecialPlayCheckOpponentTile},
        {"rampart right, own tile on the right only",
         {". . . . k", ". . . . .", ". . Br A .", ". . . . .", "K . . . ."},
         2,
         2,
         0,
         RegularPlayCheckBlockedByRampart,
         SpecialPlayCheckOpponentTile},
        {"rampart down, own king below only",
         {". . . . k", ". . . . .", ". . . . .", "Bd . . . .", "K . . . ."},
         0,
         3,
         0,
         RegularPlayCheckBlockedByRampart,
         SpecialPlayCheckOpponentTile},
        {"rampart down, own tile to its right",
         {". . . . k", ". . . . .", ". . . . .", "Bd A . . .", "K . . . ."},
         0,
         3,
         0,
         RegularPlayCheckAllowed,
         SpecialPlayCheckOpponentTile},
        {"rampart with no side",
         {". . . . k", ". . . . .", ". . Bn A .", ". . . . .", "K . . . ."},
         2,
         2,
         0,
         RegularPlayCheckAllowed,
         SpecialPlayCheckOpponentTile},
        {"opponent tile without rampart, not adjacent",
         {". . . . k", ". . . . .", ". . B . .", ". . . . .", "K . . . ."},
         2,
         2,
         0,
         RegularPlayCheckNotAdjacent,
         SpecialPlayCheckOpponentTile},
        {"own tile",
         {". . . . k", ". . . . .", ". . A . .", ". . . . .", "K . . . ."},
         2,
         2,
         0,
         RegularPlayCheckOwnTile,
         SpecialPlayCheckAllowed},
        {"own tile with rampart right",
         {". . . . k", ". . . . .", ". . Ar . .", ". . . . .", "K . . . ."},
         2,
         2,
         0,
         RegularPlayCheckOwnTile,
         SpecialPlayCheckFortifiedRight},
        {"own tile with rampart up",
         {". . . . k", ". . . . .", ". . Au . .", ". . . . .", "K . . . ."},
         2,
         2,
         0,
         RegularPlayCheckOwnTile,
         SpecialPlayCheckFortifiedUp},
        {"own tile with rampart down",
         {". . . . k", ". . . . .", ". . Ad . .", ". . . . .", "K . . . ."},
         2,
         2,
         0,
         RegularPlayCheckOwnTile,
         SpecialPlayCheckFortifiedDown},
        {"own tile with rampart left",
         {". . . . k", ". . . . .", ". . Al . .", ". . . . .", "K . . . ."},
         2,
         2,
         0,
         RegularPlayCheckOwnTile,
         SpecialPlayCheckFortifiedLeft},
        {"own tile with side-less rampart",
         {". . . . k", ". . . . .", ". . An . .", ". . . . .", "K . . . ."},
         2,
         2,
         0,
         RegularPlayCheckOwnTile,
         SpecialPlayCheckAllowed},
        {"own king",
         {". . . . k", ". . . . .", ". . . . .", ". . . . .", "K . . . ."},
         0,
         4,
         0,
         RegularPlayCheckOwnKing,
         SpecialPlayCheckOwnKing},
        {"unfortifiable own king",
         {". . . . k", ". . . . .", ". . . . .", ". . . . .", "Kx . . . ."},
         0,
         4,
         0,
         RegularPlayCheckOwnKing,
         SpecialPlayCheckUnfortifiable},
        {"unfortifiable empty",
         {". . . . k", ". . . . .", ". . .x . .", ". . . . .", "K . . . ."},
         2,
         2,
         0,
         RegularPlayCheckNotAdjacent,
         SpecialPlayCheckUnfortifiable},
        {"player 2: own tile",
         {". . . . k", ". . . . .", ". . B . .", ". . . . .", "K . . . ."},
         2,
         2,
         1,
         RegularPlayCheckOwnTile,
         SpecialPlayCheckAllowed},
        {"player 2: steal next to own king",
         {". . . A k", ". . . . .", ". . . . .", ". . . . .", "K . . . ."},
         3,
         0,
         1,
         RegularPlayCheckAllowed,
         SpecialPlayCheckOpponentTile},
        {"player 2: opponent king",
         {". . . . k", ". . . . .", ". . . . .", "B . . . .", "K . . . ."},
         0,
         4,
         1,
         RegularPlayCheckAllowed,
         SpecialPlayCheckOpponentKing},
        {"off the board next to an own tile",
         {"A . . . k", ". . . . .", ". . . . .", ". . . . .", "K . . . ."},
         -1,
         0,
         0,
         RegularPlayCheckAllowed,
         SpecialPlayCheckEmpty},
        {"off the board below",
         {". . . . k", ". . . . .", ". . . . .", ". . . . .", "K . . . ."},
         0,
         5,
         0,
         RegularPlayCheckAllowed,
         SpecialPlayCheckEmpty},
    };
    // Both checks run on the same square, so one case pins both answers.
    for (const LegalityCase& c : cases) {
        SCOPED_TRACE(c.name);
        const GameboardState board = boardFromRows(c.rows);
        const TilePosition p = makeTilePosition(c.x, c.y);
        EXPECT_EQ(Rules::canRegularPlayAtPositionPlayerTurnGameboardState(p, c.playerTurn, board), c.regular);
        EXPECT_EQ(Rules::canSpecialPlayAtPositionPlayerTurnGameboardState(p, c.playerTurn, board), c.special);
    }
}

// Neighbours come left, up, right, down; off-board ones are skipped, so a corner gets two calls,
// and setting stop ends the walk after the current call.
TEST(Rules, NeighbourWalkOrderBoundsAndStop) {
    std::vector<TilePosition> seen;
    auto record = [&](TilePosition p, bool&) { seen.push_back(p); };
    Rules::adjacentPositionsToPositionTileNumberBySideBlock(makeTilePosition(2, 2), 5, record);
    EXPECT_EQ(seen, (std::vector<TilePosition>{{1, 2}, {2, 1}, {3, 2}, {2, 3}}));

    seen.clear();
    // (0,0) has no left or upper neighbour.
    Rules::adjacentPositionsToPositionTileNumberBySideBlock(makeTilePosition(0, 0), 5, record);
    EXPECT_EQ(seen, (std::vector<TilePosition>{{1, 0}, {0, 1}}));

    seen.clear();
    Rules::adjacentPositionsToPositionTileNumberBySideBlock(makeTilePosition(2, 2), 5,
                                                            [&](TilePosition p, bool& stop) {
                                                                seen.push_back(p);
                                                                // Stops at (2,1), the second neighbour, so right and
                                                                // down are never visited.
                                                                stop = p.y == 1;
                                                            });
    EXPECT_EQ(seen, (std::vector<TilePosition>{{1, 2}, {2, 1}}));

    Rules::adjacentPositionsToPositionTileNumberBySideBlock(makeTilePosition(2, 2), 5,
                                                            nullptr); // no callback: nothing
}

// Each player sees the board from its own corner. For player 1 the upper-left side is 4 and the
// lower-right side 8; the anti-diagonal square next to its king is 2, and the other two
// anti-diagonal squares are 16. For player 2 the flank bits swap, and its 2 sits at (3,1), next to
// its own king.
TEST(BoardArea, AreasSeenFromEachPlayer) {
    // Rows of area bits on a 5 x 5 board, 0 for the two king corners.
    const unsigned player1[5][5] = {
        {4, 4, 4, 4, 0}, {4, 4, 4, 16, 8}, {4, 4, 16, 8, 8}, {4, 2, 8, 8, 8}, {0, 8, 8, 8, 8},
    };
    const unsigned player2[5][5] = {
        {8, 8, 8, 8, 0}, {8, 8, 8, 2, 4}, {8, 8, 16, 4, 4}, {8, 16, 4, 4, 4}, {0, 4, 4, 4, 4},
    };
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 5; ++x) {
            SCOPED_TRACE(testing::Message() << "(" << x << ", " << y << ")");
            EXPECT_EQ(boardAreaOfPosition(makeTilePosition(x, y), 0, 5), player1[y][x]);
            EXPECT_EQ(boardAreaOfPosition(makeTilePosition(x, y), 1, 5), player2[y][x]);
        }
    }
}

// Collects every play possiblePlays offers, in the order it offers them.
std::vector<Play> enumerate(const GameboardState& board, unsigned playerTurn, bool aiPlayer,
                            const Node* lastNode, bool onlyRegular, bool onlyUseful, BoardArea area) {
    std::vector<Play> plays;
    Rules::possiblePlays(playerTurn, board, aiPlayer, lastNode, onlyRegular, onlyUseful, area,
                         [&](const Play& play) { plays.push_back(play); });
    return plays;
}

Play regularPlayAt(int x, int y) {
    return Play{makeTilePosition(x, y), PlayKindRegular, 0};
}
Play specialPlayAt(int x, int y, std::uint8_t side) {
    return Play{makeTilePosition(x, y), PlayKindSpecial, side};
}

// Only squares touching an own piece are offered; with just the king that means its free
// neighbours, listed in column order for both players.
TEST(Rules, EnumerationWithOnlyTheKingOffersItsFreeNeighbours) {
    const GameboardState board = boardFromRows({
        ". . . . k",
        ". . . . .",
        ". . . . .",
        "B . . . .",
        "K Bl . . .",
    });
    // (1,4) faces the king with its rampart; (0,3) has none.
    EXPECT_EQ(enumerate(board, 0, false, nullptr, false, false, BoardAreaAll),
              (std::vector<Play>{regularPlayAt(0, 3)}));

    const GameboardState open =
        boardFromRows({". . . . k", ". . . . .", ". . . . .", ". . . . .", "K . . . ."});
    EXPECT_EQ(enumerate(open, 0, false, nullptr, false, false, BoardAreaAll),
              (std::vector<Play>{regularPlayAt(0, 3), regularPlayAt(1, 4)}));
    // Player 2 from its corner, visited column by column.
    EXPECT_EQ(enumerate(open, 1, false, nullptr, false, false, BoardAreaAll),
              (std::vector<Play>{regularPlayAt(3, 0), regularPlayAt(4, 1)}));
}

// Squares come in column order. A regular play on a square comes before any special plays there,
// whose sides run up, right, down, left, skipping the side the rampart already faces. onlyRegular
// drops every special.
TEST(Rules, EnumerationOffersRampartsAfterTheRegularPlays) {
    const GameboardState board = boardFromRows({
        ". . . . k",
        ". . . . .",
        ". . . . .",
        "Au . . . .",
        "K . . . .",
    });
    EXPECT_EQ(enumerate(board, 0, false, nullptr, false, false, BoardAreaAll),
              (std::vector<Play>{regularPlayAt(0, 2), specialPlayAt(0, 3, TileSubStateRampartRight),
                                 specialPlayAt(0, 3, TileSubStateRampartDown),
                                 specialPlayAt(0, 3, TileSubStateRampartLeft), regularPlayAt(1, 3), regularPlayAt(1, 4)}));
    EXPECT_EQ(enumerate(board, 0, false, nullptr, true, false, BoardAreaAll),
              (std::vector<Play>{regularPlayAt(0, 2), regularPlayAt(1, 3), regularPlayAt(1, 4)}));

    // An unfortifiable square and a side-less rampart.
    const GameboardState other = boardFromRows({
        ". . . . k",
        ". . . . .",
        ". . . . .",
        "Ax An . . .",
        "K . . . .",
    });
    // The unfortifiable tile at (0,3) gets no specials, and the side-less rampart at (1,3) offers
    // all four sides.
    const std::vector<Play> plays = enumerate(other, 0, false, nullptr, false, false, BoardAreaAll);
    const std::vector<Play> expected = {regularPlayAt(0, 2),
                                        regularPlayAt(1, 2),
                                        specialPlayAt(1, 3, TileSubStateRampartUp),
                                        specialPlayAt(1, 3, TileSubStateRampartRight),
                                        specialPlayAt(1, 3, TileSubStateRampartDown),
                                        specialPlayAt(1, 3, TileSubStateRampartLeft),
                                        regularPlayAt(1, 4),
                                        regularPlayAt(2, 3)};
    EXPECT_EQ(plays, expected);
}

// With aiPlayer set, player 1 is offered only right then up, and player 2 only left then down,
// minus a side facing off the board or already faced. onlyUseful keeps a side only when an
// opponent tile, not its king, lies ahead: for up, higher in the column or up and to the left; for
// right, the case has one tile along the row and one down to the right.
TEST(Rules, EnumerationForTheComputerPlayer) {
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        unsigned playerTurn;
        bool onlyUseful;
        std::vector<Play> specials;
    };
    const Case cases[] = {
        {"right edge: only up",
         {". . . . k", ". . . . .", ". . . . A", ". . . . .", "K . . . ."},
         0,
         false,
         {specialPlayAt(4, 2, TileSubStateRampartUp)}},
        {"right then up",
         {". . . . k", ". . . . .", ". . A . .", ". . . . .", "K . . . ."},
         0,
         false,
         {specialPlayAt(2, 2, TileSubStateRampartRight), specialPlayAt(2, 2, TileSubStateRampartUp)}},
        {"already facing right",
         {". . . . k", ". . . . .", ". . Ar . .", ". . . . .", "K . . . ."},
         0,
         false,
         {specialPlayAt(2, 2, TileSubStateRampartUp)}},
        {"top edge: only right",
         {". . A . k", ". . . . .", ". . . . .", ". . . . .", "K . . . ."},
         0,
         false,
         {specialPlayAt(2, 0, TileSubStateRampartRight)}},
        {"useful: nothing ahead",
         {". . . . k", ". . . . .", ". . . . A", ". . . . .", "K . . . ."},
         0,
         true,
         {}},
        {"useful: opponent tile up the column",
         {". . . . k", ". . . . B", ". . . . .", ". . . . A", "K . . . ."},
         0,
         true,
         {specialPlayAt(4, 3, TileSubStateRampartUp)}},
        {"useful: opponent tile up and left",
         {". . . . k", ". . . . .", ". . . B .", ". . . . A", "K . . . ."},
         0,
         true,
         {specialPlayAt(4, 3, TileSubStateRampartUp)}},
        {"useful: opponent king does not count",
         {". . . . k", ". . . . .", ". . . . .", ". . . . A", "K . . . ."},
         0,
         true,
         {}},
        {"useful: down and left is not ahead",
         {". . . . k", ". . . . .", ". . . . A", ". . . B .", "K . . . ."},
         0,
         true,
         {}},
        {"useful: right along the row and diagonally",
         {". . . . k", ". . . . .", ". A . . B", ". . B . .", "K . . . ."},
         0,
         true,
         {specialPlayAt(1, 2, TileSubStateRampartRight)}},
        {"player 2: left then down",
         {". . . . k", ". . . . .", ". . B . .", ". . . . .", "K . . . ."},
         1,
         false,
         {specialPlayAt(2, 2, TileSubStateRampartLeft), specialPlayAt(2, 2, TileSubStateRampartDown)}},
        {"player 2: left edge",
         {". . . . k", ". . . . .", "B . . . .", ". . . . .", "K . . . ."},
         1,
         false,
         {specialPlayAt(0, 2, TileSubStateRampartDown)}},
    };
    // Only special plays are compared; regular ones are left to the other tests.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Play> specials;
        for (const Play& play : enumerate(boardFromRows(c.rows), c.playerTurn, true, nullptr, false,
                                          c.onlyUseful, BoardAreaAll)) {
            if (play.kind == PlayKindSpecial) specials.push_back(play);
        }
        EXPECT_EQ(specials, c.specials);
    }

    // A square the turn already fortified is not offered again, whatever the side.
    const GameboardState board =
        boardFromRows({". . . . k", ". . . . .", ". . Ad A .", ". . . . .", "K . . . ."});
    // The turn's node already holds a special at (2,2), so only the own tile at (3,2) offers its
    // sides, right then up.
    Node turn;
    turn.append(specialPlayAt(2, 2, TileSubStateRampartDown));
    std::vector<Play> specials;
    for (const Play& play : enumerate(board, 0, true, &turn, false, false, BoardAreaAll)) {
        if (play.kind == PlayKindSpecial) specials.push_back(play);
    }
    EXPECT_EQ(specials, (std::vector<Play>{specialPlayAt(3, 2, TileSubStateRampartRight),
                                           specialPlayAt(3, 2, TileSubStateRampartUp)}));
}

// With onlyRegular the list is the free neighbours of the own pieces. Each area keeps just its
// squares as marked in the table of BoardArea.AreasSeenFromEachPlayer: 4 for (0,2) and (2,0), 8
// for (2,4) and (4,2), 2 for (1,3) and 16 for (3,1).
TEST(Rules, EnumerationAreaFilter) {
    const GameboardState board = boardFromRows({
        ". . . A k",
        ". . . . A",
        ". . . . .",
        "A . . . .",
        "K A . . .",
    });
    auto squares = [&](BoardArea area) {
        std::vector<Play> plays = enumerate(board, 0, false, nullptr, true, false, area);
        return plays;
    };
    // Whole board: every free neighbour, the opponent king included.
    EXPECT_EQ(squares(BoardAreaAll),
              (std::vector<Play>{regularPlayAt(0, 2), regularPlayAt(1, 3), regularPlayAt(2, 0), regularPlayAt(2, 4), regularPlayAt(3, 1),
                                 regularPlayAt(4, 0), regularPlayAt(4, 2)}));
    EXPECT_EQ(squares(BoardAreaOneFlank), (std::vector<Play>{regularPlayAt(0, 2), regularPlayAt(2, 0)}));
    EXPECT_EQ(squares(BoardAreaOtherFlank), (std::vector<Play>{regularPlayAt(2, 4), regularPlayAt(4, 2)}));
    EXPECT_EQ(squares(BoardAreaDiagonalNearOwnKing), (std::vector<Play>{regularPlayAt(1, 3)}));
    EXPECT_EQ(squares(BoardAreaDiagonalTowardsOpponent), (std::vector<Play>{regularPlayAt(3, 1)}));
    // Corners only with the whole board.
    EXPECT_EQ(squares(BoardAreaOneFlank | BoardAreaOtherFlank | BoardAreaDiagonalNearOwnKing).size(), 5u);
}

} // namespace
} // namespace velmora
