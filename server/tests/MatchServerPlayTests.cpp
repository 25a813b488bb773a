/*
 * Runs two player stories against the match server on each store. In the first, two accounts find
 * each other and play a match through HTTP: automatic matching, a turn that is saved and then
 * ended, Bob reading the turn's data, Alice quitting out of turn, Bob ending the match with scores
 * computed by ELOEngine, a leaderboard query, and deleting the match. In the second, a friend
 * request is sent, listed and accepted. Each step reuses the match as the previous answer returned
 * it, so the calls must run in this order.
 */
#include "core/rating/ELOEngine.h"
#include "server/testing/ScriptedGame.h"
#include "server/tests/MatchServerTestSupport.h"

namespace velmora::matchd {
namespace {

using kit::MatchJson;

// Adds nothing: accounts, requests and match helpers all come from MatchServerTest, and the test
// parameter picks the store.
class MatchServerPlayTest : public MatchServerTest {};

TEST_P(MatchServerPlayTest, TwoPlayersFindEachOtherPlayAMatchThroughAndPostTheirRatings) {
    const auto alice = createAccount("alice"), bob = createAccount("bob");
    // The search asks for "BOB" and expects bob's account, so the alias lookup must ignore case.
    auto found = request("GET", "/v1/players?alias=BOB", alice.token);
    ASSERT_EQ(found.status, 200);
    EXPECT_EQ(found.body["players"].at(0)["playerID"].asString(), bob.id);
    // The unknown id "nobody" is dropped from the answer, so only two of the three ids come back.
    auto byIDs = request("GET", "/v1/players?ids=" + alice.id + "," + bob.id + ",nobody", alice.token);
    EXPECT_EQ(byIDs.body["players"].size(), 2u);

    // Automatic matching: alice opens, bob joins.
    kit::MatchRequest anyone;
    // Both searches send the same empty request: Alice's opens a match that is still Matching, and
    // Bob's must join that match rather than open a second.
    auto opened = matchOf(
        post("/v1/matches/find", alice.token, kit::Dictionary{{"request", MatchJson::toJson(anyone)}}));
    EXPECT_EQ(opened.status, kit::MatchStatus::Matching);
    auto joined =
        matchOf(post("/v1/matches/find", bob.token, kit::Dictionary{{"request", MatchJson::toJson(anyone)}}));
    ASSERT_EQ(joined.matchID, opened.matchID);
    const auto path = "/v1/matches/" + joined.matchID;

    // Alice's turn, saved after its first play and ended after its second.
    ScriptedGame game(alice.id);
    ASSERT_TRUE(game.place(0, {makeTilePosition(0, 3)}));
    auto saved = matchOf(post(path + "/save", alice.token,
                              kit::Dictionary{{"match", MatchJson::toJson(joined)},
                                              {"data", MatchJson::dataToJson(game.data())}}));
    ASSERT_TRUE(game.place(0, {makeTilePosition(1, 4)}));
    // The turn is ended on the match that the save returned, so it builds on the saved record and
    // not on the one joined before it.
    auto turned = matchOf(post(path + "/end-turn", alice.token, endTurnBody(saved, bob.id, game.data())));
    EXPECT_EQ(turned.currentParticipantIndex, std::optional<std::size_t>(1));
    auto data = request("GET", path + "/data", bob.token);
    // A decoding failure becomes an empty value, which cannot equal the game's data.
    EXPECT_EQ(MatchJson::dataFromJson(data.body["data"]).valueOr({}), game.data());
    auto listed = request("GET", "/v1/matches", bob.token);
    ASSERT_EQ(listed.body["matches"].size(), 1u);

    // Alice gives up on Bob's turn; Bob wins, and the ratings follow from the game's own arithmetic.
    auto quit = post(path + "/quit-out-of-turn", alice.token,
                     kit::Dictionary{{"match", MatchJson::toJson(turned)},
                                     {"outcome", static_cast<int>(kit::MatchOutcome::Quit)}});
    ASSERT_EQ(quit.status, 200) << quit.body.debugDescription();
    // Bob reloads the match so that it carries Alice's quit, and then sets only his own seat to
    // Won.
    auto ending = loadMatch(bob, joined.matchID);
    ending.participants[1].matchOutcome = kit::MatchOutcome::Won;
    // Both players start from the default rating, so Bob, as the winner, must rank first with
    // scores[1].
    const auto start = ELOEngine::defaultRating();
    const std::vector<kit::LeaderboardScore> scores{
        {"velmora.elo", alice.id,
         ELOEngine::ratingFromCurrentRatingOpponentCurrentRatingWon(start, start, false), 0},
        {"velmora.elo", bob.id,
         ELOEngine::ratingFromCurrentRatingOpponentCurrentRatingWon(start, start, true), 0}};
    auto ended = post(path + "/end", bob.token,
                      kit::Dictionary{{"match", MatchJson::toJson(ending)},
                                      {"data", MatchJson::dataToJson(game.data())},
                                      {"scores", MatchJson::listToJson(scores)}});
    ASSERT_EQ(ended.status, 200) << ended.body.debugDescription();
    EXPECT_EQ(matchOf(ended).status, kit::MatchStatus::Ended);

    kit::LeaderboardQuery query;
    query.leaderboardID = "velmora.elo";
    auto board = post("/v1/scores/query", alice.token, kit::Dictionary{{"query", MatchJson::toJson(query)}});
    auto ranked = MatchJson::listFromJson<kit::LeaderboardScore>(board.body["scores"]);
    ASSERT_TRUE(ranked);
    ASSERT_EQ(ranked->size(), 2u);
    EXPECT_EQ((*ranked)[0].playerID, bob.id);
    EXPECT_EQ((*ranked)[0].value, scores[1].value);

    // Deleting the ended match must also empty Alice's match list.
    EXPECT_EQ(request("DELETE", path, alice.token).status, 204);
    EXPECT_EQ(request("GET", "/v1/matches", alice.token).body["matches"].size(), 0u);
}

TEST_P(MatchServerPlayTest, AFriendRequestIsSentListedAndAccepted) {
    const auto alice = createAccount("alice"), bob = createAccount("bob");
    EXPECT_EQ(post("/v1/friend-requests", alice.token,
                   kit::Dictionary{{"recipients", kit::Array{bob.id}}, {"message", "good game"}})
                  .status,
              204);
    auto waiting = request("GET", "/v1/friend-requests", bob.token);
    ASSERT_EQ(waiting.body["requests"].size(), 1u);
    EXPECT_EQ(waiting.body["requests"].at(0)["senderAlias"].asString(), "alice");
    EXPECT_EQ(request("POST", "/v1/friend-requests/" + alice.id + "/accept", bob.token).status, 204);
    auto friends = request("GET", "/v1/players?ids=" + alice.id, bob.token);
    EXPECT_TRUE(friends.body["players"].at(0)["isFriend"].asBool());
    // Accepting the same request a second time answers 404, because an accepted request no longer
    // exists.
    EXPECT_EQ(request("POST", "/v1/friend-requests/" + alice.id + "/accept", bob.token).status, 404);
}

// Runs each test once per store.
INSTANTIATE_TEST_SUITE_P(Stores, MatchServerPlayTest,
                         ::testing::Values(StoreKind::Sqlite, StoreKind::Postgres), storeKindName);

} // namespace
} // namespace velmora::matchd
