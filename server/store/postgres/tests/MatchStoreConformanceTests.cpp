// What the match rules rely on from storage, tried on the SQLite store and the PostgreSQL store alike.
#include "matchservice/MatchRules.h"
#include "matchservice/SingleConnectionDatabase.h"
#include "kit/gamekit/MatchServiceError.h"
#include "server/store/postgres/tests/StoreFixtures.h"

#include <barrier>
#include <gtest/gtest.h>
#include <thread>

namespace {

using namespace kit;
using namespace velmora::matchservice;
using namespace matchd::testing;
using Bytes = std::vector<std::uint8_t>;

// Four days in seconds, 4 × 86,400; used both as the sample match's turn timeout and as the turn
// length handed to endTurn.
constexpr double kFourDays = 345600;

// Builds a match that fills every stored field with a value other than its default, so a round
// trip through the store shows any column that is dropped or altered: two seats (ann active, bob
// invited with no date), a deadline, player group 3, the given version and data, and a removedBy
// list.
StoredMatch sampleMatch(const std::string& id, std::int64_t version, Bytes data) {
    StoredMatch stored;
    stored.match.matchID = id;
    stored.match.version = version;
    stored.match.creationDate = 1'000'000.5;
    stored.match.status = MatchStatus::Open;
    stored.match.matchDataMaximumSize = 4096;
    stored.match.participants = {{"ann", ParticipantStatus::Active, MatchOutcome::None, 1'000'000.5},
                                 {"bob", ParticipantStatus::Invited, MatchOutcome::None, std::nullopt}};
    stored.match.currentParticipantIndex = 0;
    stored.match.turnDeadline = 1'345'600.0;
    stored.match.matchData = std::move(data);
    stored.playerGroup = 3;
    stored.turnTimeout = kFourDays;
    stored.removedBy = {"cid"};
    return stored;
}

// A rating function for the rules that ignores its middle argument and moves a rating 16 up on a
// win and 16 down on a loss, e.g. 1000 becomes 1016 or 984.
std::int64_t plusMinus16(std::int64_t rating, std::int64_t, bool won) {
    return won ? rating + 16 : rating - 16;
}

// Each typed test gets a freshly prepared database for its store kind and one store opened on it;
// openStore can open more stores on the same database.
template <class Stores> class MatchStoreConformance : public ::testing::Test {
protected:
    // ASSERT in SetUp ends the test at once when the database cannot be prepared, before any test
    // body runs.
    void SetUp() override {
        auto prepared = stores.prepare();
        ASSERT_TRUE(prepared) << prepared.error().message;
        store = openStore();
    }

    // Uses EXPECT rather than ASSERT because ASSERT only works in functions returning void; a
    // failed open yields nullptr, which every test checks before use.
    std::unique_ptr<MatchStore> openStore() {
        auto opened = stores.open();
        EXPECT_TRUE(opened) << opened.error().message;
        return opened ? std::move(*opened) : nullptr;
    }

    Stores stores;
    std::unique_ptr<MatchStore> store;
};

using StoreKinds = ::testing::Types<SqliteStores, PostgresStores>;
// Gives the typed instances readable names in test output instead of their index in StoreKinds.
class StoreKindNames {
public:
    template <class T> static std::string GetName(int) {
        return std::is_same_v<T, SqliteStores> ? "Sqlite" : "Postgres";
    }
};
TYPED_TEST_SUITE(MatchStoreConformance, StoreKinds, StoreKindNames);

// Round trip of one match, then the version check: updateMatch writes only when the stored version
// equals the expected one and answers false, not an error, when it does not or when no such match
// exists.
TYPED_TEST(MatchStoreConformance, MatchesKeepEveryFieldAndRefuseStaleVersions) {
    auto& store = *this->store;
    ASSERT_NE(&store, nullptr);
    // Bytes a text column would mangle: zero, high bit, a backslash.
    const auto original = sampleMatch("m2", 1, Bytes{0, 255, '\\', 'x', 0});
    ASSERT_TRUE(store.insertMatch(original));
    ASSERT_TRUE(store.insertMatch(sampleMatch("m1", 1, {})));

    // match answers an Expected of an optional; the double dereference takes for granted that the
    // read succeeded and found the match.
    auto read = **store.match("m2");
    EXPECT_EQ(read.match.matchData, original.match.matchData);
    EXPECT_EQ(read.match.participants, original.match.participants);
    EXPECT_EQ(read.match.turnDeadline, original.match.turnDeadline);
    EXPECT_EQ(read.playerGroup, 3);
    EXPECT_EQ(read.removedBy, original.removedBy);

    auto next = read;
    next.match.version = 2;
    next.match.matchData = {7};
    // The valueOr defaults are chosen so a store error fails the check: false where true is
    // expected, true where false is expected.
    EXPECT_EQ(store.updateMatch(next, 1).valueOr(false), true);
    auto stale = read;
    stale.match.version = 2;
    stale.match.matchData = {9};
    // The stored version is already 2, so a second write over version 1 is refused even though it
    // carries another payload.
    EXPECT_EQ(store.updateMatch(stale, 1).valueOr(true), false);
    auto missing = sampleMatch("nobody", 2, {});
    EXPECT_EQ(store.updateMatch(missing, 1).valueOr(true), false);

    const auto after = **store.match("m2");
    EXPECT_EQ(after.match.version, 2);
    EXPECT_EQ(after.match.matchData, Bytes{7});
    EXPECT_FALSE(*store.match("nobody"));
    // An identifier with a NUL inside is another identifier, never a shorter one.
    auto cut = store.match(std::string("m2\0x", 4));
    EXPECT_FALSE(cut && *cut);
    auto cutWrite = sampleMatch(std::string("m2\0x", 4), 3, {5});
    EXPECT_FALSE(store.updateMatch(cutWrite, 2).valueOr(false));
    // Version 2 still on m2 shows the cut write reached nothing.
    EXPECT_EQ(store.match("m2")->value_or(StoredMatch{}).match.version, 2);

    // Listed in the order they were added.
    auto all = *store.allMatches();
    // m2 was inserted before m1, so the order seen here is the insertion order, not the order of
    // the identifiers.
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].match.matchID, "m2");
    EXPECT_EQ(all[1].match.matchID, "m1");
    ASSERT_TRUE(store.deleteMatch("m2"));
    EXPECT_EQ(store.allMatches()->size(), 1u);
}

