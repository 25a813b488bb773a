// Seeded computer players on both sides play whole online matches to their end, through the embedded
// service and through velmora-matchd over SQLite and over PostgreSQL; one side quits and starts again, and the server
// restarts, at random turns. After every read each side's board and counts are those of a local game
// replaying the same plays, and both sides see the same end.
#include "core/store/Game.h"
#include "core/game/GameRuler.h"
#include "kit/gamekit/remote/RemoteMatchService.h"
#include "kit/gamekit/remote/tests/ScriptedMatchServer.h"
#include "online/tests/OnlineGameTestSupport.h"
#include "server/MatchServer.h"
#include "server/store/postgres/testing/PostgresTestServer.h"

#include <random>
#include <thread>

namespace velmora::test {
namespace {

constexpr int kMatchesPerService = 50;
// Each PostgreSQL commit costs a round trip more: fewer matches keep the suite quick, and the store's
// own tests cover it at length.
constexpr int kMatchesOnPostgres = 16;
// Far beyond what the players need: a match that runs on is a fault of its own.
constexpr std::uint64_t kMostTurns = 150;

struct PieceCounts {
    std::uint64_t tiles = 0, ramparts = 0, kings = 0;
    bool operator==(const PieceCounts&) const = default;
};

std::ostream& operator<<(std::ostream& out, const PieceCounts& c) {
    return out << c.tiles << " tiles, " << c.ramparts << " ramparts, " << c.kings << " kings";
}

PieceCounts piecesOf(const Player& player) {
    return {player.tiles(), player.ramparts(), player.capturedKings()};
}

/// The board and both players' counts after some plays.
struct Position {
    GameboardState board;
    PieceCounts counts[2];
};

Position positionOf(const Game& game) {
    return {*game.gameboard()->gameboardStateContainer()->gameboardState(),
            {piecesOf(*game.player1()), piecesOf(*game.player2())}};
}

std::string boardText(const GameboardState& board) {
    std::string text;
    for (int i = 0; i < GameboardState::squareCount; ++i)
        text += std::to_string(board.states[i]) + (board.subStates[i] >= 10 ? "r" : "") + (i % 5 == 4 ? "/" : " ");
    return text;
}

/// The same plays on a local game, the position after each kept by its number of plays.
class LocalReplay {
public:
    LocalReplay()
        : game_(Game::make(GameModeLocal, false, 0, 0)) {
        game_->setup();
        ruler().setAutoSaveGame(false);
        positions_.push_back(positionOf(*game_));
    }
    GameRuler& ruler() { return static_cast<GameRuler&>(*game_->ruler()); }
    bool apply(const Play& play) { return ruler().applyPlay(play); }
    /// After each play: its board and counts do not wait for the turn's end.
    void keep() { positions_.push_back(positionOf(*game_)); }
    const Position* after(std::uint64_t plays) const {
        return plays < positions_.size() ? &positions_[plays] : nullptr;
    }

private:
    std::shared_ptr<Game> game_;
    std::vector<Position> positions_;
};

/// Whether the game shows the replay's position after as many plays: empty when it does.
std::string differenceFromReplay(const OnlineGame& game, const LocalReplay& replay) {
    const auto plays = game.onlineRuler()->totalPlayCount();
    const Position* expected = replay.after(plays);
    if (!expected) return "a game ahead of the plays made: " + std::to_string(plays);
    const Position shown = positionOf(game);
    std::ostringstream out;
    if (!(shown.board == expected->board))
        out << "board " << boardText(shown.board) << " instead of " << boardText(expected->board) << "; ";
    for (int side = 0; side < 2; ++side)
        if (!(shown.counts[side] == expected->counts[side]))
            out << "player " << side + 1 << ": " << shown.counts[side] << " instead of " << expected->counts[side]
                << "; ";
    const std::string text = out.str();
    return text.empty() ? text : "after " + std::to_string(plays) + " plays: " + text;
}

/// A seeded computer player: mostly the free square nearest the opponent's king, sometimes any square
/// or a rampart, so that matches see captures, ramparts and extra plays and still end.
std::vector<Play> candidatePlays(const OnlineGame& game, std::mt19937& random) {
    const auto& ruler = *game.onlineRuler();
    const unsigned side = static_cast<unsigned>(ruler.playerTurn());
    const int kingX = side == 0 ? 4 : 0;
    const int kingY = side == 0 ? 0 : 4;
    std::vector<std::pair<int, Play>> regular;
    std::vector<Play> special;
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) {
            const TilePosition square = makeTilePosition(x, y);
            if (ruler.canRegularPlayAtPosition(square) == 0)
                regular.push_back({std::abs(x - kingX) + std::abs(y - kingY), Play{square, PlayKindRegular, 0}});
            if (ruler.canSpecialPlayAtPosition(square) == 0)
                special.push_back(Play{square, PlayKindSpecial,
                                       static_cast<std::uint8_t>(TileSubStateRampartUp + random() % 4)});
        }
    std::shuffle(regular.begin(), regular.end(), random);
    std::shuffle(special.begin(), special.end(), random);
    const int roll = static_cast<int>(random() % 10);
    if (roll < 4)
        std::stable_sort(regular.begin(), regular.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Play> plays;
    if (roll == 9) plays = special;
    for (const auto& [distance, play] : regular)
        plays.push_back(play);
    plays.insert(plays.end(), special.begin(), special.end());
    return plays;
}

/// One player's program: its service, games and online centre, made again on a restart.
struct Side {
    std::string name;
    std::shared_ptr<kit::MatchService> service;
    std::shared_ptr<GameStore> store;
    std::shared_ptr<OnlineGames> games;
    std::shared_ptr<OnlineCenter> center;

