// The outbox of an online game's turns: a turn ended while the service cannot be reached waits in the
// game's file, goes again with a capped back-off, survives a restart, is never sent twice, and a
// refusal is told to the player and gives the match back as the service holds it.
#include "core/services/Localization.h"
#include "game_screen/screens/OnlineMatchGame.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/RetryBackoff.h"
#include "kit/foundation/RunLoop.h"
#include "kit/gamekit/MatchServiceError.h"
#include "online/game/OnlineGameExport.h"
#include "online/game/OnlineOutbox.h"
#include "online/tests/OnlineGameTestSupport.h"
#include "ui/popups/ErrorText.h"

#include <fstream>
#include <functional>
#include <utility>
#include <vector>

namespace velmora::test {
namespace {

kit::Error unreachable() {
    return kit::matchServiceError(kit::MatchServiceErrorCode::NotAvailable, "connection refused");
}

// The embedded service with switches: `down` answers every match call as a server out of reach
// would; `refusal` refuses every turn; `losesAnswers` takes a turn but its answer never arrives;
// `hangs` holds a turn unanswered (a server stopped mid-request) until `answerHeld`.
class UnsteadyService : public EmbeddedMatchService {
public:
    using EmbeddedMatchService::EmbeddedMatchService;

    bool down = false;
    bool losesAnswers = false;
    bool hangs = false;
    std::optional<kit::MatchServiceErrorCode> refusal;
    int turnsTried = 0;
    std::vector<std::function<void()>> held;

    void answerHeld() {
        for (const auto& answer : std::exchange(held, {}))
            answer();
    }

    void loadMatch(const std::string& matchID, MatchCompletion completion) override {
        if (down) return answerLater(completion, unreachable());
        EmbeddedMatchService::loadMatch(matchID, std::move(completion));
    }
    void saveCurrentTurn(const kit::TurnBasedMatch& match, const std::vector<std::uint8_t>& data,
                         MatchCompletion completion) override {
        if (auto error = trouble()) return answerLater(completion, *error);
        EmbeddedMatchService::saveCurrentTurn(match, data, answered(std::move(completion)));
    }
    void endTurn(const kit::TurnBasedMatch& match, const std::vector<kit::Participant>& next, double timeout,
                 const std::vector<std::uint8_t>& data, MatchCompletion completion) override {
        if (auto error = trouble()) return answerLater(completion, *error);
        if (hangs)
            return held.push_back([this, match, next, timeout, data, completion] {
                EmbeddedMatchService::endTurn(match, next, timeout, data, completion);
            });
        EmbeddedMatchService::endTurn(match, next, timeout, data, answered(std::move(completion)));
    }

private:
    std::optional<kit::Error> trouble() {
        ++turnsTried;
        if (down) return unreachable();
        if (refusal) return kit::matchServiceError(*refusal, "refused");
        return std::nullopt;
    }
    MatchCompletion answered(MatchCompletion completion) const {
        if (!losesAnswers) return completion;
        return [completion](std::optional<kit::TurnBasedMatch>, std::optional<kit::Error>) {
            completion(std::nullopt, unreachable());
        };
    }
    static void answerLater(const MatchCompletion& completion, kit::Error error) {
        kit::dispatchMain([completion, error] { completion(std::nullopt, error); });
    }
};

UnsteadyService& unsteady(const OnlineProfile& profile) {
    return static_cast<UnsteadyService&>(*profile.service);
}

// What the game told its screen while sending.
struct ToldMessages {
    std::vector<std::string> messages;
    kit::Observation observation = kit::NotificationCenter::sharedInstance().addObserver(
        OnlineMatchGame::kSendNotification, nullptr, [this](const kit::Notification& notification) {
            messages.push_back(notification.userInfo.at(OnlineMatchGame::kMessageKey).asString());
        });
};

std::string text(const std::string& key) {
    return Localization::sharedInstance().localizedString(key);
}

class OnlineTurnOutbox : public OnlineGameTest {
protected:
    // Bob at his first turn, on a service that can fail; his first play is taken.
    void bobHasPlayedOnce() {
        ann = signedIn("Ann");
        bob = signedIn<UnsteadyService>("Bob");
        opened = matchAtBobsFirstTurn(ann, bob);
        ASSERT_TRUE(opened.bobGame && opened.bobGame->isYourTurn());
        atBobsTurn = opened.bobGame->dataToSave();
        play(opened.bobGame, {{4, 1}});
        settle();
        taken = opened.bobGame->match().version;
    }
    // Bob's program stops and starts again on the same profile and games folder.
    void bobRestarts() {
        bob = OnlineProfile{};
        opened.bobGame.reset();
        settle();
        bob = signedIn<UnsteadyService>("Bob");
        bob.center->loadExistingGames(nullptr);
        settle();
    }
    // Ann reads the match: Bob's turn arrived whole, and it is hers.
    void annHasBobsTurn() {
        opened.annGame->update();
        settle();
        EXPECT_TRUE(opened.annGame->isYourTurn());
        EXPECT_EQ(stateAt(*opened.annGame, 4, 1), TileStatePlayer2);
        EXPECT_EQ(stateAt(*opened.annGame, 3, 0), TileStatePlayer2);
        EXPECT_EQ(opened.annGame->match().version, taken + 1) << "one write for the turn";
    }
    bool outboxKept() { return bob.games->outboxFiles().read(opened.matchID).valueOr(std::nullopt).has_value(); }

