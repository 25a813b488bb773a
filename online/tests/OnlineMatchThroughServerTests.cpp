// Two players of Velmora Online, each on the remote service, play a whole match through one
// velmora-matchd over loopback: the invitation, its acceptance, turns, the end with both new
// ratings and the leaderboard, once on an SQLite file and once on a private PostgreSQL server.
#include "game_screen/screens/OnlineMatchGame.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/gamekit/remote/RemoteMatchService.h"
#include "kit/gamekit/remote/tests/ScriptedMatchServer.h"
#include "online/game/OnlineGameExport.h"
#include "online/tests/OnlineGameTestSupport.h"
#include "server/tests/MatchServerTestSupport.h"

namespace velmora::test {
namespace {

using kit::testing::runMainUntil;

using RemoteProfile = ProfileOn<kit::RemoteMatchService>;

class OnlineMatchThroughServer : public matchd::MatchServerTest {
protected:
    void SetUp() override {
        kit::RunLoop::sharedInstance().useRealClock();
        // The server dates turns and time-outs: on the players' clock, as a real server would be.
        now_ = kit::Clock::wallTime();
        // A game's data, as a real server takes it.
        matchDataLimit_ = matchd::ServerOptions{}.matchDataLimit;
        maximumBodyBytes_ = matchd::ServerOptions{}.maximumBodyBytes;
        MatchServerTest::SetUp();
        players_.setUpPlayers();
    }
    void TearDown() override {
        profiles_.clear();
        players_.tearDownPlayers();
        MatchServerTest::TearDown();
        kit::RunLoop::sharedInstance().useVirtualClock();
    }

    // A new account signed in on its own remote service, with its games and online centre.
    RemoteProfile signedUp(const std::string& name) {
        RemoteProfile p;
        kit::RemoteMatchServiceOptions options;
        options.address = "http://127.0.0.1:" + std::to_string(port_);
        options.profilePath = players_.folder / name / "online-account.json";
        options.eventWait = 1;
        p.service = std::make_shared<kit::RemoteMatchService>(options);
        p.store = std::make_shared<GameStore>(players_.folder / name / "Games");
        p.games =
            std::make_shared<OnlineGames>(p.store, OnlineGameContext{p.service, {}, players_.replays, {}});
        p.center = std::make_shared<OnlineCenter>(p.service, p.games, "velmora.elo");
        p.games->setCenter(p.center);
        p.center->setSignInScreenFactory(
            [](OnlineCenter&) { return std::make_shared<kit::ViewController>(); });
        p.center->setup();
        p.service->signInWithAccount(name, "password1", true, nullptr);
        EXPECT_TRUE(runMainUntil([&] { return p.center->isAuthenticated(); })) << name << " signs in";
        profiles_.push_back(p);
        return p;
    }

    // Waits for a game call's answer; fails the test on an error.
    void expectAnswered(const std::function<void(OnlineGame::ErrorCallback)>& call, const std::string& what) {
        std::optional<std::optional<kit::Error>> answer;
        call([&](std::optional<kit::Error> error) { answer = error; });
        ASSERT_TRUE(runMainUntil([&] { return answer.has_value(); })) << what << " is answered";
        EXPECT_FALSE(*answer) << what << ": " << (*answer)->message;
    }

    // The opponent's turn reaches the player as the server's event, which updates the game.
    void awaitTurn(const std::shared_ptr<OnlineGame>& game, const std::string& turn) {
        ASSERT_TRUE(runMainUntil([&] { return game->isYourTurn(); })) << turn << " turn comes by its event";
    }

    void readBack(const std::shared_ptr<OnlineGame>& game) {
        bool done = false;
        game->updateWithCompletion([&](auto, std::optional<kit::Error> error) {
            EXPECT_FALSE(error) << error->message;
            done = true;
        });
        ASSERT_TRUE(runMainUntil([&] { return done; }));
    }

    // Plays a turn and waits until the server has it: the opponent's turn.
    void playTurn(const std::shared_ptr<OnlineGame>& game, std::initializer_list<TilePosition> positions) {
        OnlinePlayers::play(game, positions);
        ASSERT_TRUE(runMainUntil([&] { return game->isOpponentTurn(); })) << "the turn reaches the server";
    }

    std::map<std::string, std::int64_t> leaderboard(RemoteProfile& profile) {
        std::optional<std::map<std::string, std::int64_t>> board;
        profile.service->loadScores(
            {"velmora.elo", {}, kit::LeaderboardPlayerScope::Global, kit::LeaderboardTimeScope::AllTime},
            [&](auto scores, auto error) {
                EXPECT_FALSE(error) << error->message;
                board.emplace();
                for (const auto& score : scores)
                    (*board)[score.playerID] = score.value;
            });
        EXPECT_TRUE(runMainUntil([&] { return board.has_value(); }));
        return board.value_or(std::map<std::string, std::int64_t>{});
    }