    std::string playerID() const { return service->localPlayer().player.playerID; }
    std::shared_ptr<OnlineGame> game(const std::string& matchID) const { return games->gameForMatchID(matchID); }
};

/// Where both players' matches live: one database file both programs open, or a velmora-matchd over
/// either of its stores.
enum class Through { EmbeddedService, MatchdOnSqlite, MatchdOnPostgres };

class OnlineMatchesToTheEnd : public ::testing::Test, public OnlinePlayers {
protected:
    void TearDown() override {
        observation_.reset();
        sides_[0] = sides_[1] = {};
        stopServer();
        postgres_.reset();
        tearDownPlayers();
        std::filesystem::remove_all(folder);
        kit::RunLoop::sharedInstance().useVirtualClock();
    }

    /// The embedded service runs on the virtual clock; the server's players on the real one, as
    /// their requests go through its sockets.
    void startThrough(Through through) {
        through_ = through;
        if (through_ == Through::EmbeddedService)
            kit::RunLoop::sharedInstance().useVirtualClock();
        else
            kit::RunLoop::sharedInstance().useRealClock();
        setUpPlayers();
        // Both players' files in memory: the database writes each turn through to its disk.
        if (std::filesystem::is_directory("/dev/shm")) {
            folder = std::filesystem::path("/dev/shm") /
                     ("velmora-matches-" + std::to_string(::getpid()) + "-" +
                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
            std::filesystem::remove_all(folder);
        }
        std::filesystem::create_directories(folder);
        observation_ = kit::NotificationCenter::sharedInstance().addObserver(
            OnlineGame::kDidUpdateNotification, nullptr,
            [this](const kit::Notification& notification) { gameUpdated(notification.sender); });
        if (through_ == Through::EmbeddedService) return;
        database_ = (folder / "matchd.sqlite").string();
        if (through_ == Through::MatchdOnPostgres) {
            auto postgres = ::matchd::PostgresTestServer::start();
            ASSERT_TRUE(postgres) << postgres.error().message;
            postgres_ = std::move(*postgres);
            auto address = postgres_->createDatabase("matches_to_the_end");
            ASSERT_TRUE(address) << address.error().message;
            database_ = *address;
        }
        startServer(0);
    }

    // The service: the players' own, or the server's ----------------------------------------------------

    void startServer(int port) {
        matchd::MatchServerSetup setup;
        setup.options.port = port;
        setup.options.database = database_;
        setup.options.replayFolder = (folder / "replays").string();
        auto opened = matchd::MatchServer::open(std::move(setup));
        ASSERT_TRUE(opened) << opened.error().message;
        server_ = std::move(*opened);
        auto bound = server_->bind();
        ASSERT_TRUE(bound) << bound.error().message;
        port_ = *bound;
        serving_ = std::thread([server = server_.get()] { server->serve(); });
    }
    void stopServer() {
        if (!server_) return;
        server_->stop();
        if (serving_.joinable()) serving_.join();
        server_.reset();
    }
    /// The same database on the same port; the players' requests meanwhile find nobody.
    void restartServer() {
        if (!server_) return;
        stopServer();
        startServer(port_);
    }

    Side start(const std::string& name, bool firstTime) {
        if (through_ == Through::EmbeddedService) {
            auto service = std::make_shared<EmbeddedMatchService>(options(name));
            Side side = made(name, service);
            if (firstTime) service->signInWithPlayerName(name, nullptr);
            return side;
        }
        kit::RemoteMatchServiceOptions remote;
        remote.address = "http://127.0.0.1:" + std::to_string(port_);
        remote.profilePath = folder / name / "online-account.json";
        remote.eventWait = 1;
        auto service = std::make_shared<kit::RemoteMatchService>(remote);
        Side side = made(name, service);
        if (firstTime) service->signInWithAccount(name, "password1", true, nullptr);
        return side;
    }

    /// Runs the program's loop until `done`; false when it never came.
    bool runUntil(const std::function<bool()>& done) {
        if (through_ != Through::EmbeddedService) return kit::testing::runMainUntil(done, 20);
        for (int step = 0; step < 600; ++step) {
            if (done()) return true;
            kit::RunLoop::sharedInstance().advance(0.05);
        }
        return done();
    }
    /// The turn's end waits for the game's event queue to empty.
    void settle() {
        if (through_ != Through::EmbeddedService)
            kit::RunLoop::sharedInstance().runOnce(0);
        else
            kit::RunLoop::sharedInstance().advance(0.05);
    }

    Side made(const std::string& name, std::shared_ptr<kit::MatchService> service) {
        Side side;
        side.name = name;
        side.service = std::move(service);
        side.store = std::make_shared<GameStore>(folder / name / "Games");
        side.games = std::make_shared<OnlineGames>(side.store, OnlineGameContext{side.service, {}, replays, {}});
        side.center = std::make_shared<OnlineCenter>(side.service, side.games, "velmora.elo");
        side.games->setCenter(side.center);
        side.center->setClock([this] { return now(); });
        side.center->setSignInScreenFactory([](OnlineCenter&) { return std::make_shared<kit::ViewController>(); });
        side.center->setup();
        return side;
    }

    // What every read must show -------------------------------------------------------------------------

    void gameUpdated(const void* sender) {
        if (!replay_ || !sender) return;
        for (const auto& side : sides_) {
            auto game = side.center ? side.game(matchID_) : nullptr;
            if (!game || static_cast<const BaseGame*>(game.get()) != sender) continue;
            check(*game, side.name + "'s read");
        }
    }

    void check(const OnlineGame& game, const std::string& when) {
        const std::string difference = differenceFromReplay(game, *replay_);
        if (difference.empty()) return;
        ++faults_;
        if (faults_ <= 5) ADD_FAILURE() << "match " << match_ << ", " << when << ": " << difference;
    }

    // One match ------------------------------------------------------------------------------------------

    std::shared_ptr<OnlineGame> gameOf(int side) { return sides_[side].game(matchID_); }

    bool noSendsOut(int side) {
        auto game = gameOf(side);
        return game && !game->versions().hasSendsOut() && !game->isWaitingToSend();
    }

    void restartSide(int index) {
        const std::string name = sides_[index].name;
        sides_[index] = {};
        sides_[index] = start(name, false);
        ASSERT_TRUE(runUntil([&] { return sides_[index].center->isAuthenticated() && gameOf(index); }))
            << name << " is back with the match";
        ASSERT_TRUE(runUntil([&] { return noSendsOut(index); })) << name << "'s kept turn goes";
    }

    /// The mover plays until its turn ends or the game does; a side quits after one of its plays when
    /// told to.
    void playTurn(int mover, std::mt19937& random, bool quitMidTurn) {
        auto game = gameOf(mover);
        ASSERT_TRUE(game);
        const auto turn = game->onlineRuler()->playerTurn();
        bool quit = false;
        while (!game->onlineRuler()->isGameFinished() && game->onlineRuler()->playerTurn() == turn &&
               game->isYourTurn()) {
            bool played = false;
            for (const Play& play : candidatePlays(*game, random)) {
                if (!game->ruler()->applyPlay(play)) continue;
                ASSERT_TRUE(replay_->apply(play)) << "the local game refuses a play the online game took";
                replay_->keep();
                played = true;
                break;
            }
            ASSERT_TRUE(played) << "no play for the player in turn";
            settle();
            check(*game, sides_[mover].name + "'s play");
            if (quitMidTurn && !quit) {
                quit = true;
                restartSide(mover);
                game = gameOf(mover);
                ASSERT_TRUE(game);
                check(*game, sides_[mover].name + " started again");
            }
        }
        ASSERT_TRUE(runUntil([&] { return noSendsOut(mover); })) << "the turn reaches the service";
    }

    void read(int side) {
        auto game = gameOf(side);
        ASSERT_TRUE(game);
        std::optional<std::optional<kit::Error>> answer;
        game->updateWithCompletion([&](auto, std::optional<kit::Error> error) { answer = error; });
        ASSERT_TRUE(runUntil([&] { return answer.has_value(); })) << sides_[side].name << " reads the match";
        EXPECT_FALSE(*answer) << "match " << match_ << ": " << sides_[side].name << "'s read: " << (*answer)->message;
    }

    void playMatch(int index) {
        match_ = index;
        std::mt19937 random(static_cast<unsigned>(1000 + index));
        // Who invites alternates; the one invited plays second.
        const int inviter = index % 2;
        const int invited = 1 - inviter;
        std::optional<kit::TurnBasedMatch> created;
        sides_[inviter].service->findMatch(VLMatchRequest::inviting(sides_[invited].playerID()),
                                           [&](auto match, auto error) {
                                               EXPECT_FALSE(error) << error->message;
                                               created = match ? match : std::optional(kit::TurnBasedMatch{});
                                           });
        ASSERT_TRUE(runUntil([&] { return created.has_value(); }));
        matchID_ = created->matchID;
        ASSERT_FALSE(matchID_.empty());
        replay_ = std::make_unique<LocalReplay>();
        bool added = false;
        sides_[inviter].games->addGame(*created, [&](auto, auto) { added = true; });
        ASSERT_TRUE(runUntil([&] { return added; }));

        const std::uint64_t quitTurn = 1 + random() % 7;
        const int quitter = static_cast<int>(random() % 2);
        const std::uint64_t serverRestartTurn = random() % 8;
        for (std::uint64_t turn = 0;; ++turn) {
            ASSERT_LT(turn, kMostTurns) << "match " << index << " never ends";
            const int mover = turn % 2 == 0 ? inviter : invited;
            const int other = 1 - mover;
            if (turn == 1) {
                bool loaded = false;
                sides_[invited].center->loadExistingGames([&](auto, auto) { loaded = true; });
                ASSERT_TRUE(runUntil([&] { return loaded && gameOf(invited) && gameOf(invited)->isPendingInvite(); }));
                std::optional<std::optional<kit::Error>> accepted;
                gameOf(invited)->acceptInvite([&](std::optional<kit::Error> error) { accepted = error; });
                ASSERT_TRUE(runUntil([&] { return accepted.has_value(); }));
                ASSERT_FALSE(*accepted) << (*accepted)->message;
            }
            if (turn > 0) read(mover);
            ASSERT_TRUE(runUntil([&] { return gameOf(mover)->isYourTurn(); }))
                << "match " << index << ", turn " << turn << ": " << sides_[mover].name << "'s turn never came";
            check(*gameOf(mover), sides_[mover].name + "'s turn");
            playTurn(mover, random, turn == quitTurn && mover == quitter);
            if (HasFatalFailure() || faults_ > 0) return;
            if (turn == serverRestartTurn) restartServer();
            if (gameOf(mover)->onlineRuler()->isGameFinished()) return endMatch(mover, other);
            if (auto waiting = gameOf(other)) check(*waiting, sides_[other].name + " before the read");
        }
    }

    /// The winner ends the match as its game screen does; the other reads the end.
    void endMatch(int winner, int loser) {
        std::optional<std::optional<kit::Error>> ended;
        gameOf(winner)->endWithCompletion([&](std::optional<kit::Error> error) { ended = error; });
        ASSERT_TRUE(runUntil([&] { return ended.has_value(); }));
        ASSERT_FALSE(*ended) << "match " << match_ << " could not be ended: " << (*ended)->message;
        read(loser);
        ASSERT_TRUE(runUntil([&] { return gameOf(loser)->isMatchEnded(); })) << "match " << match_;
        check(*gameOf(loser), sides_[loser].name + " at the end");
        EXPECT_TRUE(gameOf(winner)->hasLocalPlayerWon()) << "match " << match_;
        EXPECT_FALSE(gameOf(loser)->hasLocalPlayerWon()) << "match " << match_;
        EXPECT_EQ(gameOf(winner)->exportDictionary().at("game_outcome"),
                  gameOf(loser)->exportDictionary().at("game_outcome"))
            << "match " << match_;
        // Ended matches leave both lists, so that a restart loads only the match in play.
        for (int side : {winner, loser}) {
            std::optional<std::optional<kit::Error>> removed;
            gameOf(side)->remove([&](std::optional<kit::Error> error) { removed = error; });
            ASSERT_TRUE(runUntil([&] { return removed.has_value(); }));
        }
        replay_.reset();
    }

    void playMatches(int count = kMatchesPerService) {
        sides_[0] = start("ann", true);
        sides_[1] = start("bob", true);
        for (auto& side : sides_)
            ASSERT_TRUE(runUntil([&] { return side.center->isAuthenticated(); })) << side.name << " signs in";
        for (int index = 0; index < count; ++index) {
            playMatch(index);
            if (HasFatalFailure() || faults_ > 0) return;
        }
    }

    Through through_ = Through::EmbeddedService;
    // Stopped after the server that uses it.
    std::unique_ptr<::matchd::PostgresTestServer> postgres_;
    std::string database_;
    std::unique_ptr<matchd::MatchServer> server_;
    std::thread serving_;
    int port_ = 0;
    Side sides_[2];
    std::unique_ptr<LocalReplay> replay_;
    std::string matchID_;
    int match_ = 0;
    int faults_ = 0;
    kit::Observation observation_;
};

TEST_F(OnlineMatchesToTheEnd, SeededPlayersOnTheEmbeddedService) {
    startThrough(Through::EmbeddedService);
    playMatches();
}

TEST_F(OnlineMatchesToTheEnd, SeededPlayersOnVelmoraMatchdOverSqlite) {
    startThrough(Through::MatchdOnSqlite);
    playMatches();
}

TEST_F(OnlineMatchesToTheEnd, SeededPlayersOnVelmoraMatchdOverPostgres) {
    startThrough(Through::MatchdOnPostgres);
    if (HasFatalFailure()) return;
    playMatches(kMatchesOnPostgres);
}

} // namespace
} // namespace velmora::test
