// One account floods another with invitations whose first turn is as large as match data may be: the
// invitations beyond the invited player's cap are refused, her list comes in bounded pages with her
// real match in it, and invitations withdrawn by their sender leave nothing behind.
#include "core/board/GameboardStateContainer.h"
#include "core/store/MatchDataArchive.h"
#include "server/matches/MatchDataRecord.h"
#include "server/tests/MatchServerTestSupport.h"

#include <array>
#include <future>
#include <set>

namespace velmora::matchd {
namespace {

using kit::MatchJson;

constexpr const char* kCreatorKey = "creator_id";
constexpr const char* kBoardKey = "gameboard_state";
constexpr const char* kPaddingKey = "players_notes";
constexpr std::array kPaddedKeys{kCreatorKey, kBoardKey, kPaddingKey};
using PaddedTable = MatchDataArchive::Table<kPaddedKeys>;

// The creator's first turn with an entry the server never reads, `padding` bytes of it: legal data,
// nearly as large as the limit allows.
std::vector<std::uint8_t> paddedFirstTurn(const std::string& creatorID, std::size_t padding) {
    auto record = MatchDataRecord::decode(quietTurns(creatorID, 1));
    EXPECT_TRUE(record);
    PaddedTable table;
    table.entries[kCreatorKey] = kit::Value(*record->creatorID);
    table.entries[kBoardKey] = kit::Value(kit::archivedData(GameboardStateContainer(*record->board)));
    table.entries[kPaddingKey] = kit::Value(kit::Data(padding, 0x5a));
    return kit::archivedData(table);
}

struct ListedPages {
    std::vector<kit::TurnBasedMatch> matches;
    std::size_t pages = 0;
    std::size_t largestAnswer = 0;
};

class MatchListFloodTest : public MatchServerTest {
protected:
    static constexpr std::size_t kPadding = 60 * 1024;

    void SetUp() override {
        matchDataLimit_ = 64 * 1024;
        maximumBodyBytes_ = 256 * 1024;
        signUpsPerAddress_ = 100;
        MatchServerTest::SetUp();
    }

    HttpResult invite(const Player& inviter, const Player& invitee) {
        kit::MatchRequest wanted;
        wanted.playersToInvite = {invitee.id};
        return post("/v1/matches/find", inviter.token, kit::Dictionary{{"request", MatchJson::toJson(wanted)}});
    }

    // An invitation whose first turn, already played, carries nearly the most data a match may.
    kit::TurnBasedMatch largeInvitation(const Player& inviter, const Player& invitee) {
        auto opened = invite(inviter, invitee);
        EXPECT_EQ(opened.status, 200) << opened.body.debugDescription();
        auto played = post("/v1/matches/" + matchOf(opened).matchID + "/end-turn", inviter.token,
                           endTurnBody(matchOf(opened), invitee.id, paddedFirstTurn(inviter.id, kPadding)));
        EXPECT_EQ(played.status, 200) << played.body.debugDescription();
        return matchOf(played);
    }

    int quitOutOfTurn(const Player& player, const kit::TurnBasedMatch& match) {
        return post("/v1/matches/" + match.matchID + "/quit-out-of-turn", player.token,
                    kit::Dictionary{{"match", MatchJson::toJson(match)},
                                    {"outcome", static_cast<std::int64_t>(kit::MatchOutcome::Quit)}})
            .status;
    }

    // The sender's first turn, quitting it: the invitee gets the turn, still invited.
    int quitInTurn(const Player& player, const kit::TurnBasedMatch& match, const Player& next) {
        auto body = endTurnBody(match, next.id, quietTurns(player.id, 1)).asDictionary();
        body["outcome"] = static_cast<std::int64_t>(kit::MatchOutcome::Quit);
        return post("/v1/matches/" + match.matchID + "/quit-in-turn", player.token, kit::Value(body)).status;
    }

    int remove(const Player& player, const std::string& matchID) {
        return request("DELETE", "/v1/matches/" + matchID, player.token).status;
    }

