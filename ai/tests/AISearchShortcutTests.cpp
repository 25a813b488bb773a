/*
 * Checks that the search's shortcuts never change what it chooses. It replays seeded random games
 * and, at each position, runs the engine twice: once with the reference search set and once
 * without. RandomGame holds the board, each side's earned extra plays and its last turn, and only
 * playRandomTurn advances it; decide and repliesOf read that state through const references. The
 * first test compares, level by level, the chosen turns, the candidate counts and the plays
 * applied. The second compares every reply the reply search delivers, with its scores and last
 * mark. All seeds are fixed, so each run visits the same positions.
 */
#include "TurnText.h"
#include "ai/search/AIEngine.h"
#include "ai/search/PlayList.h"
#include "ai/search/RulesAI.h"
#include "core/board/BoardValues.h"
#include "core/rules/Rules.h"
#include "kit/foundation/Random.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace velmora {
namespace {

using test::turnText;

// Extra plays are clamped to kMaxPlays - 2, that is 2, so a turn built as 2 + extra never holds
// more than 4 plays.
constexpr unsigned kMaxPlays = 4;

// A game of random plays (mostly tiles, now and then a rampart) with the extra plays each side earns.
struct RandomGame {
    // The 5x5 board set up by the constructor; every random play is applied to it through the
    // changes callback.
    GameboardState board;
    // extra[p] is what side p has earned for its next turn; the test loops add it to the base 2
    // and reset it to zero as that side moves.
    unsigned extra[2] = {0, 0};
    // lastTurn[p] is side p's latest turn, handed to the other side's search and to Rules::apply
    // as the turn being answered.
    Node lastTurn[2];
    // Set by either game-end callback of Rules::apply; it stops the play loop here and the turn
    // loops in the tests.
    bool over = false;

    // Both kings start in opposite corners: player 1's at (0,4) and player 2's at (4,0).
    RandomGame() {
        board.tileNumberBySide = 5;
        board.setStateAtPosition(TileStateKingPlayer1, makeTilePosition(0, 4));
        board.setStateAtPosition(TileStateKingPlayer2, makeTilePosition(4, 0));
    }

