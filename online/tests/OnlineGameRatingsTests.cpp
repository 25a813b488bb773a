// Each player of a finished match is rated from its own rating against its opponent's, on both
// sides of the match, with ratings far enough apart that mixing the two up shows.
#include "matchservice/SqliteMatchStore.h"
#include "online/tests/OnlineGameTestSupport.h"

namespace velmora::test {
namespace {

class OnlineGameRatings : public OnlineGameTest {
protected:
    void setRating(const OnlineProfile& profile, std::int64_t rating) {
        auto store = matchservice::SqliteMatchStore::open(folder / "shared.sqlite");
        ASSERT_TRUE(store) << store.error().message;
        ASSERT_TRUE((*store)->setScore("velmora.elo", profile.playerID(), rating));
    }
    std::map<std::string, std::int64_t> leaderboard(OnlineProfile& profile) {
        std::map<std::string, std::int64_t> board;
        profile.service->loadScores(
            {"velmora.elo", {}, kit::LeaderboardPlayerScope::Global, kit::LeaderboardTimeScope::AllTime},
            [&](auto loaded, auto) {
                for (const auto& score : loaded)
                    board[score.playerID] = score.value;
            });
        settle();
        return board;
    }
    // The current player of `game` ends the match and wins it; the loser's side reads it back.
    void endAndRead(const std::shared_ptr<OnlineGame>& winner, const std::shared_ptr<OnlineGame>& loser) {
        std::optional<kit::Error> answer{kit::Error{"test", 0, "no answer"}};
        winner->endWithCompletion([&](std::optional<kit::Error> error) { answer = error; });
        settle();
        settle();
        ASSERT_FALSE(answer) << answer->message;
        loser->update();
        settle();
        settle();
        ASSERT_TRUE(loser->isMatchEnded());
    }
    static ELOScore rated(const OnlineProfile& profile, std::int64_t own, std::int64_t opponent, bool won) {
        return ELOScore(profile.playerID(), own,
                        ELOEngine::ratingFromCurrentRatingOpponentCurrentRatingWon(own, opponent, won));
    }
    // What one side shows of its own and its opponent's rating change.
    static void expectSeen(const OnlineGame& game, const ELOScore& own, const ELOScore& opponent) {
        for (const auto& [player, expected] :
             {std::pair{game.localPlayer(), own}, std::pair{game.opponent(), opponent}}) {
            SCOPED_TRACE(expected.playerID());
            ASSERT_TRUE(player->eloScore());
            EXPECT_EQ(player->eloScore()->playerID(), expected.playerID());
            EXPECT_EQ(player->eloScore()->oldValue(), expected.oldValue());
            EXPECT_EQ(player->eloScore()->currentValue(), expected.currentValue());
        }
    }
};

TEST_F(OnlineGameRatings, EachSideGetsItsOwnNewRating) {
    auto ann = signedIn("Ann");
    auto bob = signedIn("Bob");
    setRating(ann, 1400);
    setRating(bob, 1100);

    // The higher rated player wins: she gains little, he loses little.
    auto first = matchAtBobsFirstTurn(ann, bob);
    ASSERT_TRUE(first.annGame && first.bobGame);
    play(first.bobGame, {{4, 1}, {3, 0}});
    settle();
    first.annGame->update();
    settle();
    ASSERT_TRUE(first.annGame->isYourTurn());
    endAndRead(first.annGame, first.bobGame);
    const auto annWins = rated(ann, 1400, 1100, true);
    const auto bobLoses = rated(bob, 1100, 1400, false);
    expectSeen(*first.annGame, annWins, bobLoses);
    expectSeen(*first.bobGame, bobLoses, annWins);
    const std::map<std::string, std::int64_t> afterFirst{{ann.playerID(), annWins.currentValue()},
                                                         {bob.playerID(), bobLoses.currentValue()}};
    EXPECT_EQ(leaderboard(ann), afterFirst);

    // Then the lower rated player wins, from the ratings the first match left: a large swing.
    auto second = matchAtBobsFirstTurn(ann, bob);
    ASSERT_TRUE(second.bobGame && second.bobGame->isYourTurn());
    endAndRead(second.bobGame, second.annGame);
    const auto bobWins = rated(bob, bobLoses.currentValue(), annWins.currentValue(), true);
    const auto annLoses = rated(ann, annWins.currentValue(), bobLoses.currentValue(), false);
    expectSeen(*second.bobGame, bobWins, annLoses);
    expectSeen(*second.annGame, annLoses, bobWins);
    const std::map<std::string, std::int64_t> afterSecond{{ann.playerID(), annLoses.currentValue()},
                                                          {bob.playerID(), bobWins.currentValue()}};
    EXPECT_EQ(leaderboard(bob), afterSecond);
}

// Giving up an automatic match before anyone joined it: there is no winner, so the match is removed
// and nobody is rated.
TEST_F(OnlineGameRatings, AnEndWithNoWinnerRemovesTheMatchAndRatesNobody) {
    auto ann = signedIn("Ann");
    std::optional<kit::TurnBasedMatch> waiting;
    ann.service->findMatch(VLMatchRequest::forRating(std::nullopt), [&](auto match, auto) { waiting = match; });
    settle();
    ASSERT_TRUE(waiting);
    ann.games->addGame(*waiting, nullptr);
    settle();
    auto game = ann.game(waiting->matchID);
    ASSERT_TRUE(game && game->isYourTurn());
    ASSERT_FALSE(game->opponent()->playerID());

    std::optional<kit::Error> answer{kit::Error{"test", 0, "no answer"}};
    game->forfeit([&](std::optional<kit::Error> error) { answer = error; });
    settle();
    settle();
    EXPECT_FALSE(answer) << answer->message;
    EXPECT_FALSE(ann.game(waiting->matchID)) << "gone from Ann's games";
    std::optional<kit::TurnBasedMatch> stored;
    ann.service->loadMatch(waiting->matchID, [&](auto match, auto) { stored = match; });
    settle();
    EXPECT_FALSE(stored) << "gone from the service";
    EXPECT_TRUE(leaderboard(ann).empty());
}

} // namespace
} // namespace velmora::test
