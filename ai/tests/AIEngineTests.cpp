/*
 * Tests AIEngine in two ways. keptAfter feeds hand-made Snapshots straight into considerCandidate
 * to see which turn one search keeps and when it stops. search() runs chooseOpeningTurn on a board
 * drawn as text and records what the callback answers. The four fixed turns differ in squares and
 * in tile or rampart, so their turnText output tells them apart. Seeds are fixed throughout so
 * random draws repeat.
 */
#include "ai/search/AIEngine.h"

#include "TurnText.h"
#include "ai/strategy/AIOpeningStrategy.h"
#include "core/tests/BoardText.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace velmora {
namespace {

using test::boardFromRows;
using test::rampartAt;
using test::tileAt;
using test::turnOf;
using test::turnText;

struct Candidate {
    Node node;
    Evals evals;
    bool last = false;
};

// Only a0 and b1 are set and the other scores stay zero. Candidates with the same a0 and b1
// therefore compare equal, and the tie rules decide.
Candidate candidate(const Node& node, std::uint8_t b1 = 0, std::uint8_t a0 = 0, bool last = false) {
    return Candidate{node, Evals{{a0, 0}, {0, b1}, {0, 0}}, last};
}

// Feeds the candidates to one search's keeper and answers the kept turn.
std::string keptAfter(AIEngine& engine, AILevel level, const std::vector<Candidate>& candidates,
                      bool* stopped = nullptr) {
    AIEngine::SearchState state;
    bool stop = false;
    for (const Candidate& c : candidates) {
        Snapshot s{};
        s.node = c.node;
        s.evals = c.evals;
        // The same stop flag is passed on every call. Once considerCandidate sets it, the loop
        // ends and later candidates are never fed.
        engine.considerCandidate(state, level, s, c.last, stop);
        if (stop) break;
    }
    if (stopped != nullptr) *stopped = stop;
    return turnText(state.keptTurn);
}

const Node kTiles = turnOf(1, {tileAt(1, 1), tileAt(2, 2)});
const Node kOtherTiles = turnOf(1, {tileAt(3, 3), tileAt(2, 2)});
const Node kRampart = turnOf(1, {tileAt(1, 1), rampartAt(0, 0, TileSubStateRampartLeft)});
const Node kOtherRampart = turnOf(1, {tileAt(3, 3), rampartAt(0, 0, TileSubStateRampartDown)});

TEST(AIEngine, TheFirstCandidateIsKeptAndAWinningReplyIsReplaced) {
    // The same three candidates give the same kept turn at every level.
    for (const AILevel level : {AILevel::Easy, AILevel::Medium, AILevel::Hard}) {
        kit::Random random(7);
        AIEngine engine(random);
        // The first is kept although its reply wins; the next whose reply does not win replaces it, and a
        // later one whose reply wins does not.
        EXPECT_EQ(keptAfter(engine, level,
                            {candidate(kRampart, 255), candidate(kOtherRampart, 3), candidate(kTiles, 255)}),
                  "R(3,3) Sd(0,0)");
        // After the search, lastChosenNode reports the turn the keeper ended on.
        EXPECT_EQ(turnText(engine.lastChosenNode()), "R(3,3) Sd(0,0)");
    }
}

TEST(AIEngine, OnEqualScoresTilesOnlyWinOverRamparts) {
    kit::Random random(7);
    AIEngine engine(random);
    // The scores are equal, so only the kind decides: the tile turn is kept whether it comes first
    // or second.
    EXPECT_EQ(keptAfter(engine, AILevel::Hard, {candidate(kRampart), candidate(kTiles)}), "R(1,1) R(2,2)");
    EXPECT_EQ(keptAfter(engine, AILevel::Hard, {candidate(kTiles), candidate(kRampart)}), "R(1,1) R(2,2)");
}

TEST(AIEngine, TheLastPlayOfAListWinsATieUntilATieIsFrozen) {
    kit::Random random(7);
    AIEngine engine(random);
    // Three Medium candidates have equal scores. The second, flagged last, displaces the first on
    // the tie. The third, also flagged last, does not displace the second, so R(3,3) stays.
    EXPECT_EQ(keptAfter(engine, AILevel::Medium,
                        {candidate(kTiles), candidate(kOtherTiles, 0, 0, true),
                         candidate(turnOf(1, {tileAt(4, 4), tileAt(2, 2)}), 0, 0, true)}),
              "R(3,3) R(2,2)");
}

TEST(AIEngine, TiesAreDrawnFromTheGivenSource) {
    std::vector<Candidate> ties;
    for (int x = 0; x < 5; ++x) {
        // Twenty-five rampart turns with identical scores, so every comparison after the first is
        // a tie.
        for (int y = 0; y < 5; ++y) ties.push_back(candidate(turnOf(1, {rampartAt(x, y, TileSubStateRampartLeft)})));
    }
    std::set<std::string> kept;
    // Two engines seeded alike must keep the same turn. Over 20 seeds more than one distinct turn
    // must appear, so the draw follows the generator.
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
        kit::Random first(seed);
        kit::Random second(seed);
        AIEngine engine(first);
        AIEngine again(second);
        const std::string turn = keptAfter(engine, AILevel::Hard, ties);
        EXPECT_EQ(keptAfter(again, AILevel::Hard, ties), turn) << seed;
        kept.insert(turn);
    }
    EXPECT_GT(kept.size(), 1u);
}