    // Makes up to plays moves for player, each drawn from the rules' possible plays. It stops
    // early when the game ends or nothing is possible, and always records the turn, even an empty
    // one, as lastTurn[player].
    void playRandomTurn(unsigned player, unsigned plays, kit::Random& random) {
        Node turn;
        turn.playerTurn = player;
        for (unsigned i = 0; i < plays && !over; ++i) {
            // Both lists are rebuilt for every play, since the board and the turn so far change
            // what is possible.
            PlayList list;
            PlayList tiles;
            list.clear();
            tiles.clear();
            Rules::possiblePlays(player, board, true, &turn, false, false, BoardAreaAll,
                                 [&](const Play& play) {
                                     list.append(play);
                                     if (play.kind == PlayKindRegular) tiles.append(play);
                                 });
            if (list.count == 0) break;
            // When tile plays exist, a draw below 80 picks from tiles only; otherwise, for example
            // on a draw of 85, it picks from the full list, ramparts included.
            const PlayList& from = tiles.count > 0 && random.below(100) < 80 ? tiles : list;
            const Play play = from.items[random.below(static_cast<std::uint32_t>(from.count))];
            // i + 1 == plays flags the turn's last play, and the opponent's last turn is passed so
            // that repeats of its squares can be reported.
            Rules::apply(
                play, i + 1 == plays, &turn, &lastTurn[1 - player], player, board, 2,
                [this](const TileChanges& changes) { board.applyChanges(changes); },
                [&](unsigned groups, unsigned, bool repeats, unsigned) {
                    // Groups taken earn this side extra plays, and a repeat gives the opponent
                    // one; both are capped, e.g. extra 1 plus 2 groups gives min(3, 2) = 2.
                    extra[player] = std::min(extra[player] + groups, kMaxPlays - 2);
                    if (repeats) extra[1 - player] = std::min(extra[1 - player] + 1, kMaxPlays - 2);
                },
                nullptr, [this] { over = true; }, [this] { over = true; });
        }
        lastTurn[player] = turn;
    }
};

// One choice reduced to the values compared between the two searches: the turn as text and the
// engine's two counters.
struct Decision {
    std::string turn;
    std::uint64_t candidates = 0;
    std::uint64_t plays = 0;
};

// Each call uses a fresh engine seeded with 3, so the fast and reference runs differ only in the
// reference flag. The opponent's allowance (2 plus its earned extra) and its last turn are passed
// along. If the callback never runs, turn stays empty on both sides and the runs still compare
// equal.
Decision decide(const RandomGame& game, unsigned player, unsigned count, AILevel level, bool reference) {
    kit::Random random(3);
    auto engine = std::make_shared<AIEngine>(random);
    engine->setReferenceSearch(reference);
    Decision decision;
    engine->chooseOpeningTurn(
        player, level, nullptr, game.board, count, 2 + game.extra[1 - player], &game.lastTurn[1 - player],
        [&](const Node& node, const std::shared_ptr<AIEngine>&) { decision.turn = turnText(node); });
    // The engine is fresh, so its counters hold the totals of this one choice.
    decision.candidates = engine->candidatesScored();
    decision.plays = engine->playsApplied();
    return decision;
}

// The memo and the reply search that ends at a winning reply must never change a choice: every level
// chooses the same turn, from the same candidates, as the plain search on positions of random games.
TEST(AISearchShortcuts, ChooseTheTurnsOfThePlainSearch) {
    kit::Random random(11);
    unsigned positions = 0;
    std::uint64_t fastPlays = 0;
    std::uint64_t referencePlays = 0;
    // Five games of at most 30 turns each, with sides alternating as turnIndex % 2.
    for (unsigned g = 0; g < 5; ++g) {
        RandomGame game;
        for (unsigned turnIndex = 0; turnIndex < 30 && !game.over; ++turnIndex) {
            const unsigned player = turnIndex % 2;
            // The mover spends its earned extra now and it is reset before the turn is played, so
            // only what this turn earns carries over.
            const unsigned count = 2 + game.extra[player];
            game.extra[player] = 0;
            // The first two turns are skipped, so both sides have a last turn to answer before any
            // comparison.
            if (turnIndex >= 2) {
                ++positions;
                for (const AILevel level : {AILevel::Easy, AILevel::Medium, AILevel::Hard}) {
                    const Decision fast = decide(game, player, count, level, false);
                    const Decision reference = decide(game, player, count, level, true);
                    ASSERT_EQ(fast.turn, reference.turn) << "game " << g << " turn " << turnIndex;
                    ASSERT_EQ(fast.candidates, reference.candidates) << "game " << g << " turn " << turnIndex;
                    // The shortcuts may only save work: for the same choice, the fast search never
                    // applies more plays than the reference.
                    ASSERT_LE(fast.plays, reference.plays);
                    fastPlays += fast.plays;
                    referencePlays += reference.plays;
                }
            }
            game.playRandomTurn(player, count, random);
        }
    }
    // Guards against games ending so soon that the comparison covers too few positions.
    EXPECT_GT(positions, 25u);
    // Across all positions the shortcuts must actually save plays, not merely match.
    EXPECT_LT(fastPlays, referencePlays);
}

// One reply search as the scored turn runs it: every reply delivered, with its scores and last mark.
std::vector<std::string> repliesOf(const RandomGame& game, unsigned player, const Node& answered,
                                   bool reference) {
    // beginSearch readies the buffers for one search, with the reference flag chosen by the
    // caller.
    SearchBuffers buffers;
    buffers.beginSearch(reference);
    std::vector<std::string> replies;
    // Each reply is written as its text plus side 1's a, b and c scores and a trailing " last"
    // when marked, so any difference in order, score or mark makes the two lists differ.
    RulesAI::searchTurns(buffers, player, game.board, 2 + game.extra[player], 2, &answered, true, 1, 1,
                         BoardAreaAll, [&](Snapshot& reply, bool last, bool&) {
                             replies.push_back(turnText(reply.node) + " a" +
                                               std::to_string(reply.evals.a[1]) + " b" +
                                               std::to_string(reply.evals.b[1]) + " c" +
                                               std::to_string(reply.evals.c[1]) + (last ? " last" : ""));
                         });
    return replies;
}

// The reply's last tiles are scored from bit sets, never played: captures (king included), repeats of
// the answered turn's squares, order and last marks must match the play lists'.
TEST(AISearchShortcuts, LastTilesScoreAsThePlayLists) {
    kit::Random random(5);
    unsigned captures = 0;
    unsigned repeats = 0;
    for (unsigned g = 0; g < 4; ++g) {
        RandomGame game;
        for (unsigned turnIndex = 0; turnIndex < 30 && !game.over; ++turnIndex) {
            const unsigned player = turnIndex % 2;
            // The reply answers the opponent's latest turn, read before this side plays.
            const Node& answered = game.lastTurn[1 - player];
            const std::vector<std::string> fast = repliesOf(game, player, answered, false);
            // Fast and reference replies must match entry for entry, order included.
            ASSERT_EQ(fast, repliesOf(game, player, answered, true)) << "game " << g << " turn " << turnIndex;
            for (const std::string& reply : fast) {
                // A reply without " a0 " counts toward captures and one without " b0 " toward
                // repeats; e.g. "R(1,1) a1 b0 c2" adds one capture and no repeat.
                if (reply.find(" a0 ") == std::string::npos) ++captures;
                if (reply.find(" b0 ") == std::string::npos) ++repeats;
            }
            const unsigned count = 2 + game.extra[player];
            game.extra[player] = 0;
            game.playRandomTurn(player, count, random);
        }
    }
    // Both counts must be positive, so the random games really reached captures and repeats rather
    // than passing on empty cases.
    EXPECT_GT(captures, 0u);
    EXPECT_GT(repeats, 0u);
}

} // namespace
} // namespace velmora