    OnlineProfile ann, bob;
    OpenedMatch opened;
    std::int64_t taken = 0;
    kit::Data atBobsTurn;
};

TEST_F(OnlineTurnOutbox, ATurnEndedWhileTheServiceIsDownWaitsAndGoesSoonAfterItAnswersAgain) {
    bobHasPlayedOnce();
    ToldMessages told;
    unsteady(bob).down = true;
    play(opened.bobGame, {{3, 0}});
    settle();
    EXPECT_TRUE(opened.bobGame->isWaitingToSend());
    EXPECT_TRUE(outboxKept());
    EXPECT_EQ(told.messages, std::vector<std::string>{text("online_error_not_available")});

    // A long outage: tries back off, never further apart than the cap, and the player is told once.
    const int before = unsteady(bob).turnsTried;
    kit::RunLoop::sharedInstance().advance(60);
    EXPECT_NEAR(unsteady(bob).turnsTried - before, 16, 2);
    EXPECT_EQ(told.messages.size(), 1u);
    EXPECT_TRUE(opened.bobGame->isWaitingToSend());

    unsteady(bob).down = false;
    kit::RunLoop::sharedInstance().advance(kit::RetryBackoff::kLongestDelay + 0.1);
    EXPECT_FALSE(opened.bobGame->isWaitingToSend());
    EXPECT_FALSE(outboxKept());
    annHasBobsTurn();

    // Ann plays on and Bob receives it.
    play(opened.annGame, {{0, 2}, {2, 4}});
    settle();
    opened.bobGame->update();
    settle();
    EXPECT_TRUE(opened.bobGame->isYourTurn());
    EXPECT_EQ(stateAt(*opened.bobGame, 0, 2), TileStatePlayer1);
}

// While the service is out of reach the turn is tried again 1 s after the failed send, then 2 s
// later, then every 4 s.
TEST_F(OnlineTurnOutbox, ATurnOutOfReachIsTriedAgainAfterOneThenTwoThenEveryFourSeconds) {
    bobHasPlayedOnce();
    unsteady(bob).down = true;
    play(opened.bobGame, {{3, 0}});
    settle();
    const int failedAtOnce = unsteady(bob).turnsTried;
    std::vector<int> triedAgainBySecond;
    for (int second = 1; second <= 11; ++second) {
        kit::RunLoop::sharedInstance().advance(1.0);
        triedAgainBySecond.push_back(unsteady(bob).turnsTried - failedAtOnce);
    }
    EXPECT_EQ(triedAgainBySecond, (std::vector<int>{1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4}));
}

// A turn waiting out the back-off goes with the newest state, even while a rampart is being dragged:
// what it sends holds the plays made and not the drag's preview (the server's referee refuses a
// preview as no legal play). The drag then lands or is cancelled, and the turn goes on as played.
TEST_F(OnlineTurnOutbox, ASendDuringARampartDragCarriesOnlyThePlaysMade) {
    const TilePosition dragged = makeTilePosition(4, 1);
    for (const bool lands : {true, false}) {
        SCOPED_TRACE(lands ? "the drag lands" : "the drag is cancelled");
        SetUp();
        ann = signedIn("Ann");
        bob = signedIn<UnsteadyService>("Bob");
        opened = matchAtBobsFirstTurn(ann, bob);
        ASSERT_TRUE(opened.bobGame && opened.bobGame->isYourTurn());
        unsteady(bob).down = true;
        play(opened.bobGame, {dragged});
        settle();
        ASSERT_TRUE(opened.bobGame->isWaitingToSend());

        auto tile = opened.bobGame->gameboard()->tileAtPosition(dragged);
        tile->panToSubState(TileSubStateDragUp);
        ASSERT_EQ(opened.bobGame->gameboard()->tileSubStateAtPosition(dragged), TileSubStateDragUp);
        unsteady(bob).down = false;
        kit::RunLoop::sharedInstance().advance(kit::RetryBackoff::kFirstDelay + 0.1);
        ASSERT_FALSE(opened.bobGame->isWaitingToSend());
        EXPECT_EQ(tile->subState(), TileSubStateDragUp) << "the drag goes on";

        std::optional<kit::TurnBasedMatch> held;
        ann.service->loadMatch(opened.matchID, [&](auto match, auto) { held = match; });
        settle();
        ASSERT_TRUE(held);
        auto sent = OnlineGameExport::readMatchData(*opened.annGame, *held, held->matchData);
        ASSERT_TRUE(sent) << sent.error().message;
        ASSERT_TRUE(sent->board);
        EXPECT_EQ(sent->board->stateAtPosition(dragged), TileStatePlayer2);
        EXPECT_EQ(sent->board->subStateAtPosition(dragged), TileSubStateNone);

        if (lands) {
            tile->panToSubState(TileSubStateRampartUp);
        } else {
            tile->setSubState(tile->lastSolidSubState());
            play(opened.bobGame, {{3, 0}});
        }
        settle();
        opened.annGame->update();
        settle();
        ASSERT_TRUE(opened.annGame->isYourTurn());
        EXPECT_EQ(opened.annGame->gameboard()->tileStateAtPosition(dragged), TileStatePlayer2);
        EXPECT_EQ(isRampart(opened.annGame->gameboard()->tileSubStateAtPosition(dragged)), lands);
        TearDown();
    }
}

// A server that hangs holds the turn's request open: the game says the turn waits within seconds,
// not when the request times out, and stops saying it once the answer comes.
TEST_F(OnlineTurnOutbox, ATurnHeldByAHungServerSaysItWaitsWithinSeconds) {
    bobHasPlayedOnce();
    unsteady(bob).hangs = true;
    play(opened.bobGame, {{3, 0}});
    kit::RunLoop::sharedInstance().advance(1.0);
    ASSERT_EQ(unsteady(bob).held.size(), 1u);
    EXPECT_FALSE(opened.bobGame->isWaitingToSend()) << "an answer in time shows nothing";
    int updates = 0;
    auto observation = kit::NotificationCenter::sharedInstance().addObserver(
        OnlineMatchGame::kDidUpdateNotification, nullptr, [&](const kit::Notification&) { ++updates; });
    kit::RunLoop::sharedInstance().advance(OnlineTurnSender::kSlowSendDelay);
    EXPECT_TRUE(opened.bobGame->isWaitingToSend());
    EXPECT_GE(updates, 1) << "the screens hear of it";

    unsteady(bob).hangs = false;
    unsteady(bob).answerHeld();
    settle();
    EXPECT_FALSE(opened.bobGame->isWaitingToSend());
    EXPECT_FALSE(outboxKept());
    annHasBobsTurn();
}

// The program stops with the turn in its outbox: the service never got it, or took it but the
// answer was lost. Started again, the turn is read back from the game's file and sent, once.
TEST_F(OnlineTurnOutbox, TheKeptTurnIsSentOnceAfterARestart) {
    for (const bool serviceTookIt : {false, true}) {
        SCOPED_TRACE(serviceTookIt ? "the service took it" : "the service never got it");
        SetUp();
        bobHasPlayedOnce();
        unsteady(bob).down = !serviceTookIt;
        unsteady(bob).losesAnswers = serviceTookIt;
        play(opened.bobGame, {{3, 0}});
        settle();
        ASSERT_TRUE(outboxKept());

        bobRestarts();
        auto game = bob.game(opened.matchID);
        ASSERT_TRUE(game);
        EXPECT_FALSE(game->isWaitingToSend());
        EXPECT_FALSE(outboxKept());
        EXPECT_EQ(unsteady(bob).turnsTried, serviceTookIt ? 0 : 1);
        EXPECT_TRUE(game->isOpponentTurn());
        EXPECT_EQ(stateAt(*game, 3, 0), TileStatePlayer2);
        annHasBobsTurn();
        TearDown();
    }
}

// A kept turn whose file cannot be read is set aside and the player told once (not at every start);
// the match shows as the service holds it.
TEST_F(OnlineTurnOutbox, AnUnreadableKeptTurnIsSetAsideAndToldOnce) {
    std::vector<std::string> told;
    kit::Log::setCaptureHook([&](kit::LogLevel, const std::string& line) {
        if (line.rfind("[ErrorAlertView] OnlineOutbox", 0) == 0) told.push_back(line);
    });
    bobHasPlayedOnce();
    unsteady(bob).down = true;
    play(opened.bobGame, {{3, 0}});
    settle();
    ASSERT_TRUE(outboxKept());
    const auto file = *bob.games->outboxFiles().pathForMatch(opened.matchID);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << "not a property list";

    bobRestarts();
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_TRUE(std::filesystem::exists(file.string() + ".unreadable"));
    EXPECT_EQ(told.size(), 1u);
    auto game = bob.game(opened.matchID);
    ASSERT_TRUE(game);
    EXPECT_FALSE(game->isWaitingToSend());
    EXPECT_EQ(stateAt(*game, 4, 1), TileStatePlayer2) << "the play the service took";
    EXPECT_TRUE(game->isYourTurn());
    EXPECT_EQ(Localization::sharedInstance().localizedString(ErrorText::keyForError(kit::Error{"OnlineOutbox", 1, ""})),
              text("online_error_turn_lost"));

    bobRestarts();
    EXPECT_EQ(told.size(), 1u) << "told once";
    kit::Log::setCaptureHook(nullptr);
}

// The service takes Bob's turn but its answer is lost, and the program goes on: the next try is
// refused as stale, and finding the turn already in the match, the game counts it as sent.
TEST_F(OnlineTurnOutbox, ATurnTheServiceTookWhoseAnswerWasLostCountsAsSentWithoutARestart) {
    bobHasPlayedOnce();
    ToldMessages told;
    unsteady(bob).losesAnswers = true;
    play(opened.bobGame, {{3, 0}});
    settle();
    ASSERT_TRUE(opened.bobGame->isWaitingToSend());
    ASSERT_TRUE(outboxKept());

    unsteady(bob).losesAnswers = false;
    kit::RunLoop::sharedInstance().advance(kit::RetryBackoff::kLongestDelay + 0.5);
    EXPECT_FALSE(opened.bobGame->isWaitingToSend());
    EXPECT_FALSE(outboxKept());
    EXPECT_EQ(told.messages, std::vector<std::string>{text("online_error_not_available")}) << "only the outage";
    EXPECT_TRUE(opened.bobGame->isOpponentTurn());
    EXPECT_EQ(stateAt(*opened.bobGame, 3, 0), TileStatePlayer2);
    annHasBobsTurn();
}

// Bob's turn waits while the match changes elsewhere (his account on another computer): the kept
// turn is not sent over it, the match shows as the service holds it, and Bob is told.
TEST_F(OnlineTurnOutbox, AStaleRefusalReloadsTheMatchAndTellsThePlayer) {
    bobHasPlayedOnce();
    ToldMessages told;
    unsteady(bob).down = true;
    play(opened.bobGame, {{3, 0}});
    settle();

    // Bob's profile, on its own: no games of his, so no outbox either.
    auto elsewhere = std::make_shared<EmbeddedMatchService>(options("Bob"));
    elsewhere->authenticate([](auto, auto) {});
    settle();
    std::optional<kit::TurnBasedMatch> match;
    elsewhere->loadMatch(opened.matchID, [&](auto loaded, auto) { match = loaded; });
    settle();
    ASSERT_TRUE(match);
    // Bob's first play taken back there: the match is at a new version with other data.
    elsewhere->saveCurrentTurn(*match, atBobsTurn, [&](auto saved, auto) { match = saved; });
    settle();
    const auto changed = match->version;

    unsteady(bob).down = false;
    kit::RunLoop::sharedInstance().advance(kit::RetryBackoff::kLongestDelay + 0.5);
    EXPECT_FALSE(opened.bobGame->isWaitingToSend());
    EXPECT_FALSE(outboxKept());
    ASSERT_FALSE(told.messages.empty());
    EXPECT_EQ(told.messages.back(), text("online_error_stale"));
    EXPECT_EQ(opened.bobGame->match().version, changed) << "nothing written over the change";
    EXPECT_EQ(stateAt(*opened.bobGame, 3, 0), TileStateEmpty);
    EXPECT_EQ(stateAt(*opened.bobGame, 4, 1), TileStateEmpty);
    EXPECT_TRUE(opened.bobGame->isYourTurn());
}

// A refusal that is no outage is tried a few times, each told; then the turn is given up and the
// game shows the match as the service holds it, though at the version it already showed.
TEST_F(OnlineTurnOutbox, ARefusedTurnIsToldEachTimeThenGivenUpAndTheMatchShownAsTheServiceHoldsIt) {
    bobHasPlayedOnce();
    ToldMessages told;
    unsteady(bob).refusal = kit::MatchServiceErrorCode::Storage;
    std::vector<std::optional<kit::Error>> answers;
    play(opened.bobGame, {{3, 0}});
    kit::RunLoop::sharedInstance().advance(30);
    const std::string refused = text("online_error_server");
    EXPECT_EQ(unsteady(bob).turnsTried, 1 + OnlineTurnSender::kRefusedAttempts);
    EXPECT_EQ(told.messages, (std::vector<std::string>{refused, refused,
                                                       refused + " " + text("online_error_turn_lost")}));
    EXPECT_FALSE(opened.bobGame->isWaitingToSend());
    EXPECT_FALSE(outboxKept());
    EXPECT_EQ(opened.bobGame->match().version, taken);
    EXPECT_EQ(stateAt(*opened.bobGame, 3, 0), TileStateEmpty) << "the play the service did not take";
    EXPECT_EQ(stateAt(*opened.bobGame, 4, 1), TileStatePlayer2);
    EXPECT_TRUE(opened.bobGame->isYourTurn());

    // The turn can be made again.
    unsteady(bob).refusal.reset();
    play(opened.bobGame, {{3, 0}});
    settle();
    annHasBobsTurn();
}

// Bob resigns while his play still waits out its back-off: the end carries the game's newest state,
// so the waiting play reaches Ann with it, is never sent on its own, and no kept turn is left.
TEST_F(OnlineTurnOutbox, APlayStillWaitingWhenTheMatchEndsGoesWithTheEnd) {
    ann = signedIn("Ann");
    bob = signedIn<UnsteadyService>("Bob");
    opened = matchAtBobsFirstTurn(ann, bob);
    ASSERT_TRUE(opened.bobGame && opened.bobGame->isYourTurn());
    unsteady(bob).down = true;
    play(opened.bobGame, {{4, 1}});
    settle();
    ASSERT_TRUE(opened.bobGame->isWaitingToSend());
    ASSERT_TRUE(outboxKept());
    const int tried = unsteady(bob).turnsTried;

    unsteady(bob).down = false;
    std::optional<std::optional<kit::Error>> resigned;
    opened.bobGame->forfeitWithOutcomeRemoveUpdateCompletion(kit::MatchOutcome::Quit, AfterEnd::KeepGame,
                                                             BeforeForfeit::TakeMatchAsHeld,
                                                             [&](auto error) { resigned = error; });
    kit::RunLoop::sharedInstance().advance(kit::RetryBackoff::kLongestDelay * 2);
    ASSERT_TRUE(resigned);
    EXPECT_FALSE(*resigned);
    EXPECT_TRUE(opened.bobGame->isMatchEnded());
    EXPECT_FALSE(opened.bobGame->isWaitingToSend());
    EXPECT_FALSE(outboxKept());
    EXPECT_EQ(unsteady(bob).turnsTried, tried) << "the waiting play went with the end, not after it";

    opened.annGame->update();
    settle();
    EXPECT_TRUE(opened.annGame->isMatchEnded());
    EXPECT_EQ(stateAt(*opened.annGame, 4, 1), TileStatePlayer2);
}

// Files written by earlier runs are read and matched by later ones: the file names and the digests
// stored in them never change, whatever computes them.
TEST(OnlineOutboxFiles, NamesAndDigestsStayWhatEarlierRunsWrote) {
    struct Digest {
        kit::Data data;
        std::uint64_t digest;
    };
    kit::Data everyByte(256);
    for (std::size_t i = 0; i < everyByte.size(); ++i)
        everyByte[i] = static_cast<std::uint8_t>(i);
    const std::string turn = "Velmora turn";
    for (const auto& [data, digest] : {Digest{{}, 14695981039346656037ull},
                                       Digest{kit::Data(turn.begin(), turn.end()), 8571570462371965548ull},
                                       Digest{everyByte, 4774620800949106213ull}})
        EXPECT_EQ(OnlineOutboxEntry::digestOf(data), digest) << data.size() << " bytes";

    const OnlineOutboxFiles files("games");
    const std::string matchID = "match-7/\xc3\xa9";
    EXPECT_EQ(files.pathForMatch(matchID), std::filesystem::path("games/6d617463682d372fc3a9.online_game"));
    EXPECT_EQ(files.pathForMatch(std::string{'\0', '\xff', 'A'}),
              std::filesystem::path("games/00ff41.online_game"));
    EXPECT_EQ(OnlineOutboxFiles::matchIDOfFile("games/6d617463682d372fc3a9.online_game"), matchID);
    for (const char* other : {"games/6d61746.online_game", "games/6D61.online_game", "games/6d61.game"})
        EXPECT_EQ(OnlineOutboxFiles::matchIDOfFile(other), std::nullopt) << other;
}

} // namespace
} // namespace velmora::test