// Lists by player and the matches waiting for an opponent follow every insert, update and delete.
TYPED_TEST(MatchStoreConformance, PlayersMatchesAndWaitingMatchesFollowEveryWrite) {
    auto& store = *this->store;
    ASSERT_NE(&store, nullptr);
    ASSERT_TRUE(store.insertMatch(sampleMatch("m1", 1, {})));
    // A waiting match: status Matching and a second seat with no player yet.
    auto waiting = sampleMatch("w1", 1, {});
    waiting.match.status = MatchStatus::Matching;
    waiting.match.participants[1] = {std::nullopt, ParticipantStatus::Matching, MatchOutcome::None, std::nullopt};
    ASSERT_TRUE(store.insertMatch(waiting));
    auto older = waiting;
    older.match.matchID = "w0";
    // Ten seconds older than w1, so w0 comes first among waiting matches, which are listed oldest
    // first.
    older.match.creationDate -= 10;
    // cid takes the first seat so that ann sits in w1 only; asking for ann's waiting matches then
    // shows that a player's own waiting matches are left out.
    older.match.participants[0].playerID = "cid";
    ASSERT_TRUE(store.insertMatch(older));

    // Reduces a list of matches to its identifiers so the expectations compare order only.
    const auto ids = [](const Expected<std::vector<StoredMatch>>& matches) {
        std::vector<std::string> ids;
        for (const auto& stored : *matches) ids.push_back(stored.match.matchID);
        return ids;
    };
    EXPECT_EQ(ids(store.matchesOfPlayer("ann")), (std::vector<std::string>{"m1", "w1"}));
    // Bob sits only in m1; in the waiting matches his seat has no player yet, so they are not on
    // his list.
    EXPECT_EQ(ids(store.matchesOfPlayer("bob")), std::vector<std::string>{"m1"});
    EXPECT_TRUE(store.matchesOfPlayer("nobody")->empty());
    EXPECT_EQ(*store.waitingMatchIDs(3, "bob", 10), (std::vector<std::string>{"w0", "w1"}));
    // The last argument caps the answer: with 1 only the oldest, w0, comes back.
    EXPECT_EQ(*store.waitingMatchIDs(3, "bob", 1), std::vector<std::string>{"w0"});
    EXPECT_EQ(*store.waitingMatchIDs(3, "ann", 10), std::vector<std::string>{"w0"});
    // Group 4 has no match, since every sample match is in group 3.
    EXPECT_TRUE(store.waitingMatchIDs(4, "bob", 10)->empty());

    // Bob joins w1: it waits no more and is on his list.
    auto joined = **store.match("w1");
    joined.match.status = MatchStatus::Open;
    joined.match.participants[1].playerID = "bob";
    joined.match.version = 2;
    // Once bob sits in w1 and it is Open, w1 leaves the waiting list (asked for dan, who is in no
    // match) and joins bob's list.
    ASSERT_TRUE(store.updateMatch(joined, 1).valueOr(false));
    EXPECT_EQ(*store.waitingMatchIDs(3, "dan", 10), std::vector<std::string>{"w0"});
    EXPECT_EQ(ids(store.matchesOfPlayer("bob")), (std::vector<std::string>{"m1", "w1"}));
    // A refused stale write changes no list.
    auto stale = **store.match("w0");
    stale.match.participants[0].playerID = "eve";
    stale.match.version = 5;
    // The stored version of w0 is 1, not 4, so the write is refused and cid keeps the seat on the
    // lists.
    EXPECT_FALSE(store.updateMatch(stale, 4).valueOr(true));
    EXPECT_EQ(ids(store.matchesOfPlayer("cid")), std::vector<std::string>{"w0"});
    EXPECT_TRUE(store.matchesOfPlayer("eve")->empty());

    ASSERT_TRUE(store.deleteMatch("w1"));
    EXPECT_EQ(ids(store.matchesOfPlayer("bob")), std::vector<std::string>{"m1"});
    ASSERT_TRUE(store.deleteMatch("w0"));
    EXPECT_TRUE(store.waitingMatchIDs(3, "dan", 10)->empty());
}

