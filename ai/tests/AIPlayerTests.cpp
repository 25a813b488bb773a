/*
 * Tests AIPlayer as the computer's side of a game run on a virtual clock. The fixture makes
 * computer-against-person games with autosave off and swaps the real search for a lambda through
 * setSearch. It moves time with advance, so thinking, the think limit and the paced playback of
 * each play can be timed exactly. ThinkingCard counts the delegate's start and stop notices. Every
 * game made is kept in a list, so TearDown can deactivate it and drain the run loop before the
 * event queue is reset.
 */
#include "ai/player/AIPlayer.h"
#include "ai/search/AIEngine.h"
#include "ai/strategy/AIOpeningStrategy.h"
#include "core/board/BoardValues.h"
#include "core/game/GameEventHandlerQueue.h"
#include "core/game/GameRuler.h"
#include "core/game/Gameboard.h"
#include "core/services/Localization.h"
#include "core/services/Services.h"
#include "core/store/Game.h"
#include "core/tests/SoundRecorder.h"
#include "kit/formats/KeyedArchiver.h"
#include "kit/formats/KeyedUnarchiver.h"
#include "kit/foundation/Random.h"
#include "kit/foundation/RunLoop.h"

#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace velmora {
namespace {

Play regular(int x, int y) { return Play{makeTilePosition(x, y), PlayKindRegular, TileSubStateNone}; }

// Player 2's two opening tiles beside its king.
Node keptTurn() {
    Node node;
    node.playerTurn = 1;
    node.append(regular(3, 0));
    node.append(regular(2, 0));
    return node;
}

class ThinkingCard : public PlayerDelegate {
public:
    // Counters let tests check that each search reports start and stop exactly once.
    void startThinking() override { ++started; }
    void stopThinking(bool) override { ++stopped; }
    int started = 0;
    int stopped = 0;
};

class AIPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before any game exists, so timers that games schedule follow advance instead of real
        // time.
        kit::RunLoop::sharedInstance().useVirtualClock();
        Services::gameEventHandlerQueue()->reset();
        kit::Random::sharedInstance().seed(7);
        AIPlayer::install();
    }
    void TearDown() override {
        // Games are deactivated before the run loop drains, so work still queued runs against
        // inactive games.
        for (const auto& game : games) game->setActive(false);
        kit::RunLoop::sharedInstance().runUntilIdle();
        Services::gameEventHandlerQueue()->reset();
    }

    // A game against the computer (player 2), which begins; saving is left to the store tests.
    std::shared_ptr<Game> computerGame(AILevel level = AILevel::Easy, bool aiFirst = true) {
        // aiFirst decides which side begins; the level is passed as a plain integer.
        auto game = Game::make(GameModeAI, aiFirst, static_cast<std::uint64_t>(level));
        ruler(*game).setAutoSaveGame(false);
        games.push_back(game);
        return game;
    }
    static GameRuler& ruler(const Game& game) { return static_cast<GameRuler&>(*game.ruler()); }
    static AIPlayer& computer(const Game& game) { return static_cast<AIPlayer&>(*game.player2()); }
    static std::uint64_t plays(const Game& game) { return ruler(game).totalPlayCount(); }
    static void advance(double seconds) { kit::RunLoop::sharedInstance().advance(seconds); }

    // A search that gives no answer of its own but keeps a turn, as one cut by the time limit does.
    static AIPlayer::Search keepsTurnWithoutAnswering(std::shared_ptr<std::atomic<int>> calls = nullptr) {
        return [calls](AIEngine& engine, const AIPlayer::SearchRequest&) -> std::optional<Node> {
            if (calls) ++*calls;
            // When the limit fires, the player reads this turn from the engine, as the limit test
            // shows.
            engine.setLastChosenNode(keptTurn());
            return std::nullopt;
        };
    }
    // calls counts searches so tests can check that one turn brings exactly one search.
    static AIPlayer::Search answersAtOnce(std::shared_ptr<std::atomic<int>> calls, Node answer = keptTurn()) {
        return [calls, answer](AIEngine&, const AIPlayer::SearchRequest&) -> std::optional<Node> {
            ++*calls;
            return answer;
        };
    }

    std::vector<std::shared_ptr<Game>> games;
};

