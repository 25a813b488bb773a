// Two players of Velmora Online in one test: two service instances on one database file in a
// temporary folder, each with its own game store, online games and centre, on the virtual clock.
#pragma once

#include "core/game/Gameboard.h"
#include "core/rating/ELOEngine.h"
#include "core/services/Services.h"
#include "core/store/GameStore.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/RunLoop.h"
#include "online/center/EmbeddedMatchService.h"
#include "kit/views/ViewController.h"
#include "online/center/OnlineCenter.h"
#include "online/game/OnlineGame.h"
#include "online/game/OnlineGameRuler.h"
#include "online/game/OnlineGames.h"
#include "online/game/ReplayTransfer.h"
#include "online/game/VLMatchRequest.h"

#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>

namespace velmora::test {

/// The replay store both players share: documents by identifier, answers on the next pass.
class MemoryReplays : public ReplayTransfer {
public:
    struct NoRequest : Request {
        void cancel() override {}
    };
    std::shared_ptr<Request> uploadDictionary(const kit::Dictionary& document, const std::string& identifier,
                                              const std::shared_ptr<Request>&,
                                              UploadCompletion completion) override {
        ++uploads;
        std::optional<kit::Error> error =
            failUploads ? std::optional(kit::Error{"Replays", 1, "offline"}) : std::nullopt;
        if (!error) documents[identifier] = document;
        kit::dispatchMain([completion, error] { completion(error); });
        return std::make_shared<NoRequest>();
    }
    void downloadDictionary(const std::string& identifier, DownloadCompletion completion) override {
        auto found = documents.find(identifier);
        std::optional<kit::Dictionary> document;
        if (found != documents.end()) document = found->second;
        kit::dispatchMain([completion, document] {
            completion(document,
                       document ? std::nullopt : std::optional(kit::Error{"Replays", 2, "no such replay"}));
        });
    }
    std::map<std::string, kit::Dictionary> documents;
    int uploads = 0;
    bool failUploads = false;
};

// One player's service, games and online centre.
template <class Service> struct ProfileOn {
    std::shared_ptr<Service> service;
    std::shared_ptr<GameStore> store;
    std::shared_ptr<OnlineGames> games;
    std::shared_ptr<OnlineCenter> center;

    std::string playerID() const { return service->localPlayer().player.playerID; }
    std::shared_ptr<OnlineGame> game(const std::string& matchID) const {
        return games->gameForMatchID(matchID);
    }
};
using OnlineProfile = ProfileOn<EmbeddedMatchService>;

/// Players of one shared database file in a fresh temporary folder; the run loop must be on the
/// virtual clock.
class OnlinePlayers {
public:
    void setUpPlayers() {
        folder = kit::Paths::temp() / "online-game-tests" /
                 ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(folder);
        Services::replace(std::make_shared<GameStore>(folder / "saving"));
    }
    void tearDownPlayers() { Services::replace(std::shared_ptr<GameStore>()); }

    EmbeddedMatchServiceOptions options(const std::string& name) {
        EmbeddedMatchServiceOptions options;
        options.databasePath = folder / "shared.sqlite";
        options.profilePath = folder / name / "online-player.json";
        options.rules.now = [this] { return now(); };
        options.rules.rating = ELOEngine::ratingFromCurrentRatingOpponentCurrentRatingWon;
        options.rules.matchDataMaximumSize = dataLimit;
        return options;
    }

    template <class Service = EmbeddedMatchService> OnlineProfile signedIn(const std::string& name) {
        OnlineProfile p;
        p.service = std::make_shared<Service>(options(name));
        p.store = std::make_shared<GameStore>(folder / name / "Games");
        p.games = std::make_shared<OnlineGames>(p.store, OnlineGameContext{p.service, {}, replays, {}});
        p.center = std::make_shared<OnlineCenter>(p.service, p.games, "velmora.elo");
        p.games->setCenter(p.center);
        p.center->setClock([this] { return now(); });
        p.center->setSignInScreenFactory(
            [](OnlineCenter&) { return std::make_shared<kit::ViewController>(); });
        p.center->setup();
        settle();
        p.service->signInWithPlayerName(name, nullptr);
        settle();
        EXPECT_TRUE(p.center->isAuthenticated());
        return p;
    }

    double now() const { return kit::Clock::wallTime() + skipped; }
    void settle() { kit::RunLoop::sharedInstance().advance(0.1); }

    /// Ann invites Bob: a new match in Ann's games, her turn first. Answers the match identifier.
    std::string invitation(OnlineProfile& ann, const OnlineProfile& bob) {
        std::optional<kit::TurnBasedMatch> created;
        ann.service->findMatch(VLMatchRequest::inviting(bob.playerID()), [&](auto match, auto error) {
            ASSERT_FALSE(error) << error->message;
            created = match;
        });
        settle();
        EXPECT_TRUE(created);
        if (!created) return {};
        ann.games->addGame(*created, nullptr);
        settle();
        return created->matchID;
    }
    /// Bob's centre loads his matches (the invitation among them) and he accepts.
    std::shared_ptr<OnlineGame> accepted(OnlineProfile& bob, const std::string& matchID) {
        bob.center->loadExistingGames(nullptr);
        settle();
        auto game = bob.game(matchID);
        if (!game) return nullptr;
        std::optional<kit::Error> answer{kit::Error{"test", 0, "no answer"}};
        game->acceptInvite([&](std::optional<kit::Error> error) { answer = error; });
        settle();
        EXPECT_FALSE(answer) << answer->message;
        return game;
    }

    /// Ann invites Bob and plays her first turn; Bob accepts and reads it: his turn.
    struct OpenedMatch {
        std::string matchID;
        std::shared_ptr<OnlineGame> annGame;
        std::shared_ptr<OnlineGame> bobGame;
    };
    OpenedMatch matchAtBobsFirstTurn(OnlineProfile& ann, OnlineProfile& bob) {
        OpenedMatch opened;
        opened.matchID = invitation(ann, bob);
        opened.annGame = ann.game(opened.matchID);
        EXPECT_TRUE(opened.annGame);
        if (!opened.annGame) return opened;
        play(opened.annGame, {{0, 3}, {1, 4}});
        settle();
        opened.bobGame = accepted(bob, opened.matchID);
        EXPECT_TRUE(opened.bobGame);
        if (!opened.bobGame) return opened;
        opened.bobGame->update();
        settle();
        return opened;
    }

    /// The owner of a square of the game's board.
    static std::uint8_t stateAt(const OnlineGame& game, int x, int y) {
        const auto* state = game.gameboard()->gameboardStateContainer()->gameboardState();
        return state->states[y * state->tileNumberBySide + x];
    }

    /// Plays the positions for the profile's game; the turn ends after the last.
    static void play(const std::shared_ptr<OnlineGame>& game, std::initializer_list<TilePosition> positions) {
        for (auto position : positions)
            ASSERT_TRUE(game->ruler()->applyPlay(Play{position, PlayKindRegular, 0}));
    }

    std::filesystem::path folder;
    double skipped = 0;
    std::size_t dataLimit = 64 * 1024;
    std::shared_ptr<MemoryReplays> replays = std::make_shared<MemoryReplays>();
};

class OnlineGameTest : public ::testing::Test, public OnlinePlayers {
protected:
    void SetUp() override {
        kit::RunLoop::sharedInstance().useVirtualClock();
        setUpPlayers();
    }
    void TearDown() override {
        tearDownPlayers();
        kit::RunLoop::sharedInstance().useVirtualClock();
    }
};

} // namespace velmora::test