TYPED_TEST(MatchStoreConformance, ATransactionThatFailsLeavesNothingBehind) {
    auto& store = *this->store;
    ASSERT_NE(&store, nullptr);
    // An error built only for this test, so the returned failure can be told from any error the
    // store itself would raise.
    const Error refusal = matchServiceError(MatchServiceErrorCode::InvalidState, "no");
    // The inner transaction joins the outer one: the outer failure takes its writes too.
    auto failed = store.transaction([&]() -> Expected<void> {
        // Each step returns its own failure early, so a store error ends the transaction before
        // the refusal is reached.
        if (auto added = store.insertPlayer({"ann", "Ann", "Ann", false}); !added) return added;
        if (auto inner = store.transaction([&] { return store.insertMatch(sampleMatch("m", 1, {1})); });
            !inner)
            return inner;
        if (auto scored = store.setScore("elo", "ann", 1200); !scored) return scored;
        // Reaching this line means all three writes succeeded; the refusal must undo them all, the
        // nested insert included, and come back unchanged.
        return refusal;
    });
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), refusal);
    EXPECT_FALSE(*store.player("ann"));
    EXPECT_FALSE(*store.match("m"));
    EXPECT_FALSE(*store.score("elo", "ann"));

    // The store goes on working, and a transaction that succeeds lands whole.
    ASSERT_TRUE(store.transaction([&]() -> Expected<void> {
        if (auto added = store.insertPlayer({"ann", "Ann", "Ann", false}); !added) return added;
        return store.insertMatch(sampleMatch("m", 1, {1}));
    }));
    EXPECT_TRUE(*store.player("ann"));
    EXPECT_TRUE(*store.match("m"));
}

