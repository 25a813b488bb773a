/*
 * Drives Rules::apply through a recording harness and checks the exact order of its callbacks, the
 * tile changes it reports with their delays, and the bonus figures. It also tests the repeat check
 * and the wall-closing checks on their own. Each test builds a board from text rows with
 * boardFromRows, applies one play for a given turn and compares the result against literal
 * expectations. Recording turns every callback into a short string, so event order, such as the
 * king being reported before the changes, can be compared as one vector. Player 2's wall cases are
 * player 1's squares turned half around the board centre, with their sides swapped.
 */
#include "core/rules/Rules.h"
#include "core/tests/BoardText.h"

#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace velmora {
namespace {

using test::boardFromRows;

// Every callback of one apply, written down in the order it came.
struct Recording {
    // One entry per callback, in arrival order: "changes", a "bonus ..." line, "finished", "king"
    // or "wall".
    std::vector<std::string> events;
    // Every TileChange from every changes callback, flattened into one list, so several batches
    // would appear joined here while events still shows how many came.
    std::vector<TileChange> changes;
    // Handed to Rules::apply as the node the play is appended to; PlayOnAnEmptySquare reads it
    // back.
    Node currentNode;

    // Prints "(x,y) state N" for a state change and "(x,y) sub N" for any other kind, adding "
    // @delay" only when the delay is not zero; the first captured tile of the one-tile case below
    // prints "(2,0) state 3 @0.1".
    static std::string text(const TileChange& c) {
        std::ostringstream out;
        // The int casts make small integer fields print as digits rather than as characters.
        out << "(" << int(c.position.x) << "," << int(c.position.y) << ")";
        if (c.kind == TileChangeKindState) {
            out << " state " << int(c.state);
        } else {
            out << " sub " << int(c.subState);
        }
        // The played square and the final sub-state reset carry no delay, so their expected
        // strings have no suffix.
        if (c.delay != 0.0f) out << " @" << c.delay;
        return out.str();
    }

