// The end of a match: ratings, time-outs, forfeit, declined invitations and rematch.
#include "game_screen/gameover/GameOverHelper.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/gamekit/MatchServiceError.h"
#include "online/tests/OnlineGameTestSupport.h"

namespace velmora::test {
namespace {

// Adds a ready match at Bob's first turn and helpers that read answers, outcomes and the
// leaderboard. These are built on OnlineGameTest's profiles and clock.
class OnlineGameEnd : public OnlineGameTest {
protected:
    // Ann invites Bob, plays her first turn, Bob accepts and reads it: Bob's turn.
    void SetUpMatch() {
        ann = signedIn("Ann");
        bob = signedIn("Bob");
        // matchAtBobsFirstTurn leaves both profiles holding a game for the same match. The ASSERTs
        // below stop this helper, though not the calling test body.
        auto opened = matchAtBobsFirstTurn(ann, bob);
        matchID = opened.matchID;
        annGame = opened.annGame;
        bobGame = opened.bobGame;
        ASSERT_TRUE(annGame && bobGame);
        ASSERT_TRUE(bobGame->isYourTurn());
    }
    void bobPlaysHisTurn() {
        // Bob plays two moves. Ann's update reads them and hands her the turn.
        play(bobGame, {{4, 1}, {3, 0}});
        settle();
        annGame->update();
        settle();
        ASSERT_TRUE(annGame->isYourTurn());
    }
    // Starts with a "no answer" error, so a callback that never ran counts as a failure. Two
    // settles let answers that need a second dispatched step arrive.
    std::optional<kit::Error> answerOf(const std::function<void(OnlineGame::ErrorCallback)>& call) {
        std::optional<kit::Error> answer{kit::Error{"test", 0, "no answer"}};
        call([&](std::optional<kit::Error> error) { answer = error; });
        settle();
        settle();
        return answer;
    }
    kit::MatchOutcome outcomeOf(const OnlineGame& game, const OnlineProfile& profile) {
        const auto* participant = game.match().participantForPlayer(profile.playerID());
        // None when the profile is not a participant of the game's match.
        return participant ? participant->matchOutcome : kit::MatchOutcome::None;
    }
    // Reads the global all-time ELO board straight from the profile's service, not through the
    // game.
    std::vector<kit::LeaderboardScore> leaderboard(OnlineProfile& profile) {
        std::vector<kit::LeaderboardScore> scores;
        profile.service->loadScores(
            {"velmora.elo", {}, kit::LeaderboardPlayerScope::Global, kit::LeaderboardTimeScope::AllTime},
            [&](auto loaded, auto) { scores = loaded; });
        settle();
        return scores;
    }