TYPED_TEST(MatchStoreConformance, EventsComeInOrderAndAreTakenOnce) {
    auto& store = *this->store;
    ASSERT_NE(&store, nullptr);
    // Bob's three events, added with one of ann's between them: bob must get exactly his own, in
    // the order they were added.
    const std::vector<MatchEvent> forBob{{"bob", MatchEventKind::Invitation, "m1", true},
                                         {"bob", MatchEventKind::Turn, "m2", false},
                                         {"bob", MatchEventKind::Ended, "m1", false}};
    ASSERT_TRUE(store.addEvent(forBob[0]));
    ASSERT_TRUE(store.addEvent({"ann", MatchEventKind::Turn, "m1", true}));
    ASSERT_TRUE(store.addEvent(forBob[1]));
    ASSERT_TRUE(store.addEvent(forBob[2]));
    EXPECT_EQ(*store.takeEvents("bob"), forBob);
    // Taking removes the events, so a second take is empty.
    EXPECT_TRUE(store.takeEvents("bob")->empty());
    EXPECT_EQ(*store.takeEvents("ann"), (std::vector<MatchEvent>{{"ann", MatchEventKind::Turn, "m1", true}}));
    EXPECT_TRUE(store.takeEvents("cid")->empty());
}

// A match write with its events, as a transaction's last write: both land or neither, and a write
// that moves the match's seats or waiting state moves its lists too.
TYPED_TEST(MatchStoreConformance, AMatchWrittenWithItsEventsLandsWholeOrNotAtAll) {
    auto& store = *this->store;
    ASSERT_NE(&store, nullptr);
    // Runs updateMatchWithEvents as the last write of a transaction and answers whether it wrote;
    // a refused stale write is false and not an error, so the transaction itself still succeeds
    // and the expectation on done holds in both cases.
    const auto writeInTransaction = [&](const StoredMatch& next, std::int64_t expected,
                                        const std::vector<MatchEvent>& events) {
        bool written = false;
        auto done = store.transaction([&]() -> Expected<void> {
            auto updated = store.updateMatchWithEvents(next, expected, events);
            if (!updated) return updated.error();
            written = *updated;
            return {};
        });
        EXPECT_TRUE(done) << done.error().message;
        return written;
    };
    ASSERT_TRUE(store.insertMatch(sampleMatch("m1", 1, {})));
    // A recipient with the characters a list of values quotes or splits on.
    const std::string odd = R"(q"uo\te, {x} é)";
    const std::vector<MatchEvent> events{{"bob", MatchEventKind::Turn, "m1", true},
                                         {odd, MatchEventKind::Ended, "m1", false},
                                         {"bob", MatchEventKind::Ended, "m1", false}};
    auto next = **store.match("m1");
    next.match.version = 2;
    next.match.matchData = {4, 2};
    EXPECT_TRUE(writeInTransaction(next, 1, events));
    EXPECT_EQ(store.match("m1")->value_or(StoredMatch{}).match.matchData, (Bytes{4, 2}));
    // Bob's two events come back in order with the odd recipient's event kept apart.
    EXPECT_EQ(*store.takeEvents("bob"), (std::vector<MatchEvent>{events[0], events[2]}));
    EXPECT_EQ(*store.takeEvents(odd), std::vector<MatchEvent>{events[1]});

    // Over another version, or no match at all: nothing written, no event.
    auto stale = next;
    stale.match.version = 3;
    stale.match.matchData = {9};
    // The match is at version 2, so a write expecting 1 is refused, and none of its events may be
    // stored.
    EXPECT_FALSE(writeInTransaction(stale, 1, events));
    EXPECT_FALSE(writeInTransaction(sampleMatch("nobody", 2, {}), 1, events));
    EXPECT_EQ(store.match("m1")->value_or(StoredMatch{}).match.version, 2);
    EXPECT_TRUE(store.takeEvents("bob")->empty());
    EXPECT_TRUE(store.takeEvents(odd)->empty());

    // Bob joins a waiting match: it waits no more and is on his list, with his event.
    auto waiting = sampleMatch("w1", 1, {});
    waiting.match.status = MatchStatus::Matching;
    waiting.match.participants[1] = {std::nullopt, ParticipantStatus::Matching, MatchOutcome::None, std::nullopt};
    // A second waiting match in group 3, like w1 in the test above, now written together with an
    // event.
    ASSERT_TRUE(store.insertMatch(waiting));
    auto joined = waiting;
    joined.match.version = 2;
    joined.match.status = MatchStatus::Open;
    joined.match.participants[1].playerID = "bob";
    const MatchEvent turn{"bob", MatchEventKind::Turn, "w1", true};
    EXPECT_TRUE(writeInTransaction(joined, 1, {turn}));
    // dan sits in no match; the list is empty because the only waiting match stopped waiting with
    // this write.
    EXPECT_TRUE(store.waitingMatchIDs(3, "dan", 10)->empty());
    // m1 and w1: the write that seated bob also put w1 on his list.
    EXPECT_EQ(store.matchesOfPlayer("bob")->size(), 2u);
    EXPECT_EQ(*store.takeEvents("bob"), std::vector<MatchEvent>{turn});
}