    // Same order as changes, so expectations compare both content and sequence.
    std::vector<std::string> changeTexts() const {
        std::vector<std::string> texts;
        for (const TileChange& c : changes)
            texts.push_back(text(c));
        return texts;
    }
};

// Runs Rules::apply with the recording callbacks, passing false and 2 in the second and seventh
// places, and the opponent's last node only when a repeat is to be checked; the other arguments
// are those of the test.
Recording apply(const GameboardState& board, const Play& play, unsigned playerTurn,
                const Node* lastOpponentNode = nullptr) {
    Recording r;
    Rules::apply(
        play, false, &r.currentNode, lastOpponentNode, playerTurn, board, 2,
        [&](const TileChanges& changes) {
            r.events.push_back("changes");
            for (const TileChange& c : changes)
                r.changes.push_back(c);
        },
        [&](unsigned groups, unsigned distance, bool repeats, unsigned captured) {
            // The bonus line reads groups, distance, the repeat flag or "-", and captured count;
            // "bonus 2 2 - 5" means two groups of five tiles whose farthest tile lies two steps
            // beyond the nearest ones.
            std::ostringstream out;
            out << "bonus " << groups << " " << distance << " " << (repeats ? "repeat" : "-") << " "
                << captured;
            r.events.push_back(out.str());
        },
        [&](const Play& finished) {
            // Fails the test if the finished callback hands back any play other than the one
            // applied.
            EXPECT_EQ(finished, play);
            r.events.push_back("finished");
        },
        [&] { r.events.push_back("king"); }, [&] { r.events.push_back("wall"); });
    return r;
}

Play regular(int x, int y) {
    return Play{makeTilePosition(x, y), PlayKindRegular, 0};
}
// The side is stored in the play's sub-state field, e.g. TileSubStateRampartLeft for a rampart
// facing left.
Play special(int x, int y, std::uint8_t side) {
    return Play{makeTilePosition(x, y), PlayKindSpecial, side};
}

using Texts = std::vector<std::string>;

// Player 1 (turn 0) playing beside its king at (0,4) turns the square into state 3 with no bonus,
// and the play becomes the only one in currentNode.
TEST(RulesApply, PlayOnAnEmptySquare) {
    const GameboardState board =
        boardFromRows({". . . . k", ". . . . .", ". . . . .", ". . . . .", "K . . . ."});
    const Recording r = apply(board, regular(1, 4), 0);
    EXPECT_EQ(r.events, (Texts{"changes", "bonus 0 0 - 0", "finished"}));
    EXPECT_EQ(r.changeTexts(), (Texts{"(1,4) state 3"}));
    EXPECT_EQ(r.currentNode.count, 1);
    EXPECT_EQ(r.currentNode.plays[0], regular(1, 4));
}

// Capturing the opponent king fires "king" before the changes batch; player 2 taking the king at
// (0,4) writes its own tile state 4 instead of 3.
TEST(RulesApply, TakingTheKingIsReportedBeforeTheChanges) {
    const GameboardState board =
        boardFromRows({". . . A k", ". . . . .", ". . . . .", ". . . . .", "K . . . ."});
    const Recording r = apply(board, regular(4, 0), 0);
    EXPECT_EQ(r.events, (Texts{"king", "changes", "bonus 0 0 - 0", "finished"}));
    EXPECT_EQ(r.changeTexts(), (Texts{"(4,0) state 3"}));

    const GameboardState other =
        boardFromRows({". . . . k", ". . . . .", ". . . . .", "B . . . .", "K . . . ."});
    EXPECT_EQ(apply(other, regular(0, 4), 1).changeTexts(), (Texts{"(0,4) state 4"}));
}

// Each batch lists the played square first with no delay, then the captured tiles with 0.1 of
// delay per step of their shortest road from the stolen square, and last the stolen square's
// sub-state reset to 0. A captured rampart's sub-state reset comes just before its state change,
// at the same delay. The bonus distance is the deepest step minus one: in the two-group case the
// farthest tile has delay 0.3, so the distance is 2.
TEST(RulesApply, StealsAndCaptures) {
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        Play play;
        unsigned playerTurn;
        Texts changes;
        std::string bonus;
    };
    const Case cases[] = {
        {"steal without capture",
         {". . . A k", ". . . B B", ". . . . .", ". . . . .", "K . . . ."},
         regular(3, 1),
         0,
         {"(3,1) state 3", "(3,1) sub 0"},
         "bonus 0 0 - 0"},
        {"one tile cut off",
         {". . B B k", ". . . A .", ". . . . .", ". . . . .", "K . . . ."},
         regular(3, 0),
         0,
         {"(3,0) state 3", "(2,0) state 3 @0.1", "(3,0) sub 0"},
         "bonus 1 0 - 1"},
        {"captured rampart goes first, stolen rampart last",
         {". . Bu Bl k", ". . . A .", ". . . . .", ". . . . .", "K . . . ."},
         regular(3, 0),
         0,
         {"(3,0) state 3", "(2,0) sub 0 @0.1", "(2,0) state 3 @0.1", "(3,0) sub 0"},
         "bonus 1 0 - 1"},
        {"two groups, the deeper one sets the distance",
         {". . . A k", ". B B B B", ". . . B .", ". . B B .", "K . . . ."},
         regular(3, 1),
         0,
         {"(3,1) state 3", "(2,1) state 3 @0.1", "(1,1) state 3 @0.2", "(3,2) state 3 @0.1",
          "(3,3) state 3 @0.2", "(2,3) state 3 @0.3", "(3,1) sub 0"},
         "bonus 2 2 - 5"},
        {"a group touching the square on two sides is taken once",
         {". . B B k", ". . B . .", ". B B A .", ". B B . .", "K . . . ."},
         regular(2, 2),
         0,
         {"(2,2) state 3", "(1,2) state 3 @0.1", "(1,3) state 3 @0.2", "(2,3) state 3 @0.3", "(2,2) sub 0"},
         "bonus 1 2 - 3"},
        {"a large group still touching its king stays",
         {"B B B B k", "B . . . .", "B B B A .", ". . . . .", "K . . . ."},
         regular(2, 2),
         0,
         {"(2,2) state 3", "(2,2) sub 0"},
         "bonus 0 0 - 0"},
        {"distances are the shortest roads, listed in order of discovery",
         {". . . . k", "B B B B B", "B . B A .", "B B B . .", "K . . . ."},
         regular(3, 1),
         0,
         {"(3,1) state 3", "(2,1) state 3 @0.1", "(1,1) state 3 @0.2", "(0,1) state 3 @0.3",
          "(0,2) state 3 @0.4", "(0,3) state 3 @0.5", "(1,3) state 3 @0.4", "(2,3) state 3 @0.3",
          "(2,2) state 3 @0.2", "(3,1) sub 0"},
         "bonus 1 4 - 8"},
        {"player 2 captures",
         {". . . . k", ". . . . .", ". . . . B", "A A A . .", "K . . . ."},
         regular(1, 3),
         1,
         {"(1,3) state 4", "(2,3) state 4 @0.1", "(1,3) sub 0"},
         "bonus 1 0 - 1"},
    };
    // SCOPED_TRACE names the failing case, since all cases share one test body.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Recording r = apply(boardFromRows(c.rows), c.play, c.playerTurn);
        EXPECT_EQ(r.changeTexts(), c.changes);
        // Every case expects exactly one changes batch, then the bonus, then finished, with no
        // king or wall event.
        EXPECT_EQ(r.events, (Texts{"changes", c.bonus, "finished"}));
    }
}

