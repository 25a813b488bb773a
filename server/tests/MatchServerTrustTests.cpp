// What the server must not take on a client's word, on both stores: ratings that do not follow from
// the match's outcome, and a sign-in token past its lifetime.
#include "core/rating/ELOEngine.h"
#include "kit/gamekit/MatchServiceError.h"
#include "server/tests/MatchServerTestSupport.h"

namespace velmora::matchd {
namespace {

using kit::MatchJson;

// Each helper posts as a named player and answers parsed results; failures are reported through
// EXPECT and the tests go on with empty values.
class MatchServerTrustTest : public MatchServerTest {
protected:
    // `loser` invites `winner`, ends one turn of legal plays, and quits on the winner's turn: the
    // winner's to end. Answers the match as the winner reads it, outcomes set.
    kit::TurnBasedMatch matchTheLoserQuit(const Player& loser, const Player& winner) {
        const auto started = startedMatch(loser, winner);
        const auto path = "/v1/matches/" + started.matchID;
        // The quit must carry the match as end-turn left it, with its version, so the turned match
        // is sent, not the started one.
        auto turned = matchOf(post(path + "/end-turn", loser.token, endTurnBody(started, winner.id, data(loser))));
        auto quit = post(path + "/quit-out-of-turn", loser.token,
                         kit::Dictionary{{"match", MatchJson::toJson(turned)},
                                         {"outcome", static_cast<int>(kit::MatchOutcome::Quit)}});
        EXPECT_EQ(quit.status, 200) << quit.body.debugDescription();
        auto ending = loadMatch(winner, started.matchID);
        // Only the copy answered here marks the winner as Won; the server learns of it through the
        // match end posts.
        for (auto& participant : ending.participants)
            if (participant.playerID == winner.id) participant.matchOutcome = kit::MatchOutcome::Won;
        return ending;
    }
    // One turn of legal plays by the match's creator, posted both as the first turn and as the
    // final data at the end.
    static std::vector<std::uint8_t> data(const Player& creator) { return quietTurns(creator.id, 1); }

    HttpResult end(const Player& winner, const kit::TurnBasedMatch& match, const Player& creator,
                   const std::vector<kit::LeaderboardScore>& scores) {
        return post("/v1/matches/" + match.matchID + "/end", winner.token,
                    kit::Dictionary{{"match", MatchJson::toJson(match)},
                                    {"data", MatchJson::dataToJson(data(creator))},
                                    {"scores", MatchJson::listToJson(scores)}});
    }

    // Maps each ranked player ID to its value; if the board cannot be read, the failure is
    // reported and the map comes back empty.
    std::map<std::string, std::int64_t> leaderboard(const Player& asker) {
        kit::LeaderboardQuery query;
        query.leaderboardID = "velmora.elo";
        auto board = post("/v1/scores/query", asker.token, kit::Dictionary{{"query", MatchJson::toJson(query)}});
        auto ranked = MatchJson::listFromJson<kit::LeaderboardScore>(board.body["scores"]);
        EXPECT_TRUE(ranked) << board.body.debugDescription();
        std::map<std::string, std::int64_t> values;
        for (const auto& score : ranked.valueOr({}))
            values[score.playerID] = score.value;
        return values;
    }