    OnlineProfile ann, bob;
    std::string matchID;
    std::shared_ptr<OnlineGame> annGame, bobGame;
};

TEST_F(OnlineGameEnd, TheEndRatesBothPlayersAndBothSeeIt) {
    SetUpMatch();
    bobPlaysHisTurn();
    EXPECT_FALSE(answerOf([&](auto cb) { annGame->endWithCompletion(cb); }));
    EXPECT_TRUE(annGame->isMatchEnded());
    EXPECT_TRUE(annGame->hasLocalPlayerWon());
    // Both players start at 1000, so the expected ratings come from the same ELO function the
    // service checks with, for a win and a loss.
    const std::int64_t won = ELOEngine::ratingFromCurrentRatingOpponentCurrentRatingWon(1000, 1000, true);
    const std::int64_t lost = ELOEngine::ratingFromCurrentRatingOpponentCurrentRatingWon(1000, 1000, false);
    ASSERT_TRUE(annGame->localPlayer()->eloScore());
    EXPECT_EQ(annGame->localPlayer()->eloScore()->oldValue(), 1000);
    EXPECT_EQ(annGame->localPlayer()->eloScore()->currentValue(), won);
    EXPECT_EQ(annGame->opponent()->eloScore()->currentValue(), lost);

    // Bob learns the end only by updating. He must see the same ratings from his side and the same
    // exported outcome.
    bobGame->update();
    settle();
    EXPECT_TRUE(bobGame->isMatchEnded());
    EXPECT_FALSE(bobGame->hasLocalPlayerWon());
    EXPECT_TRUE(std::static_pointer_cast<GameRuler>(bobGame->ruler())->isGameFinished());
    ASSERT_TRUE(bobGame->localPlayer()->eloScore());
    EXPECT_EQ(bobGame->localPlayer()->eloScore()->currentValue(), lost);
    EXPECT_EQ(bobGame->opponent()->eloScore()->currentValue(), won);
    EXPECT_EQ(bobGame->exportDictionary().at("game_outcome"), annGame->exportDictionary().at("game_outcome"));

    std::map<std::string, std::int64_t> board;
    for (const auto& score : leaderboard(bob))
        board[score.playerID] = score.value;
    EXPECT_EQ(board[ann.playerID()], won);
    EXPECT_EQ(board[bob.playerID()], lost);
}

// Answers every score load with an error, as a lost connection would.
class NoScoresAtEndService : public EmbeddedMatchService {
public:
    using EmbeddedMatchService::EmbeddedMatchService;
    // The completion is posted through dispatchMain, so the error arrives asynchronously, as a
    // real network answer would.
    void loadScores(const kit::LeaderboardQuery&, ScoresCompletion completion) override {
        kit::dispatchMain([completion] { completion({}, kit::Error{"test", 1, "scores unreachable"}); });
    }
};

// Ending a match needs the scores first. When reading them fails, the error is passed to the
// caller, the match stays open and no score is written.
TEST_F(OnlineGameEnd, AFailedScoreReadEndsNothing) {
    auto carol = signedIn<NoScoresAtEndService>("Carol");
    bob = signedIn("Bob");
    const auto id = invitation(carol, bob);
    auto game = carol.game(id);
    ASSERT_TRUE(game);
    auto answer = answerOf([&](auto cb) { game->endWithCompletion(cb); });
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->message, "scores unreachable");
    EXPECT_FALSE(game->isMatchEnded());
    EXPECT_TRUE(leaderboard(bob).empty());
}

TEST_F(OnlineGameEnd, AnOpponentWhoLetsTheTurnRunOutLoses) {
    SetUpMatch();
    // The clock jumps 60 seconds past the default turn time-out. Twice that time-out has still not
    // passed, so isTimeoutPassed depends on the span it is given.
    skipped += OnlineCenter::defaultTurnTimeout() + 60;
    EXPECT_FALSE(annGame->isTimeoutPassed(OnlineCenter::defaultTurnTimeout() * 2));
    // Ann's update finds Bob's turn expired and ends the match with Ann as winner and Bob as
    // TimeExpired.
    annGame->update();
    settle();
    settle();
    EXPECT_TRUE(annGame->isMatchEnded());
    EXPECT_EQ(outcomeOf(*annGame, ann), kit::MatchOutcome::Won);
    EXPECT_EQ(outcomeOf(*annGame, bob), kit::MatchOutcome::TimeExpired);
    // Each side's end says how it came: Bob's that his time ran out.
    bobGame->update();
    settle();
    settle();
    EXPECT_EQ(GameEndTitle::endTitleKey(*annGame), "you_won");
    EXPECT_EQ(GameEndTitle::endTitleKey(*bobGame), "you_lost_on_time");
}

TEST_F(OnlineGameEnd, ForfeitOutOfTurnQuitsAndRemovesThenTheOpponentWins) {
    SetUpMatch();
    bobPlaysHisTurn();
    // Bob forfeits on Ann's turn. His answer carries no error, and his game is gone from his own
    // list at once.
    EXPECT_FALSE(answerOf([&](auto cb) { bobGame->forfeit(cb); }));
    EXPECT_FALSE(bob.game(matchID));

    // Ann's update sees Bob quit and ends the match with her as winner.
    annGame->update();
    settle();
    settle();
    EXPECT_TRUE(annGame->isMatchEnded());
    EXPECT_EQ(outcomeOf(*annGame, ann), kit::MatchOutcome::Won);
    EXPECT_EQ(outcomeOf(*annGame, bob), kit::MatchOutcome::Quit);
}

TEST_F(OnlineGameEnd, ForfeitInTurnEndsTheMatchWithTheOpponentAsWinner) {
    SetUpMatch();
    // Here the forfeit comes while it is Bob's turn, and again Ann wins and Bob's outcome is Quit.
    EXPECT_FALSE(answerOf([&](auto cb) { bobGame->forfeit(cb); }));
    EXPECT_FALSE(bob.game(matchID));
    annGame->update();
    settle();
    EXPECT_TRUE(annGame->isMatchEnded());
    EXPECT_TRUE(annGame->hasLocalPlayerWon());
    EXPECT_EQ(outcomeOf(*annGame, bob), kit::MatchOutcome::Quit);
}

// Counts removals, to show a declined match is removed once.
class CountingService : public EmbeddedMatchService {
public:
    using EmbeddedMatchService::EmbeddedMatchService;
    // Counts every remove request before passing it to the real service.
    void remove(const kit::TurnBasedMatch& match, ErrorCompletion completion) override {
        ++removals;
        EmbeddedMatchService::remove(match, std::move(completion));
    }
    int removals = 0;
};

TEST_F(OnlineGameEnd, ADeclinedInvitationIsRemovedOnce) {
    ann = signedIn("Ann");
    auto dan = signedIn<CountingService>("Dan");
    const auto id = invitation(ann, dan);
    // Ann plays her first move so the invitation reaches Dan.
    play(ann.game(id), {{0, 3}, {1, 4}});
    settle();
    dan.center->loadExistingGames(nullptr);
    settle();
    auto game = dan.game(id);
    ASSERT_TRUE(game);
    EXPECT_TRUE(game->isPendingInvite());
    // Decline and remove are both asked for before the loop runs. A third remove afterwards still
    // answers without error, yet the service sees only one removal.
    game->declineInvite(nullptr);
    game->remove(nullptr);
    settle();
    settle();
    EXPECT_FALSE(answerOf([&](auto cb) { game->remove(cb); }));
    EXPECT_EQ(std::static_pointer_cast<CountingService>(dan.service)->removals, 1);
    EXPECT_FALSE(dan.game(id));

    // Ann's side learns through an update that Dan declined.
    ann.game(id)->update();
    settle();
    EXPECT_TRUE(ann.game(id)->opponentDeclinedInvite());
}

TEST_F(OnlineGameEnd, ARematchInvitesTheSameOpponent) {
    SetUpMatch();
    std::shared_ptr<Game> rematch;
    // The rematch is a new match against Bob. Ann starts it, so she has the turn while Bob's
    // answer to the invitation is pending.
    annGame->restartGame([&](std::shared_ptr<Game> game, std::optional<kit::Error> error) {
        EXPECT_FALSE(error);
        rematch = game;
    });
    settle();
    auto online = std::dynamic_pointer_cast<OnlineGame>(rematch);
    ASSERT_TRUE(online);
    EXPECT_NE(online->matchID(), matchID);
    EXPECT_EQ(ann.game(online->matchID()), online);
    EXPECT_TRUE(online->isYourTurn());
    EXPECT_TRUE(online->isPendingOpponentInviteAnswer());
    EXPECT_EQ(online->opponent()->playerID(), bob.playerID());
}

// Fails every match load, as a lost connection would.
class NoLoadService : public EmbeddedMatchService {
public:
    using EmbeddedMatchService::EmbeddedMatchService;
    // Loads pass through to the real service until failLoads is set. The failure is posted through
    // dispatchMain, so it arrives asynchronously.
    void loadMatch(const std::string& matchID, MatchCompletion completion) override {
        if (!failLoads) return EmbeddedMatchService::loadMatch(matchID, std::move(completion));
        kit::dispatchMain([completion] { completion(std::nullopt, kit::Error{"test", 2, "offline"}); });
    }
    bool failLoads = false;
};

TEST_F(OnlineGameEnd, AFailedReadIsReportedAndNotAnnouncedAsAnUpdate) {
    auto eve = signedIn<NoLoadService>("Eve");
    bob = signedIn("Bob");
    const auto id = invitation(eve, bob);
    auto game = eve.game(id);
    ASSERT_TRUE(game);
    // Failing starts only now, after the invitation and game were made with working loads.
    std::static_pointer_cast<NoLoadService>(eve.service)->failLoads = true;
    int updates = 0;
    auto observation = kit::NotificationCenter::sharedInstance().addObserver(
        OnlineGame::kDidUpdateNotification, nullptr, [&](const kit::Notification&) { ++updates; });
    std::optional<kit::Error> answer;
    // The read error reaches the completion, and no did-update notification is posted.
    game->updateWithCompletion([&](auto, std::optional<kit::Error> error) { answer = error; });
    settle();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->message, "offline");
    EXPECT_EQ(updates, 0);
}

} // namespace
} // namespace velmora::test