TEST(AIEngine, AWinningCandidateStopsTheSearch) {
    kit::Random random(7);
    AIEngine engine(random);
    bool stopped = false;
    // The middle candidate has a0 = 255. It replaces the first and sets stop, so the third is
    // never considered.
    EXPECT_EQ(keptAfter(engine, AILevel::Easy,
                        {candidate(kTiles), candidate(turnOf(1, {tileAt(0, 4)}), 0, 255), candidate(kOtherTiles)},
                        &stopped),
              "R(0,4)");
    EXPECT_TRUE(stopped);
}

TEST(AIEngine, AStopRequestBeforeTheFirstCandidateKeepsNothing) {
    kit::Random random(7);
    AIEngine engine(random);
    // The request is set before any candidate arrives and still holds for the chooseOpeningTurn
    // call below, which then answers once with an empty Node.
    engine.setStopLookingForNode(true);
    bool stopped = false;
    EXPECT_EQ(keptAfter(engine, AILevel::Hard, {candidate(kTiles)}, &stopped), "");
    EXPECT_TRUE(stopped);
    EXPECT_EQ(engine.lastChosenNode().count, 0);

    std::optional<Node> answer;
    engine.chooseOpeningTurn(0, AILevel::Hard, nullptr, boardFromRows({". . k", ". . .", "K . ."}), 2, 2,
                             nullptr,
                             [&](const Node& node, const std::shared_ptr<AIEngine>&) { answer = node; });
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->count, 0);
}

struct Search {
    std::optional<Node> node;
    std::shared_ptr<AIEngine> engine;
    int calls = 0;
};

Search search(const GameboardState& board, unsigned count, AILevel level = AILevel::Hard,
              const AIOpeningStrategy* opening = nullptr, std::uint64_t seed = 1, unsigned opponentCount = 2) {
    // Reseeded on every call, so each search starts from the same sequence for a given seed,
    // whatever ran before.
    static kit::Random random(1);
    random.seed(seed);
    Search result;
    result.engine = std::make_shared<AIEngine>(random);
    const Node noTurn;
    // An empty previous turn is passed. The callback counts how often it fires and checks that it
    // receives the engine that ran the search.
    result.engine->chooseOpeningTurn(0, level, opening, board, count, opponentCount, &noTurn,
                                     [&](const Node& node, const std::shared_ptr<AIEngine>& engine) {
                                         ++result.calls;
                                         result.node = node;
                                         EXPECT_EQ(engine, result.engine);
                                     });
    return result;
}

TEST(AIEngine, TakesTheKingAsSoonAsItCan) {
    // A at (3,0) touches k at (4,0), so one play takes the king and the turn ends there although
    // two are allowed. In the second board A sits at (3,1), and both plays are needed.
    const Search found = search(boardFromRows({". . . A k", ". . . . .", ". . . . .", ". . . . .", "K . . . ."}), 2);
    ASSERT_TRUE(found.node.has_value());
    EXPECT_EQ(turnText(*found.node), "R(4,0)");
    EXPECT_EQ(turnText(*search(boardFromRows({". . . . k", ". . . A .", ". . . . .", ". . . . .", "K . . . ."}), 2).node),
              "R(3,0) R(4,0)");
}

