/*
 * Exercises RulesAI's turn enumeration and scoring on small boards written as text rows.
 * unscoredTurns collects the turns of nodesForPlayerTurnGameboardStateCountBlock. ownTurnSearch
 * runs searchTurnsFromTop with fresh buffers and keeps every delivered snapshot with its last
 * mark, and textsOf turns those snapshots into the R(x,y) and S?(x,y) strings the expectations
 * compare. The tests cover delivery order, last marks, dropping reordered ramparts, the early stop
 * on a winning play, the layer cap and its log line, capture scores, and the sums of applyNode.
 */
#include "ai/search/RulesAI.h"

#include "TurnText.h"
#include "core/tests/BoardText.h"
#include "kit/foundation/Log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace velmora {
namespace {

using test::boardFromRows;
using test::turnText;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

// Turns are kept as text in the order the enumeration delivers them.
std::vector<std::string> unscoredTurns(unsigned playerTurn, const GameboardState& board, unsigned count) {
    std::vector<std::string> turns;
    RulesAI::nodesForPlayerTurnGameboardStateCountBlock(playerTurn, board, count,
                                                        [&](const Node& node) { turns.push_back(turnText(node)); });
    return turns;
}

// The breadth search as the engine runs it for its own turn (ramparts allowed), without scoring.
struct Delivered {
    // Parallel lists: lasts[i] is the last mark delivered with candidates[i].
    std::vector<Snapshot> candidates;
    std::vector<bool> lasts;
};

// By default there is no scoring and the depth is 1. The callback never sets its bool&, so the
// caller never cuts the search short.
Delivered ownTurnSearch(unsigned playerTurn, const GameboardState& board, unsigned count, bool evaluate = false,
                        unsigned depth = 1) {
    Delivered delivered;
    SearchBuffers buffers;
    RulesAI::searchTurnsFromTop(buffers, playerTurn, board, count, 2, nullptr, evaluate, depth, BoardAreaAll,
                                [&](Snapshot& s, bool last, bool&) {
                                    delivered.candidates.push_back(s);
                                    delivered.lasts.push_back(last);
                                });
    return delivered;
}

std::vector<std::string> textsOf(const Delivered& delivered) {
    std::vector<std::string> texts;
    for (const Snapshot& s : delivered.candidates) texts.push_back(turnText(s.node));
    return texts;
}

// With player 1's king at (0,2), the one-tile turns are exactly (0,1) and (1,2), as the first
// expectation shows.
const GameboardState kOpenCorner = boardFromRows({
    ". . k",
    ". . .",
    "K . .",
});

TEST(RulesAI, DeliversTurnsLayerByLayerInTheEnumerationOrder) {
    EXPECT_THAT(unscoredTurns(0, kOpenCorner, 1), ElementsAre("R(0,1)", "R(1,2)"));
    // Two tiles in either order are two turns.
    EXPECT_THAT(unscoredTurns(0, kOpenCorner, 2),
                ElementsAre("R(0,1) R(0,0)", "R(0,1) R(1,1)", "R(0,1) R(1,2)", "R(1,2) R(0,1)", "R(1,2) R(1,1)",
                            "R(1,2) R(2,2)"));
    // A count of zero delivers nothing at all, not one empty turn.
    EXPECT_TRUE(unscoredTurns(0, kOpenCorner, 0).empty());
}

// The six two-tile turns arrive as two groups of three, one group per first tile; the third in
// each group closes its parent's list, giving false, false, true twice.
TEST(RulesAI, LastMarksTheLastPlayOfEachParentsList) {
    const Delivered delivered = ownTurnSearch(0, kOpenCorner, 2);
    EXPECT_THAT(delivered.lasts, ElementsAre(false, false, true, false, false, true));
}

TEST(RulesAI, TurnsThatOnlyReorderRampartsAreDeliveredOnce) {
    const GameboardState board = boardFromRows({
        ". . k",
        "A . B",
        "K A .",
    });
    // Two plays per turn on a board where player 1 can place tiles and set ramparts.
    const std::vector<std::string> turns = textsOf(ownTurnSearch(0, board, 2));

    // A turn holding a rampart appears in one order only, while two tiles (checked below) still
    // come in both orders.
    EXPECT_THAT(turns, Contains("R(0,0) Sr(0,1)"));
    EXPECT_THAT(turns, Not(Contains("Sr(0,1) R(0,0)")));
    EXPECT_THAT(turns, Contains("Sr(0,1) Sr(1,2)"));
    EXPECT_THAT(turns, Not(Contains("Sr(1,2) Sr(0,1)")));
    EXPECT_THAT(turns, Contains("R(0,0) R(1,1)"));
    EXPECT_THAT(turns, Contains("R(1,1) R(0,0)"));
    // A square fortified in this turn is not fortified again.
    EXPECT_THAT(turns, Not(Contains("Sr(1,2) Su(1,2)")));
    EXPECT_THAT(turns, Not(Contains("Su(1,2) Sr(1,2)")));

    // Checks the rule as a whole: each turn becomes the multiset of its plays, and any turn with
    // at most one tile must be the first one seen with that multiset.
    std::set<std::multiset<std::string>> seen;
    for (const std::string& turn : turns) {
        std::multiset<std::string> plays;
        std::string play;
        // The appended space flushes the last play into the multiset.
        for (char c : turn + " ") {
            if (c != ' ') {
                play += c;
            } else {
                plays.insert(play);
                play.clear();
            }
        }
        // Turns with two or more tiles may legitimately share a multiset in another order, so they
        // are left out of the duplicate check.
        const bool atMostOneTile = std::count_if(plays.begin(), plays.end(), [](const std::string& p) {
                                       return p[0] == 'R';
                                   }) <= 1;
        if (atMostOneTile) {
            EXPECT_TRUE(seen.insert(plays).second) << turn;
        }
    }
}

TEST(RulesAI, AWinningPlayEndsTheSearchWithAShortTurn) {
    const GameboardState board = boardFromRows({
        ". . .",
        "A k .",
        "K . .",
    });
    // Even with a count of 2, the only candidate is the one-play turn onto (1,1), where player 2's
    // king stands, scored kWinningEval in a[0].
    const Delivered delivered = ownTurnSearch(0, board, 2, true, 0);
    ASSERT_EQ(delivered.candidates.size(), 1u);
    EXPECT_EQ(turnText(delivered.candidates[0].node), "R(1,1)");
    EXPECT_EQ(delivered.candidates[0].evals.a[0], kWinningEval);
}

TEST(RulesAI, FourPlayTurnsHoldTilesOnlyAndGetNoReply) {
    const GameboardState board = boardFromRows({
        ". . . . k",
        ". . . . .",
        "A . . B .",
        "A A . . .",
        "K A . . .",
    });
    // With four plays, every candidate must be all tiles, and side 1's b and c scores stay zero
    // because no reply is scored.
    const Delivered delivered = ownTurnSearch(0, board, 4, true, 1);
    ASSERT_FALSE(delivered.candidates.empty());
    for (const Snapshot& s : delivered.candidates) {
        for (unsigned i = 0; i < s.node.playCount(); ++i) EXPECT_EQ(s.node.plays[i].kind, PlayKindRegular);
        EXPECT_EQ(s.evals.b[1], 0);
        EXPECT_EQ(s.evals.c[1], 0);
    }
}

TEST(RulesAI, ScoresCapturesAndTheStrongestReply) {
    // Taking (1,1) cuts (1,2) off from its king; the reply can then take nothing back.
    const GameboardState board = boardFromRows({
        ". . . . k",
        "A B B B B",
        "K B . . .",
        ". . . . .",
        ". . . . .",
    });
    // One-tile turns scored at depth 1; only the turn on (1,1) is checked, and it must appear at
    // least once.
    const Delivered delivered = ownTurnSearch(0, board, 1, true, 1);
    bool sawCapture = false;
    for (const Snapshot& s : delivered.candidates) {
        if (turnText(s.node) != "R(1,1)") continue;
        sawCapture = true;
        EXPECT_EQ(s.evals.a[0], 1);
        EXPECT_EQ(s.evals.c[0], 1);
        EXPECT_EQ(s.ownBonus, 1);
    }
    EXPECT_TRUE(sawCapture);
}

TEST(RulesAI, AFullLayerLogsOnceAndEndsTheSearch) {
    std::vector<std::string> messages;
    // The hook writes into a local vector, so it is removed below, before the vector goes out of
    // scope.
    kit::Log::setCaptureHook([&](kit::LogLevel, const std::string& message) { messages.push_back(message); });
    const GameboardState board = boardFromRows({
        "B . B . k",
        ". A . A B",
        "A . A . .",
        ". A . A B",
        "K . A . .",
    });
    const Delivered delivered = ownTurnSearch(0, board, 3);
    kit::Log::setCaptureHook(nullptr);

    // Exactly one message: the search logs once when the layer is full, not once per snapshot
    // turned away.
    EXPECT_THAT(messages, ElementsAre("try to push more than 6000 Snapshots"));
    // The search delivers exactly the layer's capacity and then ends.
    EXPECT_EQ(delivered.candidates.size(), SearchLayers::kSnapshotCapacity);
}

TEST(RulesAI, ApplyNodeSumsTheTurnWithoutTouchingTheBoard) {
    const GameboardState board = boardFromRows({
        ". . . . k",
        "A B B B B",
        "K B . . .",
        ". . . . .",
        ". . . . .",
    });
    // Two tiles for player 1; the first takes (1,1), which cuts (1,2) off from its king.
    const Node turn = test::turnOf(0, {test::tileAt(1, 1), test::tileAt(2, 2)});
    TileChanges changes;
    // Starts at 99 so that a groups callback that never runs cannot pass as 1.
    unsigned groups = 99;
    bool kingTaken = false;
    RulesAI::applyNode(
        turn, board, [&](const TileChanges& c) { changes = c; }, [&](unsigned g) { groups = g; },
        [&] { kingTaken = true; }, nullptr);
    EXPECT_EQ(groups, 1u);
    EXPECT_FALSE(kingTaken);
    // The changes are applied to a copy; the board itself must be left as it was.
    GameboardState after = board;
    after.applyChanges(changes);
    EXPECT_EQ(after.stateAtPosition(makeTilePosition(1, 2)), TileStatePlayer1);
    EXPECT_EQ(after.stateAtPosition(makeTilePosition(2, 2)), TileStatePlayer1);
    // The original board still holds player 2's tile at (1,2), so applyNode only reported the
    // changes.
    EXPECT_EQ(board.stateAtPosition(makeTilePosition(1, 2)), TileStatePlayer2);
}

} // namespace
} // namespace velmora

namespace velmora {
namespace {

// Every turn of tiles the computer player builds is a possible turn, in whatever order it is told.
TEST(RulesAI, EveryEnumeratedTurnIsAPossibleTurn) {
    // A 5x5 board with tiles of both sides, giving turns of one to three tiles room to go several
    // ways.
    const GameboardState board = boardFromRows({
        ". . B . k",
        ". A B B .",
        "A . A B .",
        "A A . . .",
        "K A . . .",
    });
    for (unsigned count : {1u, 2u, 3u}) {
        unsigned turns = 0;
        RulesAI::nodesForPlayerTurnGameboardStateCountBlock(0, board, count, [&](const Node& node) {
            ++turns;
            // Each turn is checked as delivered and with its plays reversed.
            Node reversed = node;
            std::reverse(reversed.plays, reversed.plays + reversed.playCount());
            EXPECT_TRUE(Rules::isRegularNodePossibleGameboardState(node, board)) << turnText(node);
            EXPECT_TRUE(Rules::isRegularNodePossibleGameboardState(reversed, board)) << turnText(node);
        });
        // Every count must yield at least one turn, so the checks above never run on nothing.
        EXPECT_GT(turns, 0u);
    }
}

} // namespace
} // namespace velmora