TYPED_TEST(MatchStoreConformance, AliasesAreOneNameWhateverTheCase) {
    auto& store = *this->store;
    ASSERT_NE(&store, nullptr);
    // Alias and the third field are both "Ann Lee"; the checks below are on the alias.
    ASSERT_TRUE(store.insertPlayer({"p1", "Ann Lee", "Ann Lee", false}));
    // Alias lookup ignores letter case but matches the whole name, as the next line shows for
    // "Ann".
    EXPECT_EQ(store.playerWithAlias("aNN lEE")->value_or(GamePlayer{}).playerID, "p1");
    EXPECT_EQ(store.player("p1")->value_or(GamePlayer{}).alias, "Ann Lee");
    EXPECT_FALSE(*store.playerWithAlias("Ann"));
    // An alias that differs only in case counts as taken: the insert fails and p2 is not stored.
    EXPECT_FALSE(store.insertPlayer({"p2", "ANN LEE", "ANN LEE", false}));
    EXPECT_FALSE(*store.player("p2"));
}

TYPED_TEST(MatchStoreConformance, ScoresAreListedBestFirst) {
    auto& store = *this->store;
    ASSERT_NE(&store, nullptr);
    // bob is scored twice, 900 then 1300; the later value replaces the earlier one.
    for (const auto& [player, value] : std::vector<std::pair<std::string, std::int64_t>>{
             {"cid", 1000}, {"ann", 1200}, {"bob", 900}, {"Abe", 1000}, {"bob", 1300}})
        ASSERT_TRUE(store.setScore("elo", player, value));
    // A score on another board, which must not show on the elo board.
    ASSERT_TRUE(store.setScore("other", "ann", 5000));
    // Highest first with ranks counted from 1; cid and Abe tie at 1000 and Abe is listed first
    // although cid was scored first, so ties are not ordered by when they were set.
    EXPECT_EQ(*store.scores("elo"), (std::vector<LeaderboardScore>{{"elo", "bob", 1300, 1},
                                                                   {"elo", "ann", 1200, 2},
                                                                   {"elo", "Abe", 1000, 3},
                                                                   {"elo", "cid", 1000, 4}}));
    EXPECT_EQ(store.score("elo", "bob")->value_or(0), 1300);
    EXPECT_FALSE(*store.score("elo", "dee"));
}

