/*
 * Checks the bit-set forms of the rules against slower square-by-square, flood or group-by-group
 * forms that must give the same answers. Each test draws many boards of side 1 to 5 from a fixed
 * seed, asks both forms the same question for each player and each relevant square, and expects
 * equal results. Failure messages carry the round, and often the square, so a failing case can be
 * found again from the seed. Several tests also count how often the interesting case came up, so a
 * run that never reaches it fails instead of passing on nothing.
 */
#include "core/rules/Rules.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <utility>
#include <vector>

namespace velmora {
namespace {

// A board of the given side with random pieces and ramparts, the kings somewhere on it.
GameboardState randomMaskBoard(unsigned side, std::mt19937& random) {
    GameboardState board;
    board.tileNumberBySide = static_cast<std::uint8_t>(side);
    // The three zeros weigh the draw, so three in eight squares that get a sub-state draw none.
    const std::uint8_t subStates[] = {0, 0, 0, 10, 11, 12, 13, 20};
    for (unsigned i = 0; i < side * side; ++i) {
        // Each square is drawn on its own from states 0 to 4, so nothing keeps one king per side;
        // later tests rely on boards with no king or with two.
        board.states[i] = static_cast<std::uint8_t>(random() % 5);
        // Only states 3 and 4 get a sub-state; lower states keep 0.
        board.subStates[i] = board.states[i] >= 3 ? subStates[random() % 8] : 0;
        // About one square in six is unfortifiable.
        board.types[i] = random() % 6 == 0 ? TileTypeUnfortifiable : TileTypeNormal;
    }
    return board;
}

// The enumeration and the capture search work on whole-board bit sets; they must answer exactly what
// the square-by-square tests and the flood search answer.
TEST(RulesMasks, EnumerationAgreesWithTheSquareTests) {
    // A fixed seed makes every round repeatable, so the round printed on failure is enough to
    // replay it.
    std::mt19937 random(11);
    for (unsigned round = 0; round < 400; ++round) {
        // Sides cycle 1, 2, 3, 4, 5, so the one-square board is covered too.
        const unsigned side = 1 + round % 5;
        const GameboardState board = randomMaskBoard(side, random);
        for (unsigned player : {0u, 1u}) {
            std::vector<Play> offered;
            Rules::possiblePlaysForPlayerTurnGameboardStateBlock(
                player, board, [&](const Play& play) { offered.push_back(play); });
            std::vector<Play> expected;
            // With x outside and y inside, the expected list runs column by column; comparing
            // whole vectors checks the enumeration's order as well as its contents.
            for (int x = 0; x < static_cast<int>(side); ++x) {
                for (int y = 0; y < static_cast<int>(side); ++y) {
                    const TilePosition p = makeTilePosition(x, y);
                    if (Rules::canRegularPlayAtPositionPlayerTurnGameboardState(p, player, board) ==
                        RegularPlayCheckAllowed) {
                        expected.push_back(Play{p, PlayKindRegular, 0});
                    }
                    // Special plays are expected only on squares whose special check counts as an
                    // own tile.
                    if (!isOwnTileAnswer(
                            Rules::canSpecialPlayAtPositionPlayerTurnGameboardState(p, player, board))) {
                        continue;
                    }
                    // Here side names a sub-state and shadows the board side inside this loop. The
                    // four ramparts are listed in the order the enumeration must offer them,
                    // leaving out the one the square already holds.
                    for (std::uint8_t side : {10, 13, 11, 12}) {
                        if (board.subStateAtPosition(p) != side)
                            expected.push_back(Play{p, PlayKindSpecial, side});
                    }
                }
            }
            // Equal vectors need the same plays, with the same fields, in the same order.
            EXPECT_EQ(offered, expected) << "round " << round << " player " << player;
        }
    }
}

TEST(RulesMasks, CapturesAgreeWithTheFloodSearch) {
    std::mt19937 random(12);
    for (unsigned round = 0; round < 400; ++round) {
        // Sides start at 2 so that a stolen square has neighbours to cut off.
        const unsigned side = 2 + round % 4;
        const GameboardState board = randomMaskBoard(side, random);
        for (unsigned player : {0u, 1u}) {
            for (int i = 0; i < static_cast<int>(side * side); ++i) {
                const TilePosition s =
                    makeTilePosition(i % static_cast<int>(side), i / static_cast<int>(side));
                // Only a plain opponent tile can be stolen.
                if (board.stateAtPosition(s) != opponentTileForPlayerTurn(player)) continue;
                GameboardState afterSteal = board;
                // The steal is made on a copy first, since the capture search is asked about the
                // board the steal leaves.
                afterSteal.setStateAtPosition(ownTileForPlayerTurn(player), s);

                CaptureInfo info;
                std::vector<TilePosition> changed;
                // Every square the capture changes is noted through the callback, and info gathers
                // the group count.
                Rules::captureTilesCutOffFromKing(
                    s, player, afterSteal,
                    [&](const TileChange& change) { changed.push_back(change.position); }, info);

                unsigned captured = 0;
                for (const auto& offset :
                     {std::pair{-1, 0}, std::pair{0, -1}, std::pair{1, 0}, std::pair{0, 1}}) {
                    const TilePosition n = makeTilePosition(s.x + offset.first, s.y + offset.second);
                    if (!afterSteal.isOnBoard(n) ||
                        afterSteal.stateAtPosition(n) != opponentTileForPlayerTurn(player)) {
                        continue;
                    }
                    VLPathFinder finder(afterSteal);
                    bool cutOff = false;
                    // The test reads any call of the callback as the neighbour being cut off from
                    // its king.
                    finder.findFromPositionOpenList(n, [&](const AStarOpenList&) { cutOff = true; });
                    // A neighbour must be among the changed squares exactly when the flood search
                    // finds it cut off.
                    const bool changedHere = std::find(changed.begin(), changed.end(), n) != changed.end();
                    EXPECT_EQ(cutOff, changedHere) << "round " << round;
                    captured += cutOff;
                }
                // The capture reports groups exactly when at least one neighbour was cut off.
                EXPECT_EQ(info.groupCount > 0, captured > 0) << "round " << round;
            }
        }
    }
}

// Random boards hold groups already cut off and boards with no king, which the search never meets
// but the fill must still answer as the group-by-group flood does.
TEST(RulesMasks, KingSideFillAgreesGroupByGroup) {
    std::mt19937 random(14);
    // Many rounds, since random boards only sometimes hold the cut-off groups and missing kings
    // this test is after.
    for (unsigned round = 0; round < 2000; ++round) {
        const unsigned side = 1 + round % 5;
        const GameboardState board = randomMaskBoard(side, random);
        for (unsigned player : {0u, 1u}) {
            for (int i = 0; i < static_cast<int>(side * side); ++i) {
                const TilePosition s =
                    makeTilePosition(i % static_cast<int>(side), i / static_cast<int>(side));
                if (board.stateAtPosition(s) != opponentTileForPlayerTurn(player)) continue;
                unsigned groups = 0;
                unsigned expectedGroups = 0;
                // Both forms are asked on the board before the steal; the captured result and the
                // group count must match.
                EXPECT_EQ(Rules::capturedBySteal(s, player, board, groups),
                          Rules::capturedByStealGroupByGroup(s, player, board, expectedGroups))
                    << "round " << round << " square " << i;
                EXPECT_EQ(groups, expectedGroups) << "round " << round << " square " << i;
            }
        }
    }
}

// Crowded boards: the opponent's tiles fill most squares, so a neighbour of the stolen tile is often
// joined to its king only the long way round, beside another that is cut off; some boards have no king.
TEST(RulesMasks, KingSideFillAgreesGroupByGroupOnCrowdedBoards) {
    std::mt19937 random(16);
    for (unsigned round = 0; round < 600; ++round) {
        // Sides 3 to 5 give room for a long way round, and the player alternates each round.
        const unsigned side = 3 + round % 3;
        const unsigned player = round % 2;
        GameboardState board;
        board.tileNumberBySide = static_cast<std::uint8_t>(side);
        for (unsigned i = 0; i < side * side; ++i) {
            // One square in four is left empty; the rest are the opponent's plain tiles, with no
            // sub-states.
            board.states[i] =
                random() % 4 == 0 ? std::uint8_t{TileStateEmpty} : opponentTileForPlayerTurn(player);
        }
        // One random square becomes the opponent's king, possibly over an empty square; every
        // seventh round, from round 0, keeps no king.
        if (round % 7 != 0) board.states[random() % (side * side)] = opponentKingForPlayerTurn(player);
        for (int i = 0; i < static_cast<int>(side * side); ++i) {
            // Every opponent tile on the board is tried as the stolen square.
            if (board.states[i] != opponentTileForPlayerTurn(player)) continue;
            const TilePosition s = makeTilePosition(i % static_cast<int>(side), i / static_cast<int>(side));
            unsigned groups = 0;
            unsigned expectedGroups = 0;
            EXPECT_EQ(Rules::capturedBySteal(s, player, board, groups),
                      Rules::capturedByStealGroupByGroup(s, player, board, expectedGroups))
                << "round " << round << " square " << i;
            EXPECT_EQ(groups, expectedGroups) << "round " << round << " square " << i;
        }
    }
}

// Boards crowded with own tiles whose ramparts mostly face the walls' ways, so that walls close
// often; smaller boards too, where no wall fits.
TEST(RulesMasks, WallsAgreeWithTheSquareReads) {
    std::mt19937 random(17);
    const std::uint8_t ramparts[] = {TileSubStateRampartUp, TileSubStateRampartRight, TileSubStateRampartDown,
                                     TileSubStateRampartLeft};
    unsigned closed = 0;
    for (unsigned round = 0; round < 300; ++round) {
        // Every fifth round uses side 4, the size where no wall fits.
        const unsigned side = round % 5 == 0 ? 4 : 5;
        const unsigned player = round % 2;
        GameboardState board;
        board.tileNumberBySide = static_cast<std::uint8_t>(side);
        for (unsigned i = 0; i < side * side; ++i) {
            board.states[i] = random() % 8 == 0 ? std::uint8_t{TileStateEmpty} : ownTileForPlayerTurn(player);
            // Player 0 draws ramparts only from up and right, player 1 only from down and left,
            // and one square in six has none.
            board.subStates[i] = random() % 6 == 0 ? std::uint8_t{TileSubStateNone}
                                                   : ramparts[(player == 0 ? 0 : 2) + random() % 2];
        }
        for (int i = 0; i < static_cast<int>(side * side); ++i) {
            // All four ramparts are tried on every square, whether or not the square holds an own
            // tile.
            for (std::uint8_t rampart : ramparts) {
                const Play play{makeTilePosition(i % static_cast<int>(side), i / static_cast<int>(side)),
                                PlayKindSpecial, rampart};
                // The square-by-square reading is the reference the mask form must match.
                const bool expected = closesBlockingWall(play, player, board);
                closed += expected ? 1 : 0;
                EXPECT_EQ(closesBlockingWallWithMasks(play, player, board), expected)
                    << "round " << round << " square " << i << " rampart " << int{rampart};
            }
        }
    }
    // At least one wall must have closed somewhere, otherwise only false answers would have been
    // compared.
    EXPECT_GT(closed, 0u);
}

// The steals the search skips the capture fill for must capture nothing, on boards with cut-off groups
// and missing or doubled kings too; and the skip must cover most steals on such boards.
TEST(RulesMasks, StealsCapturingNothingCaptureNothing) {
    std::mt19937 random(15);
    unsigned skipped = 0;
    unsigned steals = 0;
    for (unsigned round = 0; round < 2000; ++round) {
        const unsigned side = 1 + round % 5;
        const GameboardState board = randomMaskBoard(side, random);
        for (unsigned player : {0u, 1u}) {
            // Bit i of a mask is the square (i % side, i / side), as the loops below read it.
            const BoardMask::Mask tiles = BoardMask::ofState(board, opponentTileForPlayerTurn(player));
            const BoardMask::Mask nothing = Rules::stealsCapturingNothing(
                tiles, BoardMask::ofState(board, opponentKingForPlayerTurn(player)), side);
            // The skipped steals must be a subset of the opponent's tiles.
            EXPECT_EQ(nothing & ~tiles, 0u) << "round " << round;
            for (int i = 0; i < static_cast<int>(side * side); ++i) {
                if ((tiles >> i & 1) == 0) continue;
                ++steals;
                unsigned groups = 0;
                const TilePosition s =
                    makeTilePosition(i % static_cast<int>(side), i / static_cast<int>(side));
                // The group-by-group answer is worked out for every steal, skipped or not.
                const bool captures = Rules::capturedByStealGroupByGroup(s, player, board, groups) != 0;
                // Only the steals the mask marks as skipped must capture nothing.
                if ((nothing >> i & 1) == 0) continue;
                ++skipped;
                EXPECT_FALSE(captures) << "round " << round << " square " << i;
            }
        }
    }
    // Skipping must cover more than a quarter of the steals, so an empty skip mask cannot pass.
    EXPECT_GT(skipped, steals / 4);
}

// The search works out once whether every opponent tile reaches its king, and trusts it on every board
// its player's plays make: a steal captures exactly the tiles it cuts off.
TEST(RulesMasks, OpponentTilesStayJoinedThroughThePlayersPlays) {
    std::mt19937 random(16);
    unsigned steals = 0;
    for (unsigned round = 0; round < 3000; ++round) {
        const unsigned side = 2 + round % 4;
        const GameboardState board = randomMaskBoard(side, random);
        for (unsigned player : {0u, 1u}) {
            // Tiles cut off from their king (which random boards hold) are cleared away.
            const std::uint8_t tile = opponentTileForPlayerTurn(player);
            const BoardMask::Mask tiles = BoardMask::ofState(board, tile);
            const BoardMask::Mask king = BoardMask::ofState(board, opponentKingForPlayerTurn(player));
            GameboardState joined = board;
            // cut holds the tiles not joined to the king through tiles and king. cut &= cut - 1
            // drops the lowest set bit and __builtin_ctz gives its index, so 0b1010 clears square
            // 1 and then square 3.
            for (BoardMask::Mask cut = tiles & ~BoardMask::connected(king, tiles | king, side); cut != 0;
                 cut &= cut - 1)
                joined.states[__builtin_ctz(cut)] = TileStateEmpty;
            // Without a king, or with two (bad boards), nothing is trusted.
            if (king == 0 || (king & (king - 1)) != 0) {
                // king & (king - 1) is non-zero only when two or more bits are set, so this covers
                // both no king and several.
                EXPECT_FALSE(Rules::opponentTilesAllJoinedPlayerTurnGameboardState(player, joined));
                continue;
            }
            // An assertion, because every check below assumes the board starts fully joined.
            ASSERT_TRUE(Rules::opponentTilesAllJoinedPlayerTurnGameboardState(player, joined));
            Rules::possiblePlaysForPlayerTurnGameboardStateBlock(player, joined, [&](const Play& play) {
                // A play on an opponent tile counts as a steal.
                if (joined.stateAtPosition(play.position) == tile) ++steals;
                GameboardState after = joined;
                // Plays that capture the king are skipped; the all-joined answer is only required
                // for the boards the other plays leave.
                if (Rules::applyPlayInPlacePlayerTurnGameboardState(play, player, after).capturesKing) return;
                EXPECT_TRUE(Rules::opponentTilesAllJoinedPlayerTurnGameboardState(player, after))
                    << "round " << round;
            });
        }
    }
    // At least 100 steals must have been checked for the test to mean anything.
    EXPECT_GT(steals, 100u) << steals;
}

// The search walks a board's squares column by column through the transposed set.
TEST(RulesMasks, TransposedSetWalksColumnByColumn) {
    std::mt19937 random(17);
    for (unsigned round = 0; round < 500; ++round) {
        const unsigned side = 1 + round % 5;
        const BoardMask::Mask all = BoardMask::allSquares(side);
        // The first five rounds use the whole board for each side from 1 to 5; later rounds use
        // random subsets.
        const BoardMask::Mask set = round < 5 ? all : random() & all;
        std::vector<BoardMask::Mask> expected;
        // Expected single-square masks run column by column. On side 2 that is bits 0, 2, 1, 3,
        // for (0,0), (0,1), (1,0), (1,1).
        for (unsigned x = 0; x < side; ++x) {
            for (unsigned y = 0; y < side; ++y) {
                if ((set >> (y * side + x) & 1) != 0)
                    expected.push_back(BoardMask::Mask{1} << (y * side + x));
            }
        }
        std::vector<BoardMask::Mask> walked;
        // Walking the transposed set from its lowest bit visits columns in order. The table turns
        // each transposed index back into the square's own bit: on side 2, transposed index 2
        // gives bit 1, the square (1,0).
        for (BoardMask::Mask rest = BoardMask::transposed(set, side); rest != 0; rest &= rest - 1)
            walked.push_back(BoardMask::kTransposedSquares.squares[side][__builtin_ctz(rest)]);
        EXPECT_EQ(walked, expected) << "side " << side << " set " << set;
    }
}

// A board area keeps exactly the plays on its squares, in the same order.
TEST(RulesMasks, BoardAreasFilterTheEnumeration) {
    std::mt19937 random(13);
    const BoardArea areas[] = {BoardAreaDiagonalNearOwnKing, BoardAreaOneFlank, BoardAreaOtherFlank,
                               BoardAreaDiagonalTowardsOpponent, BoardAreaOneFlank | BoardAreaOtherFlank};
    for (unsigned round = 0; round < 200; ++round) {
        const unsigned side = 1 + round % 5;
        const GameboardState board = randomMaskBoard(side, random);
        for (unsigned player : {0u, 1u}) {
            for (bool onlyRegular : {false, true}) {
                std::vector<Play> all;
                // The unfiltered enumeration over BoardAreaAll is the reference list.
                Rules::possiblePlays(player, board, true, nullptr, onlyRegular, true, BoardAreaAll,
                                     [&](const Play& play) { all.push_back(play); });
                for (BoardArea area : areas) {
                    std::vector<Play> expected;
                    for (const Play& play : all) {
                        // An area keeps a play when the position's area shares a bit with it; the
                        // last area joins both flanks.
                        if ((boardAreaOfPosition(play.position, player, side) & area) != 0)
                            expected.push_back(play);
                    }
                    std::vector<Play> offered;
                    Rules::possiblePlays(player, board, true, nullptr, onlyRegular, true, area,
                                         [&](const Play& play) { offered.push_back(play); });
                    // The filtered call must give the reference list's plays in the same order,
                    // not merely the same set.
                    EXPECT_EQ(offered, expected) << "round " << round << " area " << area;
                }
            }
        }
    }
}

} // namespace
} // namespace velmora