    static kit::LeaderboardScore score(const Player& player, std::int64_t value) {
        return {"velmora.elo", player.id, value, 0};
    }
};

TEST_P(MatchServerTrustTest, PostedRatingsMustFollowFromTheOutcomeAndBothRatingsBefore) {
    const auto alice = createAccount("alice"), bob = createAccount("bob"), carol = createAccount("carol");
    // Called as rating(own, opponent, won), giving a player's new rating from both ratings before
    // the match.
    const auto rating = ELOEngine::ratingFromCurrentRatingOpponentCurrentRatingWon;
    // A first match from the default ratings leaves them apart: bob above alice.
    const auto first = matchTheLoserQuit(alice, bob);
    const std::int64_t start = ELOEngine::defaultRating();
    const std::int64_t bobBefore = rating(start, start, true), aliceBefore = rating(start, start, false);
    ASSERT_EQ(end(bob, first, alice, {score(alice, aliceBefore), score(bob, bobBefore)}).status, 200);
    const std::map<std::string, std::int64_t> before{{alice.id, aliceBefore}, {bob.id, bobBefore}};
    ASSERT_EQ(leaderboard(alice), before);

    // Bob wins again: anything but his and alice's own new ratings is refused.
    const auto second = matchTheLoserQuit(alice, bob);
    const std::int64_t bobAfter = rating(bobBefore, aliceBefore, true);
    const std::int64_t aliceAfter = rating(aliceBefore, bobBefore, false);
    // If both ratings were still equal, swapping own and opponent would give the right answer, and
    // the first wrong case would be accepted.
    ASSERT_NE(bobAfter, rating(aliceBefore, bobBefore, true)) << "the ratings are far enough apart";
    const struct {
        const char* what;
        std::vector<kit::LeaderboardScore> scores;
    } wrong[] = {
        {"own and opponent rating swapped in the rule",
         {score(alice, rating(bobBefore, aliceBefore, false)), score(bob, rating(aliceBefore, bobBefore, true))}},
        {"the two new ratings exchanged", {score(alice, bobAfter), score(bob, aliceAfter)}},
        {"rated as if alice had won", {score(alice, rating(aliceBefore, bobBefore, true)),
                                       score(bob, rating(bobBefore, aliceBefore, false))}},
        {"one point more for the winner", {score(alice, aliceAfter), score(bob, bobAfter + 1)}},
        {"a stranger rated in the loser's place", {score(carol, aliceAfter), score(bob, bobAfter)}},
        {"only the winner", {score(bob, bobAfter)}},
    };
    // Each refused attempt must leave the board and the match as they were, so the same second
    // match is posted again in the next case.
    for (const auto& c : wrong) {
        SCOPED_TRACE(c.what);
        auto answer = end(bob, second, alice, c.scores);
        EXPECT_EQ(answer.status, 403);
        EXPECT_EQ(answer.body["error"]["code"].asInt(), static_cast<int>(kit::MatchServiceErrorCode::InvalidScores))
            << answer.body.debugDescription();
        EXPECT_EQ(leaderboard(bob), before);
        EXPECT_NE(loadMatch(bob, second.matchID).status, kit::MatchStatus::Ended);
    }
    // The only scores accepted are the ones computed from both pre-match ratings and bob's win,
    // after all six wrong cases were refused.
    ASSERT_EQ(end(bob, second, alice, {score(alice, aliceAfter), score(bob, bobAfter)}).status, 200);
    const std::map<std::string, std::int64_t> after{{alice.id, aliceAfter}, {bob.id, bobAfter}};
    // Read as carol, who played no match, so the board is visible to any signed-in account.
    EXPECT_EQ(leaderboard(carol), after);
}

TEST_P(MatchServerTrustTest, ATokenLastsItsLifetimeAndNotASecondMore) {
    const auto alice = createAccount("alice");
    // The clock now stands one second before the token's age reaches its full lifetime.
    advanceClock(kTokenLifetime - 1);
    EXPECT_EQ(request("GET", "/v1/matches", alice.token).status, 200) << "one second left";
    advanceClock(0.5);
    EXPECT_EQ(request("GET", "/v1/matches", alice.token).status, 200) << "half a second left";
    advanceClock(0.5);
    auto expired = request("GET", "/v1/matches", alice.token);
    // At an age of exactly the lifetime the token is refused, so it is valid only while its age is
    // below the lifetime.
    EXPECT_EQ(expired.status, 401) << "at its end";
    EXPECT_EQ(expired.body["error"]["code"].asInt(),
              static_cast<int>(kit::MatchServiceErrorCode::NotAuthenticated));
    // A new sign-in starts a new lifetime.
    auto session = MatchJson::fromJson<kit::AccountSession>(
        post("/v1/sessions", {}, kit::Dictionary{{"name", "alice"}, {"password", "password1"}}).body);
    ASSERT_TRUE(session);
    EXPECT_EQ(request("GET", "/v1/matches", session->token).status, 200);
}

INSTANTIATE_TEST_SUITE_P(Stores, MatchServerTrustTest, ::testing::Values(StoreKind::Sqlite, StoreKind::Postgres),
                         storeKindName);

} // namespace
} // namespace velmora::matchd