    // Every page of the player's list, as a client that knows pages reads it.
    ListedPages listAll(const Player& player) {
        ListedPages listed;
        std::string after;
        do {
            httplib::Client client("127.0.0.1", port_);
            auto answer = client.Get(after.empty() ? "/v1/matches" : "/v1/matches?after=" + after,
                                     {{"Authorization", "Bearer " + player.token}});
            EXPECT_TRUE(answer && answer->status == 200);
            if (!answer || answer->status != 200) break;
            ++listed.pages;
            listed.largestAnswer = std::max(listed.largestAnswer, answer->body.size());
            auto body = MatchJson::parseObject(answer->body);
            EXPECT_TRUE(body);
            auto page = MatchJson::listFromJson<kit::TurnBasedMatch>((*body)["matches"]);
            EXPECT_TRUE(page);
            listed.matches.insert(listed.matches.end(), page->begin(), page->end());
            after = (*body)["next"].asString();
        } while (!after.empty() && listed.pages < 1000);
        return listed;
    }

    static std::set<std::string> idsOf(const std::vector<kit::TurnBasedMatch>& matches) {
        std::set<std::string> ids;
        for (const auto& match : matches)
            ids.insert(match.matchID);
        return ids;
    }
};

// One answer may hold the page's bytes and one match more, its data in base64 (4 characters for 3
// bytes), and the JSON around them.
constexpr std::size_t kLargestAnswer = (matchservice::MatchPageBounds{}.bytes + 64 * 1024) * 4 / 3 + 16 * 1024;

TEST_P(MatchListFloodTest, InvitationsPastTheInviteesCapAreRefusedAndHerListComesWholeInBoundedPages) {
    const auto ann = createAccount("ann");
    const auto bob = createAccount("bob");
    const auto mallory = createAccount("mallory");
    const auto eve = createAccount("eve");
    const auto real = startedMatch(bob, ann);

    std::vector<kit::TurnBasedMatch> flood;
    for (std::size_t i = 0; i < ServerOptions{}.maximumReceivedInvitations; ++i)
        flood.push_back(largeInvitation(mallory, ann));
    auto refused = invite(eve, ann);
    EXPECT_EQ(refused.status, 403);
    EXPECT_NE(refused.body["error"]["message"].asString().find("ann already has 20 invitations waiting"), std::string::npos)
        << refused.body.debugDescription();

    auto listed = listAll(ann);
    EXPECT_EQ(listed.matches.size(), flood.size() + 1);
    EXPECT_TRUE(idsOf(listed.matches).contains(real.matchID));
    EXPECT_GT(listed.pages, 1u);
    EXPECT_LE(listed.largestAnswer, kLargestAnswer);

    // She declines what she can now list; the room it leaves is another's to invite her.
    auto declined = post("/v1/matches/" + flood.front().matchID + "/decline", ann.token,
                         kit::Dictionary{{"match", MatchJson::toJson(loadMatch(ann, flood.front().matchID))}});
    EXPECT_EQ(declined.status, 200);
    EXPECT_EQ(invite(eve, ann).status, 200);
    EXPECT_EQ(invite(eve, ann).status, 403);
}

TEST_P(MatchListFloodTest, InviteQuitRemoveLoopsLeaveNothingBehindAcrossARestart) {
    const auto ann = createAccount("ann");
    const auto bob = createAccount("bob");
    const auto mallory = createAccount("mallory");
    const auto real = startedMatch(bob, ann);
    const auto loop = [&](int rounds) {
        for (int round = 0; round < rounds; ++round) {
            auto match = largeInvitation(mallory, ann);
            ASSERT_EQ(quitOutOfTurn(mallory, match), 200);
            ASSERT_EQ(remove(mallory, match.matchID), 204);
            EXPECT_EQ(request("GET", "/v1/matches/" + match.matchID, ann.token).status, 404);
        }
    };
    loop(30);
    EXPECT_EQ(idsOf(listAll(ann).matches), std::set<std::string>{real.matchID});
    EXPECT_TRUE(listAll(mallory).matches.empty());
    // Nor does she find events of them waiting: they went with the invitations.
    EXPECT_TRUE(events(ann, 0).empty());

    restartServer();
    loop(5);
    EXPECT_EQ(idsOf(listAll(ann).matches), std::set<std::string>{real.matchID});
}

// Quitting without removing keeps the invitation waiting at the invitee: it still counts against its
// sender, so quitting cannot go round the sender's cap, and she can still decline it.
TEST_P(MatchListFloodTest, AnInvitationItsSenderQuitStillCountsUntilAnswered) {
    const auto ann = createAccount("ann");
    const auto mallory = createAccount("mallory");
    const auto carol = createAccount("carol");
    for (std::size_t i = 0; i < ServerOptions{}.maximumPendingInvitations; ++i) {
        const auto& invitee = i % 2 ? ann : carol;
        ASSERT_EQ(quitInTurn(mallory, matchOf(invite(mallory, invitee)), invitee), 200);
    }
    restartServer();
    EXPECT_EQ(invite(mallory, ann).status, 403);
    const auto waiting = listAll(ann).matches;
    ASSERT_EQ(waiting.size(), ServerOptions{}.maximumPendingInvitations / 2);
    auto declined = post("/v1/matches/" + waiting.front().matchID + "/decline", ann.token,
                         kit::Dictionary{{"match", MatchJson::toJson(waiting.front())}});
    EXPECT_EQ(declined.status, 200);
    EXPECT_EQ(invite(mallory, ann).status, 200);
}

TEST_P(MatchListFloodTest, ThirtyInvitersAtOnceStayWithinTheInviteesCap) {
    const auto ann = createAccount("ann");
    std::vector<Player> inviters;
    for (int i = 0; i < 30; ++i)
        inviters.push_back(createAccount("inviter" + std::to_string(i)));
    std::vector<std::future<int>> invitations;
    for (const auto& inviter : inviters)
        invitations.push_back(std::async(std::launch::async, [&] { return invite(inviter, ann).status; }));
    int opened = 0, refused = 0;
    for (auto& invitation : invitations) {
        const int status = invitation.get();
        opened += status == 200;
        refused += status == 403;
    }
    EXPECT_EQ(opened, 20);
    EXPECT_EQ(refused, 10);
    EXPECT_EQ(listAll(ann).matches.size(), 20u);
}

class MatchListPageTest : public MatchServerTest {
protected:
    void SetUp() override {
        matchListPage_ = {3, 512 * 1024};
        MatchServerTest::SetUp();
    }
};

TEST_P(MatchListPageTest, PagesFollowOneAnotherAndAClientWithoutPagesGetsTheFirst) {
    const auto ann = createAccount("ann");
    const auto bob = createAccount("bob");
    std::vector<std::string> opened;
    for (int i = 0; i < 7; ++i)
        opened.push_back(startedMatch(bob, ann).matchID);
    // One she is done with and removed leaves her pages, not a hole in them.
    auto declined = matchOf(post("/v1/matches/find", bob.token,
                                 kit::Dictionary{{"request", MatchJson::toJson(kit::MatchRequest{2, 2, 0, {ann.id}})}}));
    ASSERT_EQ(post("/v1/matches/" + declined.matchID + "/decline", ann.token,
                   kit::Dictionary{{"match", MatchJson::toJson(declined)}})
                  .status,
              200);
    ASSERT_EQ(request("DELETE", "/v1/matches/" + declined.matchID, ann.token).status, 204);

    auto first = request("GET", "/v1/matches", ann.token);
    ASSERT_EQ(first.status, 200);
    EXPECT_EQ(first.body["matches"].asArray().size(), 3u);
    std::vector<std::string> listed;
    std::string after;
    int pages = 0;
    do {
        auto page = request("GET", after.empty() ? "/v1/matches" : "/v1/matches?after=" + after, ann.token);
        ASSERT_EQ(page.status, 200);
        auto matches = MatchJson::listFromJson<kit::TurnBasedMatch>(page.body["matches"]);
        ASSERT_TRUE(matches);
        EXPECT_LE(matches->size(), 3u);
        for (const auto& match : *matches)
            listed.push_back(match.matchID);
        after = page.body["next"].asString();
        ++pages;
    } while (!after.empty() && pages < 10);
    EXPECT_EQ(listed, opened);
    EXPECT_EQ(pages, 3);

    for (const char* bad : {"x", "-1", "", "12a", "99999999999999999999"})
        EXPECT_EQ(request("GET", std::string("/v1/matches?after=") + bad, ann.token).status, 400) << bad;
}

INSTANTIATE_TEST_SUITE_P(Stores, MatchListFloodTest, ::testing::Values(StoreKind::Sqlite, StoreKind::Postgres),
                         storeKindName);
INSTANTIATE_TEST_SUITE_P(Stores, MatchListPageTest, ::testing::Values(StoreKind::Sqlite, StoreKind::Postgres),
                         storeKindName);

} // namespace
} // namespace velmora::matchd
