// Leaving a match on both stores: a quit is a loss whatever loss it names, so the winner can always
// end the match and post the ratings, however long he takes; and a match whose stored data no longer decodes can still be
// quit, conceded, ended and removed.
#include "core/rating/ELOEngine.h"
#include "kit/gamekit/MatchServiceError.h"
#include "server/tests/MatchServerTestSupport.h"

namespace velmora::matchd {
namespace {

using kit::MatchJson;
using kit::MatchOutcome;

class MatchServerQuitTest : public MatchServerTest {
protected:
    static constexpr double kLongAfterAnyTimeout = 60 * 86400.0;

    // `loser` opens a match with `winner` and ends the first turn; with `loserInTurn`, the winner
    // plays a turn too, so the turn is the loser's again. Answers the match as the loser reads it.
    kit::TurnBasedMatch matchToLeave(const Player& loser, const Player& winner, bool loserInTurn) {
        const auto started = startedMatch(loser, winner);
        const auto path = "/v1/matches/" + started.matchID;
        auto turned = matchOf(
            post(path + "/end-turn", loser.token, endTurnBody(started, winner.id, quietTurns(loser.id, 1))));
        if (loserInTurn)
            matchOf(post(path + "/end-turn", winner.token, endTurnBody(turned, loser.id, quietTurns(loser.id, 2))));
        return loadMatch(loser, started.matchID);
    }

    // Leaves with the data as read: what the game sends with a quit.
    HttpResult quit(const Player& player, const kit::TurnBasedMatch& match, MatchOutcome outcome, bool inTurn,
                    const Player& next) {
        const auto path = "/v1/matches/" + match.matchID;
        if (!inTurn)
            return post(path + "/quit-out-of-turn", player.token,
                        kit::Dictionary{{"match", MatchJson::toJson(match)}, {"outcome", static_cast<int>(outcome)}});
        auto body = endTurnBody(match, next.id, match.matchData);
        (*body.mutableDictionary())["outcome"] = static_cast<int>(outcome);
        return post(path + "/quit-in-turn", player.token, body);
    }

    std::map<std::string, std::int64_t> ratings(const Player& asker) {
        kit::LeaderboardQuery query;
        query.leaderboardID = "velmora.elo";
        auto board = post("/v1/scores/query", asker.token, kit::Dictionary{{"query", MatchJson::toJson(query)}});
        std::map<std::string, std::int64_t> values;
        for (const auto& score : MatchJson::listFromJson<kit::LeaderboardScore>(board.body["scores"]).valueOr({}))
            values[score.playerID] = score.value;
        return values;
    }

    // `ender` ends the match as read, with the data as read, `winner` winning and the other outcome
    // as stored (or `loserOutcome` when none is), and the ratings that follow. Answers the ratings
    // expected after it.
    std::pair<HttpResult, std::map<std::string, std::int64_t>>
    end(const Player& ender, const Player& winner, const Player& loser, const std::string& matchID,
        MatchOutcome loserOutcome) {
        auto match = loadMatch(ender, matchID);
        for (auto& participant : match.participants) {
            if (participant.playerID == winner.id) participant.matchOutcome = MatchOutcome::Won;
            else if (participant.matchOutcome == MatchOutcome::None) participant.matchOutcome = loserOutcome;
        }
        auto before = ratings(ender);
        const std::int64_t start = ELOEngine::defaultRating();
        const auto winnerBefore = before.contains(winner.id) ? before[winner.id] : start;
        const auto loserBefore = before.contains(loser.id) ? before[loser.id] : start;
        const auto rating = ELOEngine::ratingFromCurrentRatingOpponentCurrentRatingWon;
        const std::map<std::string, std::int64_t> after{{winner.id, rating(winnerBefore, loserBefore, true)},
                                                         {loser.id, rating(loserBefore, winnerBefore, false)}};
        std::vector<kit::LeaderboardScore> scores;
        for (const auto& [id, value] : after)
            scores.push_back({"velmora.elo", id, value, 0});
        auto answer = post("/v1/matches/" + matchID + "/end", ender.token,
                           kit::Dictionary{{"match", MatchJson::toJson(match)},
                                           {"data", MatchJson::dataToJson(match.matchData)},
                                           {"scores", MatchJson::listToJson(scores)}});
        return {answer, after};
    }

    // A new sign-in, for a player whose token ran out while the clock moved on.
    Player signIn(const std::string& name) {
        auto session = MatchJson::fromJson<kit::AccountSession>(
            post("/v1/sessions", {}, kit::Dictionary{{"name", name}, {"password", "password1"}}).body);
        EXPECT_TRUE(session);
        return session ? Player{session->player.playerID, session->token} : Player{};
    }