TEST_F(AIPlayerTest, LevelsGiveKeysThinkLimitsAndTitles) {
    struct Case {
        AILevel level;
        const char* key;
        double limit;
    };
    // Limits are 3, 5 and 10 seconds by level, and every level waits 0.4 s between plays.
    for (const Case& c : {Case{AILevel::Easy, "easy", 3.0}, Case{AILevel::Medium, "medium", 5.0},
                          Case{AILevel::Hard, "hard", 10.0}}) {
        auto player = AIPlayer::make(1, c.level);
        EXPECT_EQ(AIPlayer::levelKey(c.level), c.key);
        EXPECT_DOUBLE_EQ(player->maxThinkDelay(), c.limit);
        EXPECT_FALSE(player->isHuman());
        EXPECT_FALSE(player->allowUserInteraction());
        EXPECT_DOUBLE_EQ(player->delayBetweenMoves(), 0.4);
    }
    auto& localization = Localization::sharedInstance();
    std::string ai = localization.localizedString("ai");
    // The expected title is the localized word for the key in upper case, followed by the
    // localized level name in parentheses.
    for (char& ch : ai) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_EQ(AIPlayer::make(1, AILevel::Medium)->title(), ai + " (" + localization.localizedString("medium") + ")");
    EXPECT_NE(ai, "AI"); // the key was looked up, not shown as it stands

    // Twenty draws, and each one must give the two players different levels.
    for (int i = 0; i < 20; ++i) {
        AILevel a, b;
        AIPlayer::pickLevelsForPlayer1Player2(a, b);
        EXPECT_NE(a, b);
    }
}

TEST_F(AIPlayerTest, ThinksOnlyOnItsTurnInAnActiveGame) {
    auto humanFirst = computerGame(AILevel::Easy, false);
    auto calls = std::make_shared<std::atomic<int>>(0);
    computer(*humanFirst).setSearch(answersAtOnce(calls));
    humanFirst->setActive(true);
    // The person begins, so nothing is searched although the game is on screen.
    advance(5);
    EXPECT_EQ(*calls, 0); // the person's turn

    auto computerFirst = computerGame();
    computer(*computerFirst).setSearch(answersAtOnce(calls));
    // The computer begins but the game is inactive; only activation starts the search.
    advance(20);
    EXPECT_EQ(*calls, 0); // not on screen
    computerFirst->setActive(true);
    advance(2);
    EXPECT_EQ(*calls, 1);
    EXPECT_EQ(plays(*computerFirst), 2u);
}

TEST_F(AIPlayerTest, AnAnswerPlaysOnePlayEveryDelayAndCancelsTheLimit) {
    auto game = computerGame();
    auto calls = std::make_shared<std::atomic<int>>(0);
    auto card = std::make_shared<ThinkingCard>();
    computer(*game).setDelegate(card);
    computer(*game).setSearch(answersAtOnce(calls));
    game->setActive(true);
    // startThinking fires on activation itself, before any time passes.
    EXPECT_EQ(card->started, 1);
    // The first play lands between 0.79 s and 0.81 s and the second 0.4 s later. stopThinking has
    // already fired because the fake answers at once.
    advance(0.79);
    EXPECT_EQ(plays(*game), 0u);
    EXPECT_EQ(card->stopped, 1); // the answer came: no longer thinking
    advance(0.02);
    EXPECT_EQ(plays(*game), 1u);
    advance(0.4);
    EXPECT_EQ(plays(*game), 2u);
    advance(10); // no limit fires later to play anything again
    EXPECT_EQ(plays(*game), 2u);
    EXPECT_EQ(*calls, 1);
}