TYPED_TEST(MatchStoreConformance, FriendRequestsAndFriendships) {
    auto& store = *this->store;
    ASSERT_NE(&store, nullptr);
    ASSERT_TRUE(store.addFriendRequest({"ann", "Ann", "cid", "hi"}));
    ASSERT_TRUE(store.addFriendRequest({"bob", "Bob", "cid", "hello"}));
    // Sent again: the new message, and it counts as the newest request.
    ASSERT_TRUE(store.addFriendRequest({"ann", "Ann", "cid", "again"}));
    auto requests = *store.friendRequestsFor("cid");
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].senderID, "bob");
    EXPECT_EQ(requests[1].senderID, "ann");
    EXPECT_EQ(requests[1].message, "again");
    // Requests are listed for their recipient only, never for the sender.
    EXPECT_TRUE(store.friendRequestsFor("ann")->empty());

    ASSERT_TRUE(store.deleteFriendRequest("ann", "cid"));
    EXPECT_EQ(store.friendRequestsFor("cid")->size(), 1u);
    // The friendship is added from both sides; cid still lists ann only once and ann lists cid.
    ASSERT_TRUE(store.addFriendship("cid", "ann"));
    ASSERT_TRUE(store.addFriendship("ann", "cid"));
    ASSERT_TRUE(store.addFriendship("cid", "bob"));
    EXPECT_EQ(*store.friendsOf("cid"), (std::vector<std::string>{"ann", "bob"}));
    EXPECT_EQ(*store.friendsOf("ann"), (std::vector<std::string>{"cid"}));
}

TYPED_TEST(MatchStoreConformance, AShortMatchFromInvitationToScores) {
    ASSERT_NE(this->store, nullptr);
    MatchRulesOptions options;
    options.rating = plusMinus16;
    double now = 1'000'000;
    // The clock is captured by reference, so raising now below moves the rules' time forward
    // between turns.
    options.now = [&] { return now; };
    SingleConnectionDatabase rulesDatabase(*this->store);
    MatchRules rules(rulesDatabase, options);
    ASSERT_TRUE(rules.registerPlayer("ann", "Ann"));
    ASSERT_TRUE(rules.registerPlayer("bob", "Bob"));

    // ann starts a match with bob invited, then passes the turn to bob's seat; bob must accept
    // before he can play.
    auto match = *rules.findMatch("ann", {2, 2, 0, {"bob"}});
    match = *rules.endTurn("ann", match, {match.participants[1]}, kFourDays, Bytes{1});
    auto accepted = rules.acceptInvite("bob", match);
    ASSERT_TRUE(accepted) << accepted.error().message;
    now += 60;
    match = *rules.endTurn("bob", *accepted, {accepted->participants[0]}, kFourDays, Bytes{1, 2});
    now += 60;
    match = *rules.endTurn("ann", match, {match.participants[1]}, kFourDays, Bytes{1, 2, 3});
    // Outcomes are set on the match handed in; endMatchInTurn stores them with the final data and
    // the given scores.
    match.participants[0].matchOutcome = MatchOutcome::Lost;
    match.participants[1].matchOutcome = MatchOutcome::Won;
    auto ended = rules.endMatchInTurn("bob", match, Bytes{1, 2, 3, 4},
                                      {{"velmora.elo", "bob", 1016}, {"velmora.elo", "ann", 984}});
    ASSERT_TRUE(ended) << ended.error().message;

    // ann loads the match and sees what bob's final write stored: status, data and outcomes.
    auto seen = *rules.loadMatch("ann", match.matchID);
    EXPECT_EQ(seen.status, MatchStatus::Ended);
    EXPECT_EQ(seen.matchData, (Bytes{1, 2, 3, 4}));
    EXPECT_EQ(seen.participants[0].matchOutcome, MatchOutcome::Lost);
    EXPECT_EQ(
        *this->store->scores("velmora.elo"),
        (std::vector<LeaderboardScore>{{"velmora.elo", "bob", 1016, 1}, {"velmora.elo", "ann", 984, 2}}));
    auto annEvents = *this->store->takeEvents("ann");
    ASSERT_FALSE(annEvents.empty());
    // The last event for ann is the Ended event for this match.
    EXPECT_EQ(annEvents.back(), (MatchEvent{"ann", MatchEventKind::Ended, match.matchID, false}));
}