    OnlinePlayers players_;
    std::vector<RemoteProfile> profiles_;
};

TEST_P(OnlineMatchThroughServer, TwoPlayersPlayAWholeMatchToTheLeaderboard) {
    auto ann = signedUp("ann");
    auto bob = signedUp("bob");

    std::optional<kit::TurnBasedMatch> created;
    ann.service->findMatch(VLMatchRequest::inviting(bob.playerID()), [&](auto match, auto error) {
        EXPECT_FALSE(error) << error->message;
        created = match;
        if (!created) created.emplace();
    });
    ASSERT_TRUE(runMainUntil([&] { return created.has_value(); }));
    const auto matchID = created->matchID;
    ASSERT_FALSE(matchID.empty());
    bool added = false;
    ann.games->addGame(*created, [&](auto, auto) { added = true; });
    ASSERT_TRUE(runMainUntil([&] { return added; }));
    auto annGame = ann.game(matchID);
    ASSERT_TRUE(annGame);
    playTurn(annGame, {{0, 3}, {0, 2}});

    bool loaded = false;
    bob.center->loadExistingGames([&](auto, auto) { loaded = true; });
    ASSERT_TRUE(runMainUntil([&] { return loaded && bob.game(matchID); })) << "Bob sees the invitation";
    auto bobGame = bob.game(matchID);
    ASSERT_TRUE(bobGame->isPendingInvite());
    expectAnswered([&](auto done) { bobGame->acceptInvite(done); }, "accepting");
    awaitTurn(bobGame, "Bob's first");
    playTurn(bobGame, {{4, 1}, {4, 2}});
    awaitTurn(annGame, "Ann's second");
    // The invited player sees the board turned; his plays still land where he made them.
    EXPECT_EQ(OnlinePlayers::stateAt(*annGame, 4, 1), TileStatePlayer2);
    EXPECT_EQ(OnlinePlayers::stateAt(*annGame, 4, 2), TileStatePlayer2);
    playTurn(annGame, {{0, 1}, {0, 0}});
    awaitTurn(bobGame, "Bob's second");
    playTurn(bobGame, {{4, 3}, {4, 4}});
    awaitTurn(annGame, "Ann's third");
    playTurn(annGame, {{1, 0}, {2, 0}});
    awaitTurn(bobGame, "Bob's third");
    playTurn(bobGame, {{3, 4}, {2, 4}});
    awaitTurn(annGame, "Ann's fourth");
    // Ann takes Bob's king: the server sees the win on the board.
    OnlinePlayers::play(annGame, {{3, 0}, {4, 0}});
    ASSERT_TRUE(runMainUntil([&] { return annGame->onlineRuler()->isGameFinished(); })) << "the king is taken";
    // The server takes the win only when the board shows it, and the scores only when they are the
    // rating arithmetic's: these must be.
    expectAnswered([&](auto done) { annGame->endWithCompletion(done); }, "ending the match");
    EXPECT_TRUE(annGame->isMatchEnded());
    EXPECT_TRUE(annGame->hasLocalPlayerWon());
    const std::int64_t won = ELOEngine::ratingFromCurrentRatingOpponentCurrentRatingWon(1000, 1000, true);
    const std::int64_t lost = ELOEngine::ratingFromCurrentRatingOpponentCurrentRatingWon(1000, 1000, false);

    readBack(bobGame);
    EXPECT_TRUE(bobGame->isMatchEnded());
    EXPECT_FALSE(bobGame->hasLocalPlayerWon());
    ASSERT_TRUE(bobGame->localPlayer()->eloScore());
    EXPECT_EQ(bobGame->localPlayer()->eloScore()->currentValue(), lost);
    EXPECT_EQ(bobGame->opponent()->eloScore()->currentValue(), won);
    EXPECT_EQ(bobGame->exportDictionary().at("game_outcome"), annGame->exportDictionary().at("game_outcome"));

    auto board = leaderboard(bob);
    EXPECT_EQ(board[ann.playerID()], won);
    EXPECT_EQ(board[bob.playerID()], lost);
}

// A save asked for while one is out goes when the first is answered, with the newest state: here that
// answer comes while Bob holds a rampart drag. The server takes that save (it holds the plays made,
// not the drag's preview), the drag lands as a rampart, and the match goes on to its end.
TEST_P(OnlineMatchThroughServer, ASaveThatGoesOutDuringARampartDragIsTakenAndTheMatchEnds) {
    auto ann = signedUp("ann");
    auto bob = signedUp("bob");
    std::vector<std::string> told;
    auto observation = kit::NotificationCenter::sharedInstance().addObserver(
        OnlineMatchGame::kSendNotification, nullptr, [&](const kit::Notification& notification) {
            told.push_back(notification.userInfo.at(OnlineMatchGame::kMessageKey).asString());
        });

    std::optional<kit::TurnBasedMatch> created;
    ann.service->findMatch(VLMatchRequest::inviting(bob.playerID()), [&](auto match, auto error) {
        EXPECT_FALSE(error) << error->message;
        created = match ? match : std::optional(kit::TurnBasedMatch{});
    });
    ASSERT_TRUE(runMainUntil([&] { return created.has_value(); }));
    const auto matchID = created->matchID;
    ASSERT_FALSE(matchID.empty());
    bool added = false;
    ann.games->addGame(*created, [&](auto, auto) { added = true; });
    ASSERT_TRUE(runMainUntil([&] { return added; }));
    auto annGame = ann.game(matchID);
    ASSERT_TRUE(annGame);
    playTurn(annGame, {{1, 4}, {1, 3}});
    bool loaded = false;
    bob.center->loadExistingGames([&](auto, auto) { loaded = true; });
    ASSERT_TRUE(runMainUntil([&] { return loaded && bob.game(matchID); }));
    auto bobGame = bob.game(matchID);
    expectAnswered([&](auto done) { bobGame->acceptInvite(done); }, "accepting");
    awaitTurn(bobGame, "Bob's first");
    playTurn(bobGame, {{3, 0}, {2, 0}});
    awaitTurn(annGame, "Ann's second");
    playTurn(annGame, {{1, 2}, {1, 1}});
    awaitTurn(bobGame, "Bob's second");
    playTurn(bobGame, {{2, 1}, {2, 2}});
    awaitTurn(annGame, "Ann's third");
    playTurn(annGame, {{0, 3}, {0, 2}});
    awaitTurn(bobGame, "Bob's third");
    // Taking (1, 2) cuts Ann's (1, 1) off her king: a captured group, an extra play next turn.
    playTurn(bobGame, {{1, 2}, {3, 1}});
    awaitTurn(annGame, "Ann's fourth");
    playTurn(annGame, {{0, 1}, {0, 0}});
    awaitTurn(bobGame, "Bob's fourth");
    ASSERT_EQ(bobGame->player2()->playsLeft(), 3u);

    // Two plays without a pause: the first goes out, the second waits for its answer. Bob takes hold
    // of a rampart before either answer can arrive.
    OnlinePlayers::play(bobGame, {{1, 3}, {1, 4}});
    const TilePosition dragged = makeTilePosition(2, 1);
    auto tile = bobGame->gameboard()->tileAtPosition(dragged);
    tile->panToSubState(TileSubStateDragUp);
    ASSERT_EQ(bobGame->gameboard()->tileSubStateAtPosition(dragged), TileSubStateDragUp);
    ASSERT_TRUE(runMainUntil([&] { return !bobGame->versions().hasSendsOut() && !bobGame->isWaitingToSend(); }))
        << "both saves are answered";
    EXPECT_EQ(told, std::vector<std::string>{}) << "no save is refused";
    EXPECT_TRUE(bobGame->isYourTurn());
    EXPECT_EQ(tile->subState(), TileSubStateDragUp) << "the drag goes on";
    EXPECT_EQ(bobGame->player2()->playsLeft(), 1u) << "the plays of the turn are kept";
    std::optional<kit::TurnBasedMatch> held;
    ann.service->loadMatch(matchID, [&](auto match, auto) { held = match ? match : std::optional(kit::TurnBasedMatch{}); });
    ASSERT_TRUE(runMainUntil([&] { return held.has_value(); }));
    auto onServer = OnlineGameExport::readMatchData(*annGame, *held, held->matchData);
    ASSERT_TRUE(onServer) << onServer.error().message;
    ASSERT_TRUE(onServer->board);
    EXPECT_EQ(onServer->board->stateAtPosition(makeTilePosition(1, 4)), TileStatePlayer2);
    EXPECT_EQ(onServer->board->subStateAtPosition(dragged), TileSubStateNone);

    tile->panToSubState(TileSubStateRampartUp);
    ASSERT_TRUE(runMainUntil([&] { return bobGame->isOpponentTurn(); })) << "the turn reaches the server";
    awaitTurn(annGame, "Ann's fifth");
    EXPECT_EQ(annGame->gameboard()->tileStateAtPosition(dragged), TileStatePlayer2);
    EXPECT_TRUE(isRampart(annGame->gameboard()->tileSubStateAtPosition(dragged)));
    playTurn(annGame, {{1, 0}, {1, 1}});
    awaitTurn(bobGame, "Bob's fifth");
    OnlinePlayers::play(bobGame, {{0, 4}});
    ASSERT_TRUE(runMainUntil([&] { return bobGame->onlineRuler()->isGameFinished(); })) << "the king is taken";
    expectAnswered([&](auto done) { bobGame->endWithCompletion(done); }, "ending the match");
    EXPECT_TRUE(bobGame->hasLocalPlayerWon());
    readBack(annGame);
    EXPECT_TRUE(annGame->isMatchEnded());
    EXPECT_FALSE(annGame->hasLocalPlayerWon());
    EXPECT_EQ(told, std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Stores, OnlineMatchThroughServer,
                         ::testing::Values(matchd::StoreKind::Sqlite, matchd::StoreKind::Postgres),
                         matchd::storeKindName);

} // namespace
} // namespace velmora::test