// Passes true and 0 where apply() passes false and 2, and gives no changes or wall callback. Only
// bonus and finished arrive, and the bonus sums all four figures into one number, 0 here, although
// the same play captures a tile in the "one tile cut off" case.
TEST(RulesApply, WithoutChangesCallbackNothingIsAppliedButBonusAndFinishStillCome) {
    const GameboardState board =
        boardFromRows({". . B B k", ". . . A .", ". . . . .", ". . . . .", "K . . . ."});
    std::vector<std::string> events;
    Node full;
    // Four regular plays make the node full, and the apply below must leave it as it is.
    for (int i = 0; i < 4; ++i)
        full.append(regular(i, 2));
    Rules::apply(
        regular(3, 0), true, &full, nullptr, 0, board, 0, nullptr,
        [&](unsigned g, unsigned d, bool repeats, unsigned c) {
            events.push_back("bonus " + std::to_string(g + d + c + repeats));
        },
        [&](const Play&) { events.push_back("finished"); }, [&] { events.push_back("king"); }, nullptr);
    EXPECT_EQ(events, (Texts{"bonus 0", "finished"}));
    EXPECT_EQ(full.count, 4); // a full node is not extended
    EXPECT_EQ(full.plays[3], regular(3, 2));

    // An empty std::function counts as no callback, like nullptr.
    events.clear();
    const std::function<void(const TileChanges&)> noChanges;
    const std::function<void()> noKing;
    // A null node pointer is accepted too: the play is appended nowhere, and finished still fires.
    Rules::apply(
        regular(3, 0), false, nullptr, nullptr, 0, board, 0, noChanges, nullptr,
        [&](const Play&) { events.push_back("finished"); }, noKing, noKing);
    EXPECT_EQ(events, (Texts{"finished"}));
}

// repeatsOpponentPlay matches a regular play by square alone and a special play by square and
// side, against the plays the opponent's node holds.
TEST(RulesApply, RepeatingTheOpponentsLastPlay) {
    Node opponent;
    opponent.playerTurn = 1;
    opponent.append(regular(2, 2));
    opponent.append(special(1, 1, TileSubStateRampartUp));
    // A stray sub-state on a regular play (an old archive) does not hide the repeat.
    opponent.append(Play{makeTilePosition(3, 3), PlayKindRegular, 7});
    struct Case {
        Play play;
        bool repeats;
    };
    // Regular (2,2) matches only the regular entry, and a special on the same square does not.
    // (1,1) matches only the special with the same side. (3,3) matches as a regular play despite
    // the stored sub-state 7, while a special with side 7 does not.
    const Case cases[] = {
        {regular(2, 2), true},
        {regular(2, 3), false},
        {special(2, 2, TileSubStateRampartUp), false},
        {special(1, 1, TileSubStateRampartUp), true},
        {special(1, 1, TileSubStateRampartLeft), false},
        {regular(1, 1), false},
        {regular(3, 3), true},
        {special(3, 3, 7), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Rules::repeatsOpponentPlay(c.play, &opponent), c.repeats);
    }
    // A missing opponent node never counts as a repeat.
    EXPECT_FALSE(Rules::repeatsOpponentPlay(regular(2, 2), nullptr));

    const GameboardState board =
        boardFromRows({". . . . k", ". . . . .", ". . B A .", ". . . . .", "K . . . ."});
    // Passed to apply, the match shows up as the repeat flag of the bonus line, the event right
    // after the changes batch.
    EXPECT_EQ(apply(board, regular(2, 2), 0, &opponent).events[1], "bonus 0 0 repeat 0");

    // Only the plays the node holds count, whatever its count byte says.
    Node stale;
    // plays[1] is set while count says 1, so it lies outside the held plays; a count of 250 brings
    // it back in.
    stale.plays[1] = regular(2, 2);
    stale.count = 1;
    EXPECT_FALSE(Rules::repeatsOpponentPlay(regular(2, 2), &stale));
    stale.count = 250;
    EXPECT_TRUE(Rules::repeatsOpponentPlay(regular(2, 2), &stale));
}