TEST_F(AIPlayerTest, TheThinkLimitCutsTheSearchAndPlaysTheKeptTurn) {
    for (AILevel level : {AILevel::Easy, AILevel::Hard}) {
        auto game = computerGame(level);
        auto card = std::make_shared<ThinkingCard>();
        computer(*game).setDelegate(card);
        computer(*game).setSearch(keepsTurnWithoutAnswering());
        game->setActive(true);
        // Each level waits its full limit (3 s Easy, 10 s Hard) and then plays the kept turn at
        // the same pace as an answer. At limit + 0.39 s there is no play yet; at limit + 0.41 s
        // there is one.
        const double limit = computer(*game).maxThinkDelay();
        advance(limit + 0.39);
        EXPECT_EQ(plays(*game), 0u);
        EXPECT_EQ(card->stopped, 1);
        advance(0.02);
        EXPECT_EQ(plays(*game), 1u);
        advance(0.4);
        EXPECT_EQ(plays(*game), 2u);
        // (2,0) is the kept turn's second play, so this checks that the kept turn, and not some
        // other, reached the board.
        EXPECT_EQ(game->gameboard()->tileStateAtPosition(makeTilePosition(2, 0)), 4u);
        game->setActive(false);
    }
}

TEST_F(AIPlayerTest, ASearchWithoutAnyTurnStillPlaysALegalTurn) {
    struct Case {
        const char* name;
        AIPlayer::Search search;
    };
    auto calls = std::make_shared<std::atomic<int>>(0);
    // There are two ways to end without a turn: an empty Node answered at once, and a limit
    // reached with nothing kept. Both must still make two plays and hand the turn on.
    const Case cases[] = {
        {"an empty answer", answersAtOnce(calls, Node{})},
        {"a limit with nothing kept",
         [](AIEngine&, const AIPlayer::SearchRequest&) -> std::optional<Node> { return std::nullopt; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto game = computerGame();
        computer(*game).setSearch(c.search);
        game->setActive(true);
        advance(computer(*game).maxThinkDelay() + 1);
        EXPECT_EQ(plays(*game), 2u);
        // Runs pending work so the turn change has happened before playerTurn is read.
        kit::RunLoop::sharedInstance().runUntilIdle(5);
        EXPECT_EQ(game->ruler()->playerTurn(), 0u); // the turn passed to the person
        game->setActive(false);
    }
}

TEST_F(AIPlayerTest, LeavingTheScreenStopsTheSearchForGood) {
    auto game = computerGame();
    auto card = std::make_shared<ThinkingCard>();
    computer(*game).setDelegate(card);
    computer(*game).setSearch(keepsTurnWithoutAnswering());
    game->setActive(true);
    // The player leaves one second in: the engine is dropped and thinking is reported over. Twenty
    // seconds later, well past the 3 s limit, nothing has been played.
    advance(1);
    game->setActive(false);
    EXPECT_EQ(computer(*game).engine(), nullptr);
    EXPECT_EQ(card->stopped, 1);
    advance(20);
    EXPECT_EQ(plays(*game), 0u);
}

TEST_F(AIPlayerTest, AnEarlierLimitNeverCutsANewSearch) {
    auto game = computerGame(); // easy: 3 s
    auto calls = std::make_shared<std::atomic<int>>(0);
    computer(*game).setSearch(keepsTurnWithoutAnswering(calls));
    game->setActive(true);
    advance(1);
    game->setActive(false);
    advance(1);
    game->setActive(true); // a new search at 2 s, limited at 5 s
    advance(3.3);          // past the first search's limit and its first play
    EXPECT_EQ(plays(*game), 0u);
    advance(0.11); // 5.41 s: the new limit's first play
    EXPECT_EQ(plays(*game), 1u);
    // One search per activation: the first was cut by leaving, and the second started at 2 s.
    EXPECT_EQ(*calls, 2);
}

TEST_F(AIPlayerTest, OneSearchAndOnePlayBackPerTurn) {
    auto game = computerGame();
    auto calls = std::make_shared<std::atomic<int>>(0);
    computer(*game).setSearch(answersAtOnce(calls));
    game->setActive(true);
    advance(0.9); // the first play is made
    ASSERT_EQ(plays(*game), 1u);
    // Reactivating during playback must neither start a second search nor replay the first play.
    game->setActive(true); // the screen comes back while the turn plays back
    advance(0.5);
    EXPECT_EQ(*calls, 1);
    EXPECT_EQ(plays(*game), 2u);
}

TEST_F(AIPlayerTest, APlayBackCutByLeavingIsSearchedAgainForWhatIsLeft) {
    auto game = computerGame();
    std::vector<unsigned> counts;
    // Answers by request.count: the full two-play turn first, then only the play at (2,0) that
    // completes it.
    computer(*game).setSearch([&counts](AIEngine&, const AIPlayer::SearchRequest& request) -> std::optional<Node> {
        counts.push_back(request.count);
        if (request.count == 2) return keptTurn();
        Node rest;
        rest.playerTurn = 1;
        rest.append(regular(2, 0));
        return rest;
    });
    game->setActive(true);
    advance(0.9);
    ASSERT_EQ(plays(*game), 1u);
    // Leaving after one play and coming back asks for just the one play still owed, as counts {2,
    // 1} shows.
    game->setActive(false);
    game->setActive(true);
    advance(2);
    EXPECT_EQ(counts, (std::vector<unsigned>{2, 1}));
    EXPECT_EQ(plays(*game), 2u);
}

TEST_F(AIPlayerTest, AnotherGamesNotificationsLeaveThePlayerAlone) {
    auto mine = computerGame();
    auto other = computerGame();
    auto calls = std::make_shared<std::atomic<int>>(0);
    computer(*mine).setSearch(keepsTurnWithoutAnswering(calls));
    computer(*other).setSearch(keepsTurnWithoutAnswering(calls));
    mine->setActive(true);
    advance(1);
    other->setActive(false); // another screen goes away
    ruler(*other).setPlayerTurn(1); // another game's turn change
    // Neither notice from the other game drops this player's engine. By 4 s this game has played
    // twice off its own 3 s limit and 0.4 s pauses, and the other game, never shown, has not
    // played.
    EXPECT_NE(computer(*mine).engine(), nullptr);
    advance(3);
    EXPECT_EQ(plays(*mine), 2u);
    EXPECT_EQ(plays(*other), 0u);
}

TEST_F(AIPlayerTest, EachPlayOfTheTurnSoundsAndAGameEndingPlayCutsTheTurnShort) {
    auto sounds = std::make_shared<test::SoundRecorder>();
    // The recorder stands in for the sound service during this test and is set back to null at the
    // end.
    Services::replace<SoundManager>(sounds);
    const struct {
        const char* name;
        Node turn;
        std::uint64_t applied;
        std::vector<std::string> sounds;
    } cases[] = {
        // A tile, then a rampart on the computer's tile beside its king.
        {"tile then rampart",
         [] {
             Node node = keptTurn();
             node.plays[1] = Play{makeTilePosition(4, 1), PlayKindSpecial, TileSubStateRampartLeft};
             return node;
         }(),
         2,
         {"tile_ai", "fortify_b"}},
        // Taking player 1's king ends the game: the second play is never tried, and makes no sound.
        {"king first",
         [] {
             Node node;
             node.playerTurn = 1;
             node.append(regular(0, 4));
             node.append(regular(2, 4));
             return node;
         }(),
         1,
         {"tile_ai"}},
    };
    for (const auto& c : cases) {
        sounds->names.clear();
        auto game = computerGame();
        auto& board = *game->gameboard();
        // Player 2 tiles at (4,1) and (1,4): the first gives the rampart a computer tile to stand
        // on, and the second lies next to player 1's king at (0,4), the square the king-first turn
        // takes.
        board.setTileStateAtPositionAnimatedDelayJustPlayed(TileStatePlayer2, makeTilePosition(4, 1), false,
                                                            0, false);
        board.setTileStateAtPositionAnimatedDelayJustPlayed(TileStatePlayer2, makeTilePosition(1, 4), false,
                                                            0, false);
        auto calls = std::make_shared<std::atomic<int>>(0);
        computer(*game).setSearch(answersAtOnce(calls, c.turn));
        game->setActive(true);
        advance(2);
        EXPECT_EQ(plays(*game), c.applied) << c.name;
        EXPECT_EQ(sounds->names, c.sounds) << c.name;
        // A game-ending first play leaves one play applied and the game finished. The player is no
        // longer busy, and no later search starts for the unused play.
        EXPECT_EQ(ruler(*game).isGameFinished(), c.applied == 1) << c.name;
        EXPECT_FALSE(computer(*game).isBusy()) << c.name;
        advance(5);
        EXPECT_EQ(*calls, 1) << c.name; // no search for the plays the ended game left over
        game->setActive(false);
    }
    Services::replace<SoundManager>(nullptr);
}

TEST_F(AIPlayerTest, AFinishedGameStartsNoSearch) {
    auto game = computerGame();
    auto calls = std::make_shared<std::atomic<int>>(0);
    computer(*game).setSearch(answersAtOnce(calls));
    ruler(*game).setGameFinished(true);
    game->setActive(true);
    // The game is finished before it becomes active, and playIfNeeded is also called directly.
    // Neither starts a search or creates an engine.
    computer(*game).playIfNeeded(game->ruler());
    advance(5);
    EXPECT_EQ(*calls, 0);
    EXPECT_EQ(computer(*game).engine(), nullptr);
}

TEST_F(AIPlayerTest, AStoredComputerGameComesBackAndThinksWhenShown) {
    auto game = computerGame(AILevel::Medium);
    // Round-trips the game through the keyed archive. The decoded player 2 must come back as an
    // AIPlayer with the same level and title.
    const kit::Data archive = kit::archivedData(*game);
    auto decoded = kit::unarchive<Game>(archive, Game::archiveClasses());
    ASSERT_TRUE(decoded) << decoded.error().message;
    auto resumed = *decoded;
    ruler(*resumed).setAutoSaveGame(false);
    games.push_back(resumed);
    auto* player = dynamic_cast<AIPlayer*>(resumed->player2().get());
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->level(), AILevel::Medium);
    EXPECT_EQ(player->title(), computer(*game).title());

    auto calls = std::make_shared<std::atomic<int>>(0);
    player->setSearch(answersAtOnce(calls));
    // The decoded game is inactive until shown; activation alone must start its search.
    resumed->setActive(true);
    advance(2);
    EXPECT_EQ(*calls, 1);
    EXPECT_EQ(plays(*resumed), 2u);
}

TEST_F(AIPlayerTest, TheOpeningStrategyIsStoredWithThePlayer) {
    auto game = computerGame(AILevel::Hard);
    auto strategy = computer(*game).openingStrategy();
    // A Hard player has an opening only if the bundled data supplies one, so the test skips when
    // none is loaded.
    if (!strategy) GTEST_SKIP() << "the bundle holds no opening for this level";
    auto decoded = kit::unarchive<Game>(kit::archivedData(*game), Game::archiveClasses());
    ASSERT_TRUE(decoded) << decoded.error().message;
    games.push_back(*decoded);
    auto resumedStrategy = static_cast<AIPlayer&>(*(*decoded)->player2()).openingStrategy();
    ASSERT_NE(resumedStrategy, nullptr);
    // The name and player turn 1, the computer's side, survive archiving.
    EXPECT_EQ(resumedStrategy->name(), strategy->name());
    EXPECT_EQ(resumedStrategy->playerTurn(), 1u);
}

TEST_F(AIPlayerTest, AComputerAgainstComputerGamePlaysToItsEnd) {
    auto game = computerGame(AILevel::Easy, false);
    // The person's slot is taken by a Medium computer, so both sides search, and autosave is
    // turned off after setup. Up to 4000 virtual seconds are allowed, and more than four plays
    // shows that both sides took turns.
    game->setPlayer1(AIPlayer::make(0, AILevel::Medium));
    game->setup();
    ruler(*game).setAutoSaveGame(false);
    game->setActive(true);
    for (int second = 0; second < 4000 && !ruler(*game).isGameFinished(); ++second) advance(1);
    EXPECT_TRUE(ruler(*game).isGameFinished()) << "turns: " << ruler(*game).turnCount();
    EXPECT_GT(plays(*game), 4u);
}

} // namespace
} // namespace velmora