TEST(AIEngine, AnswersNothingForNoPlaysAndNoTurnWithoutCandidates) {
    // A count of zero never calls back, unlike the empty board below, which answers once with an
    // empty turn.
    EXPECT_EQ(search(boardFromRows({". . k", ". . .", "K . ."}), 0).calls, 0);
    // An empty record offers no play at all.
    const Search empty = search(GameboardState{}, 2);
    EXPECT_EQ(empty.calls, 1);
    EXPECT_EQ(empty.node->count, 0);
}

TEST(AIEngine, EasyAvoidsCapturesThatHardTakes) {
    // Taking (1,2) cuts (1,3) off from its king; a one-play reply cannot reach the king.
    const GameboardState board = boardFromRows({
        ". . . . k",
        ". . . . B",
        "A B B B B",
        "A B . . .",
        "K A . . .",
    });
    // With seeds 1 to 3 and opponentCount 1, Hard takes (1,2) every time and Easy never does.
    for (std::uint64_t seed = 1; seed <= 3; ++seed) {
        EXPECT_NE(turnText(*search(board, 1, AILevel::Easy, nullptr, seed, 1).node), "R(1,2)");
        EXPECT_EQ(turnText(*search(board, 1, AILevel::Hard, nullptr, seed, 1).node), "R(1,2)");
    }
}

TEST(AIEngine, ASeededSearchRepeats) {
    const GameboardState board = boardFromRows({
        ". . B . k",
        ". A B B .",
        "A . A B .",
        "A A . . .",
        "K A . . .",
    });
    for (const AILevel level : {AILevel::Easy, AILevel::Medium, AILevel::Hard}) {
        // The same seed, 42, is used twice at each level. candidatesScored above zero shows that
        // candidates were actually scored.
        const Search first = search(board, 2, level, nullptr, 42);
        const Search second = search(board, 2, level, nullptr, 42);
        EXPECT_EQ(turnText(*first.node), turnText(*second.node));
        EXPECT_EQ(first.node->count, 2);
        EXPECT_GT(first.engine->candidatesScored(), 0u);
    }
}

TEST(AIEngine, AnOpeningThatAnswersReplacesTheSearch) {
    const GameboardState start = boardFromRows({". . . . k", ". . . . .", ". . . . .", ". . . . .", "K . . . ."});
    AIOpeningStrategy opening;
    GameboardState target = start;
    // The target differs from start only by player 1 tiles at (0,3) and (0,2). A two-play request
    // is filled entirely by the opening, and playsApplied of 0 shows no search ran.
    target.setStateAtPosition(TileStatePlayer1, makeTilePosition(0, 3));
    target.setStateAtPosition(TileStatePlayer1, makeTilePosition(0, 2));
    opening.setState(std::make_shared<GameboardStateContainer>(target));

    const Search opened = search(start, 2, AILevel::Hard, &opening);
    EXPECT_EQ(turnText(*opened.node), "R(0,3) R(0,2)");
    EXPECT_EQ(opened.engine->playsApplied(), 0u);

    // A target that runs out half-way gives up, and the search sees the position as it was.
    target.setStateAtPosition(TileStateEmpty, makeTilePosition(0, 2));
    opening.setState(std::make_shared<GameboardStateContainer>(target));
    // Both sides use seed 5, so the plain search is a fair reference for the abandoned opening.
    EXPECT_EQ(turnText(*search(start, 2, AILevel::Hard, &opening, 5).node),
              turnText(*search(start, 2, AILevel::Hard, nullptr, 5).node));

    // A piece on the main diagonal ends the opening.
    GameboardState played = start;
    played.setStateAtPosition(TileStatePlayer1, makeTilePosition(2, 2));
    // (0,2) goes back into the target, so only the tile at (2,2) can end the opening. playsApplied
    // above zero shows the search took over.
    target.setStateAtPosition(TileStatePlayer1, makeTilePosition(0, 2));
    opening.setState(std::make_shared<GameboardStateContainer>(target));
    EXPECT_GT(search(played, 2, AILevel::Hard, &opening).engine->playsApplied(), 0u);
}

} // namespace
} // namespace velmora