// A rampart on an own tile changes only its sub-state: TileSubStateRampartLeft prints as sub 12,
// with no state change and an empty bonus.
TEST(RulesApply, SpecialPlayReportsOneRampartChange) {
    const GameboardState board =
        boardFromRows({". . . . k", ". . . . .", ". . A . .", ". . . . .", "K . . . ."});
    Recording r = apply(board, special(2, 2, TileSubStateRampartLeft), 0);
    EXPECT_EQ(r.events, (Texts{"changes", "bonus 0 0 - 0", "finished"}));
    EXPECT_EQ(r.changeTexts(), (Texts{"(2,2) sub 12"}));

    // A sub-state below ten is no rampart: nothing changes.
    r = apply(board, special(2, 2, TileSubStateDragLeft), 0);
    EXPECT_EQ(r.events, (Texts{"bonus 0 0 - 0", "finished"}));

    // An unknown kind does nothing but still finishes.
    r = apply(board, Play{makeTilePosition(2, 2), 9, 0}, 0);
    EXPECT_EQ(r.events, (Texts{"bonus 0 0 - 0", "finished"}));
}

// When an own rampart of the right side completes wall 7, "wall" arrives between the changes batch
// and the bonus. Each failing case changes one thing from a closing one: the rampart's side, a
// side-less rampart, the tile's owner, the side played, or player 2 using player 1's squares and
// sides.
TEST(RulesApply, WallSevenForBothPlayers) {
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        Play play;
        unsigned playerTurn;
        bool wall;
    };
    const Case cases[] = {
        {"player 1 closes wall 7",
         {". . . Ar k", ". . . . A", ". . . . .", ". . . . .", "K . . . ."},
         special(4, 1, TileSubStateRampartUp),
         0,
         true},
        {"player 1 closes it from the column",
         {". . . A k", ". . . . Au", ". . . . .", ". . . . .", "K . . . ."},
         special(3, 0, TileSubStateRampartRight),
         0,
         true},
        {"column rampart facing up",
         {". . . Au k", ". . . . A", ". . . . .", ". . . . .", "K . . . ."},
         special(4, 1, TileSubStateRampartUp),
         0,
         false},
        {"column rampart without side",
         {". . . An k", ". . . . A", ". . . . .", ". . . . .", "K . . . ."},
         special(4, 1, TileSubStateRampartUp),
         0,
         false},
        {"the opponent's tile",
         {". . . Br k", ". . . . A", ". . . . .", ". . . . .", "K . . . ."},
         special(4, 1, TileSubStateRampartUp),
         0,
         false},
        {"wrong side played",
         {". . . Ar k", ". . . . A", ". . . . .", ". . . . .", "K . . . ."},
         special(4, 1, TileSubStateRampartRight),
         0,
         false},
        {"a side-less rampart never closes a wall",
         {". . . Ar k", ". . . . A", ". . . . .", ". . . . .", "K . . . ."},
         special(4, 1, TileSubStateRampartNoSide),
         0,
         false},
        {"player 2 closes wall 7",
         {". . . . k", ". . . . .", ". . . . .", "Bd . . . .", "K B . . ."},
         special(1, 4, TileSubStateRampartLeft),
         1,
         true},
        {"player 2 from the column",
         {". . . . k", ". . . . .", ". . . . .", "B . . . .", "K Bl . . ."},
         special(0, 3, TileSubStateRampartDown),
         1,
         true},
        {"player 2 with player 1's sides",
         {". . . . k", ". . . . .", ". . . . .", "Br . . . .", "K B . . ."},
         special(1, 4, TileSubStateRampartUp),
         1,
         false},
        {"player 2 cannot close player 1's wall",
         {". . . Br k", ". . . . B", ". . . . .", ". . . . .", "K . . . ."},
         special(4, 1, TileSubStateRampartUp),
         1,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Recording r = apply(boardFromRows(c.rows), c.play, c.playerTurn);
        // Every case has exactly one changes batch; only the wall event differs.
        const Texts expected = c.wall ? Texts{"changes", "wall", "bonus 0 0 - 0", "finished"}
                                      : Texts{"changes", "bonus 0 0 - 0", "finished"};
        EXPECT_EQ(r.events, expected);
    }
}

