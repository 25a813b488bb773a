// Two players of Velmora Online (Ann and Bob) on one service file, and the program started as one of
// them with a profile of its own, on the virtual clock.
#pragma once

#include "app/home/GamesMenuDataSource.h"
#include "app/home/LocalGameCell.h"
#include "app/tests/AppTestSupport.h"
#include "kit/foundation/Clock.h"
#include "kit/gamekit/MatchServiceError.h"
#include "online/service/OnlineServiceScreens.h"
#include "online/tests/OnlineGameTestSupport.h"
#include "ui/lists/VLCollectionView.h"

namespace velmora::test {

/// The embedded service as a server out of reach while `down`: the sign-in and every read or write
/// answer that it cannot be reached.
class OutOfReachService : public EmbeddedMatchService {
public:
    using EmbeddedMatchService::EmbeddedMatchService;
    bool down = false;
    // A sign-in that never answers (a server that hangs) until `answerHeldSignIn`.
    bool signInHangs = false;
    // The run loop's times of the sign-ins tried while down.
    std::vector<double> signInTries;

    void answerHeldSignIn() {
        signInHangs = false;
        if (held_) EmbeddedMatchService::authenticate(std::exchange(held_, nullptr));
    }

    bool isUnreachable() const override { return down; }
    void authenticate(AuthenticateHandler handler) override {
        if (signInHangs) {
            held_ = std::move(handler);
            return;
        }
        if (!down) return EmbeddedMatchService::authenticate(std::move(handler));
        signInTries.push_back(kit::Clock::mediaTime());
        kit::dispatchMain([handler] { handler(std::nullopt, refusal()); });
    }
    void loadMatches(MatchesCompletion completion) override {
        if (!down) return EmbeddedMatchService::loadMatches(std::move(completion));
        kit::dispatchMain([completion] { completion({}, refusal()); });
    }
    void loadMatch(const std::string& matchID, MatchCompletion completion) override {
        if (!down) return EmbeddedMatchService::loadMatch(matchID, std::move(completion));
        answerMatch(std::move(completion));
    }
    void loadPlayers(const std::vector<std::string>& ids, PlayersCompletion completion) override {
        if (!down) return EmbeddedMatchService::loadPlayers(ids, std::move(completion));
        kit::dispatchMain([completion] { completion({}, refusal()); });
    }
    void saveCurrentTurn(const kit::TurnBasedMatch& match, const std::vector<std::uint8_t>& data,
                         MatchCompletion completion) override {
        if (!down) return EmbeddedMatchService::saveCurrentTurn(match, data, std::move(completion));
        answerMatch(std::move(completion));
    }
    void endTurn(const kit::TurnBasedMatch& match, const std::vector<kit::Participant>& next, double timeout,
                 const std::vector<std::uint8_t>& data, MatchCompletion completion) override {
        if (!down) return EmbeddedMatchService::endTurn(match, next, timeout, data, std::move(completion));
        answerMatch(std::move(completion));
    }

private:
    AuthenticateHandler held_;
    static kit::Error refusal() {
        return kit::matchServiceError(kit::MatchServiceErrorCode::NotAvailable, "connection refused");
    }
    static void answerMatch(MatchCompletion completion) {
        kit::dispatchMain([completion] { completion(std::nullopt, refusal()); });
    }
};

/// The program's own profile of a player of `players`, not started yet: the program's launch signs it
/// in when the player has signed in before.
template <class Service = EmbeddedMatchService>
OnlineProfile programProfile(OnlinePlayers& players, const std::string& name) {
    OnlineProfile p;
    p.service = std::make_shared<Service>(players.options(name));
    p.store = std::make_shared<GameStore>(players.folder / name / "Games");
    p.games = std::make_shared<OnlineGames>(p.store, OnlineGameContext{p.service, {}, players.replays, {}});
    p.center = std::make_shared<OnlineCenter>(p.service, p.games, "velmora.elo");
    p.games->setCenter(p.center);
    p.center->setClock([&players] { return players.now(); });
    OnlineServiceScreens::install(*p.center);
    return p;
}

class OnlineHomeTest : public AppTest, public OnlinePlayers {
protected:
    void SetUp() override {
        AppTest::SetUp();
        setUpPlayers();
        ann = signedIn("Ann");
        bob = signedIn("Bob");
    }
    void TearDown() override {
        AppTest::TearDown();
        Services::replace<OnlineCenter>(nullptr);
        tearDownPlayers();
    }

    /// The profile the program runs as: its store and centre become the shared ones.
    void useProfile(const OnlineProfile& profile) {
        store = profile.store;
        Services::replace(profile.store);
        Services::replace(profile.center);
    }
    /// The program as the player, on the home screen.
    template <class Service = EmbeddedMatchService> void launchAs(const std::string& name) {
        me = programProfile<Service>(*this, name);
        useProfile(me);
        launchToHome();
    }

    /// Ann's online games, one or more in each section.
    struct Matches {
        std::string invitedByBob, annsTurn, bobsTurn, declinedByBob, wonByAnn;
    };
    Matches fillOnlineGames() {
        Matches m;
        m.invitedByBob = invitation(bob, ann);
        m.annsTurn = invitation(ann, bob);
        m.bobsTurn = invitation(ann, bob);
        play(ann.game(m.bobsTurn), {{0, 3}, {1, 4}});
        settle();
        m.declinedByBob = invitation(ann, bob);
        bob.center->loadExistingGames(nullptr);
        settle();
        bob.game(m.declinedByBob)->declineInvite(nullptr);
        settle();
        m.wonByAnn = invitation(ann, bob);
        accepted(bob, m.wonByAnn)->forfeit(nullptr);
        settle();
        ann.center->loadExistingGames(nullptr);
        for (int i = 0; i < 5; ++i)
            settle();
        return m;
    }

    template <class Popup> std::shared_ptr<Popup> popupOnScreen() {
        window()->updateIfNeeded();
        for (const auto& view : window()->subviews())
            if (auto popup = std::dynamic_pointer_cast<Popup>(view); popup && !popup->isHidden())
                return popup;
        return nullptr;
    }
    std::shared_ptr<LocalGameCell> cellOfMatch(const std::string& matchID) {
        home()->collectionView()->layoutIfNeeded();
        for (const auto& cell : home()->collectionView()->visibleCells())
            if (auto game = std::dynamic_pointer_cast<LocalGameCell>(cell);
                game && game->game() == std::static_pointer_cast<Game>(me.game(matchID)))
                return game;
        return nullptr;
    }

    OnlineProfile ann, bob, me;
};

} // namespace velmora::test