// Two stores on one database (two server processes) write the same read of a match at the same
// instant, again and again: each time exactly one write lands and the other is refused as stale.
TYPED_TEST(MatchStoreConformance, OfTwoStoresRacingOnOneMatchExactlyOneWins) {
    ASSERT_NE(this->store, nullptr);
    // Two more stores on the test's database, each standing for a separate server process.
    std::unique_ptr<MatchStore> stores[2] = {this->openStore(), this->openStore()};
    ASSERT_TRUE(stores[0] && stores[1]);
    MatchRulesOptions options;
    options.matchDataMaximumSize = 4096;
    SingleConnectionDatabase firstDatabase(*stores[0]);
    MatchRules first(firstDatabase, options);
    SingleConnectionDatabase secondDatabase(*stores[1]);
    MatchRules second(secondDatabase, options);
    MatchRules* rules[2] = {&first, &second};
    ASSERT_TRUE(first.registerPlayer("ann", "Ann"));
    ASSERT_TRUE(first.registerPlayer("bob", "Bob"));
    // One match whose version the two stores race to raise.
    const auto matchID = first.findMatch("ann", {2, 2, 0, {"bob"}})->matchID;

    constexpr int kRounds = 25;
    // Three barrier waits per round: after the read so both save the same read, after both saves
    // so the results are complete before they are checked, and after the check so neither thread
    // starts the next round while thread 0 still reads results or both still use the old read.
    std::barrier sync(2);
    TurnBasedMatch read;
    // Expected has no empty state, so both slots start as errors and are overwritten each round.
    Expected<TurnBasedMatch> results[2] = {Error{}, Error{}};
    auto racer = [&](int k) {
        for (int round = 0; round < kRounds; ++round) {
            // Only thread 0 loads; the barrier publishes the read to thread 1.
            if (k == 0) read = *first.loadMatch("ann", matchID);
            sync.arrive_and_wait();
            auto data = read.matchData;
            // Each thread appends its own index, so the two writes carry different data.
            data.push_back(static_cast<std::uint8_t>(k));
            results[k] = rules[k]->saveCurrentTurn("ann", read, data);
            sync.arrive_and_wait();
            if (k == 0) {
                const bool firstWon = results[0].ok();
                EXPECT_NE(firstWon, results[1].ok()) << "round " << round;
                const auto& loser = results[firstWon ? 1 : 0];
                // The losing save must fail with StaleVersion, which tells a lost race from any
                // other failure.
                EXPECT_TRUE(!loser && isMatchServiceError(loser.error(), MatchServiceErrorCode::StaleVersion))
                    << "round " << round << ": " << loser.error().message;
            }
            sync.arrive_and_wait();
        }
    };
    std::thread other(racer, 1);
    racer(0);
    other.join();
    const auto final = *first.loadMatch("ann", matchID);
    // Each round exactly one save lands and raises the version by one from 1, so 25 rounds end at
    // 26; each landed save appended one byte, so the data has 25 bytes.
    EXPECT_EQ(final.version, 1 + kRounds);
    EXPECT_EQ(final.matchData.size(), static_cast<std::size_t>(kRounds));
}

} // namespace