    static const kit::Participant& seatOf(const kit::TurnBasedMatch& match, const Player& player) {
        return match.participants[*match.indexOfPlayer(player.id)];
    }
};

// A player about to lose cannot leave with a draw or anything but a loss: the winner could then never
// end the match nor be rated. Every loss is kept as a quit, which the winner's game ends on, and no
// time-out falls on the winner's turn after it.
TEST_P(MatchServerQuitTest, AQuitIsALossTheWinnerEndsTheMatchOnWhateverOutcomeItNames) {
    auto alice = createAccount("alice"), bob = createAccount("bob");
    const struct {
        MatchOutcome named;
        bool taken;
    } outcomes[] = {{MatchOutcome::None, false}, {MatchOutcome::Quit, true},  {MatchOutcome::Won, false},
                    {MatchOutcome::Lost, true},  {MatchOutcome::Tied, false}, {MatchOutcome::TimeExpired, true}};
    for (const bool inTurn : {false, true}) {
        for (const auto& c : outcomes) {
            SCOPED_TRACE(std::string(inTurn ? "in turn, " : "out of turn, ") + "outcome " +
                         std::to_string(static_cast<int>(c.named)));
            const auto match = matchToLeave(alice, bob, inTurn);
            auto quitting = quit(alice, match, c.named, inTurn, bob);
            const auto stored = loadMatch(bob, match.matchID);
            if (!c.taken) {
                EXPECT_EQ(quitting.status, 403);
                EXPECT_EQ(quitting.body["error"]["code"].asInt(),
                          static_cast<int>(kit::MatchServiceErrorCode::InvalidState));
                EXPECT_EQ(stored.version, match.version) << "nothing changed";
                EXPECT_EQ(seatOf(stored, alice).matchOutcome, MatchOutcome::None) << "alice still plays";
                continue;
            }
            ASSERT_EQ(quitting.status, 200) << quitting.body.debugDescription();
            EXPECT_EQ(seatOf(stored, alice).matchOutcome, MatchOutcome::Quit);
            ASSERT_EQ(stored.currentParticipant()->playerID, bob.id) << "the winner's turn";
            // However long the winner takes, the turn is his to end the match in.
            advanceClock(kLongAfterAnyTimeout);
            alice = signIn("alice");
            bob = signIn("bob");
            EXPECT_EQ(seatOf(loadMatch(bob, match.matchID), bob).matchOutcome, MatchOutcome::None);
            auto [ended, expected] = end(bob, bob, alice, match.matchID, MatchOutcome::Quit);
            ASSERT_EQ(ended.status, 200) << ended.body.debugDescription();
            EXPECT_EQ(loadMatch(alice, match.matchID).status, kit::MatchStatus::Ended);
            EXPECT_EQ(ratings(alice), expected);
        }
    }
}

// A match whose stored data was cut short: leaving it needs no board, so its players can quit in and
// out of turn, concede, end it once the other left, and remove it. A new record over it still needs a
// board to follow from.
TEST_P(MatchServerQuitTest, AMatchWhoseDataNoLongerDecodesCanBeLeftEndedAndRemoved) {
    const auto alice = createAccount("alice"), bob = createAccount("bob");
    enum class Leave { QuitInTurn, Concede, OtherQuitsOutOfTurn };
    for (const auto leave : {Leave::QuitInTurn, Leave::Concede, Leave::OtherQuitsOutOfTurn}) {
        SCOPED_TRACE(static_cast<int>(leave));
        // Alice's first turn, then her data is damaged on bob's turn.
        const auto started = matchToLeave(alice, bob, false);
        const auto damaged = cutStoredDataShort(started.matchID);
        auto read = loadMatch(bob, started.matchID);
        ASSERT_EQ(read.matchData, damaged);
        ASSERT_EQ(read.currentParticipant()->playerID, bob.id);

        auto played = post("/v1/matches/" + read.matchID + "/end-turn", bob.token,
                           endTurnBody(read, alice.id, quietTurns(alice.id, 2)));
        EXPECT_EQ(played.status, 403) << "a turn's record has nothing to follow from";

        std::pair<HttpResult, std::map<std::string, std::int64_t>> ended;
        if (leave == Leave::QuitInTurn) {
            auto quitting = quit(bob, read, MatchOutcome::Quit, true, alice);
            ASSERT_EQ(quitting.status, 200) << quitting.body.debugDescription();
            ended = end(alice, alice, bob, read.matchID, MatchOutcome::Quit);
        } else if (leave == Leave::Concede) {
            ended = end(bob, alice, bob, read.matchID, MatchOutcome::Lost);
        } else {
            auto quitting = quit(alice, loadMatch(alice, read.matchID), MatchOutcome::Quit, false, bob);
            ASSERT_EQ(quitting.status, 200) << quitting.body.debugDescription();
            ended = end(bob, bob, alice, read.matchID, MatchOutcome::Quit);
        }
        ASSERT_EQ(ended.first.status, 200) << ended.first.body.debugDescription();
        EXPECT_EQ(ratings(alice), ended.second);
        EXPECT_EQ(loadMatch(bob, read.matchID).matchData, damaged) << "the record stays as it was";
        for (const auto& player : {alice, bob})
            EXPECT_EQ(request("DELETE", "/v1/matches/" + read.matchID, player.token).status, 204);
        EXPECT_EQ(request("GET", "/v1/matches/" + read.matchID, alice.token).status, 404);
    }
}

INSTANTIATE_TEST_SUITE_P(Stores, MatchServerQuitTest, ::testing::Values(StoreKind::Sqlite, StoreKind::Postgres),
                         storeKindName);

} // namespace
} // namespace velmora::matchd