// Builds each of the seven walls for each player with every square but one, and checks that only the
// last rampart, of the right side, closes it.
TEST(RulesApply, EverySquareOfEveryWallClosesIt) {
    // Each wall is built for both turns, so the mirrored squares are checked as well as player
    // 1's.
    for (unsigned playerTurn = 0; playerTurn < 2; ++playerTurn) {
        for (std::size_t w = 0; w < blockingPatterns.size(); ++w) {
            const std::uint32_t pattern = blockingPatterns[w];
            // Each pattern packs four bytes, lowest first: the column's x, the column's last row,
            // the row's y and the row's first column.
            const int columnX = pattern & 0xff, lastRow = (pattern >> 8) & 0xff,
                      rowY = (pattern >> 16) & 0xff, firstColumn = (pattern >> 24) & 0xff;
            std::vector<Play> pieces; // in player 1's frame
            // The column runs from row 0 down to lastRow with every piece facing right; the row
            // runs from firstColumn to the right edge with every piece facing up.
            for (int row = 0; row <= lastRow; ++row)
                pieces.push_back(special(columnX, row, TileSubStateRampartRight));
            for (int column = firstColumn; column <= 4; ++column)
                pieces.push_back(special(column, rowY, TileSubStateRampartUp));

            // Each piece in turn is left as the closing one: its square gets the own tile but no
            // sub-state, while every other square gets both.
            for (std::size_t last = 0; last < pieces.size(); ++last) {
                SCOPED_TRACE(testing::Message()
                             << "player " << playerTurn << " wall " << w + 1 << " piece " << last);
                GameboardState board =
                    boardFromRows({". . . . k", ". . . . .", ". . . . .", ". . . . .", "K . . . ."});
                for (const Play& piece : pieces) {
                    const Play real = playInPlayer1Frame(piece, playerTurn); // the mirror is its own inverse
                    board.setStateAtPosition(ownTileForPlayerTurn(playerTurn), real.position);
                    // Comparing the player-1-frame pieces picks the closing square for both turns,
                    // since each piece sits on its own square.
                    if (!(piece == pieces[last])) board.setSubStateAtPosition(real.subState, real.position);
                }
                const Play play = playInPlayer1Frame(pieces[last], playerTurn);
                // closesBlockingWall takes the real play, while blockingSituationMatches takes the
                // player-1-frame square and side. The play mapped for the other turn lands on the
                // wrong square and must not close the wall.
                EXPECT_TRUE(closesBlockingWall(play, playerTurn, board));
                EXPECT_TRUE(blockingSituationMatches(pattern, board, pieces[last].position,
                                                     pieces[last].subState, playerTurn));
                EXPECT_FALSE(
                    closesBlockingWall(playInPlayer1Frame(pieces[last], 1 - playerTurn), playerTurn, board));
            }
        }
    }
}

TEST(RulesApply, WallsNeedTheWholeBoard) {
    // On a smaller board every wall reaches off the board.
    const GameboardState board = boardFromRows({". . Ar", ". . .", "K . ."});
    // Both squares lie outside the 3 × 3 board, so nothing closes, even with a fitting rampart at
    // (2,0).
    EXPECT_FALSE(closesBlockingWall(special(4, 1, TileSubStateRampartUp), 0, board));
    EXPECT_FALSE(closesBlockingWall(special(3, 0, TileSubStateRampartRight), 0, board));
}

} // namespace
} // namespace velmora
