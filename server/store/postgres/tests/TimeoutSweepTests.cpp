// The time-out sweep on the SQLite store and the PostgreSQL store alike: it reads only the matches with
// a time-out due, each once, and changes them as a read of the match would.
#include "matchservice/MatchRules.h"
#include "matchservice/SingleConnectionDatabase.h"
#include "server/store/postgres/PostgresMatchStore.h"
#include "server/store/postgres/tests/StoreFixtures.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <sqlite3.h>
#include <thread>

namespace {

using namespace kit;
using namespace velmora::matchservice;
using namespace matchd::testing;
using Bytes = std::vector<std::uint8_t>;

// One day in seconds, 24 × 60 × 60; `now`, deadlines and time-outs in these tests are all counted
// in seconds on this scale.
constexpr double kDay = 86400;

// A store that notes every match it hands out, by identifier, however it was asked for.
class ReadCountingStore : public MatchStore {
public:
    // Takes ownership of the real store and forwards every call to it; only the calls that hand
    // out whole matches add to `reads`.
    explicit ReadCountingStore(std::unique_ptr<MatchStore> inner)
        : inner_(std::move(inner)) {}

    // A multiset, so a match handed out twice is listed twice; the tests compare it with the due
    // IDs, so a second read of any match fails that comparison.
    std::multiset<std::string> reads;

    // The work runs unchanged, so reads it makes through this wrapper inside the transaction are
    // counted like any other.
    Expected<void> transaction(const std::function<Expected<void>()>& work) override {
        return inner_->transaction(work);
    }
    // A write, so nothing is noted.
    Expected<bool> updateMatchWithEvents(const StoredMatch& match, std::int64_t expectedVersion,
                                         const std::vector<MatchEvent>& events) override {
        return inner_->updateMatchWithEvents(match, expectedVersion, events);
    }
    // Only a match actually found is noted: a failed lookup or an unknown ID adds nothing.
    Expected<std::optional<StoredMatch>> match(const std::string& id) override {
        auto found = inner_->match(id);
        if (found && *found) reads.insert(id);
        return found;
    }
    // Goes through the `Expected` overload of `noted`, which notes nothing when the inner call
    // failed.
    Expected<std::vector<StoredMatch>> allMatches() override { return noted(inner_->allMatches()); }
    Expected<std::vector<StoredMatch>> matchesOfPlayer(const std::string& id) override {
        return noted(inner_->matchesOfPlayer(id));
    }
    Expected<std::vector<StoredMatch>> matchesOfPlayerWithoutData(const std::string& id) override {
        return noted(inner_->matchesOfPlayerWithoutData(id));
    }
    // The page is returned unchanged; its matches are noted through the reference overload.
    Expected<PlayerMatchPage> matchesOfPlayerAfter(const std::string& id, std::int64_t position,
                                                   const MatchPageBounds& bounds) override {
        auto page = inner_->matchesOfPlayerAfter(id, position, bounds);
        if (page) noted(page->matches);
        return page;
    }
    // The sweep's paged query: every match on each page is noted, so a match that turned up on two
    // pages would be counted twice.
    Expected<MatchesWithTimeout> matchesWithTimeoutBefore(TimeoutKind kind, double before,
                                                          const std::optional<TimeoutPosition>& after,
                                                          std::size_t limit) override {
        auto page = inner_->matchesWithTimeoutBefore(kind, before, after, limit);
        if (page) noted(page->matches);
        return page;
    }
    // Returns IDs only, not matches, so it is not counted.
    Expected<std::vector<std::string>> waitingMatchIDs(int group, const std::string& excluded,
                                                       std::size_t limit) override {
        return inner_->waitingMatchIDs(group, excluded, limit);
    }
    // The remaining methods forward without noting: they write, or return players, scores, friends
    // or events rather than matches.
    Expected<void> insertMatch(const StoredMatch& match) override { return inner_->insertMatch(match); }
    Expected<bool> updateMatch(const StoredMatch& match, std::int64_t expectedVersion) override {
        return inner_->updateMatch(match, expectedVersion);
    }
    Expected<void> deleteMatch(const std::string& id) override { return inner_->deleteMatch(id); }
    Expected<std::optional<GamePlayer>> player(const std::string& id) override { return inner_->player(id); }
    Expected<std::optional<GamePlayer>> playerWithAlias(const std::string& alias) override {
        return inner_->playerWithAlias(alias);
    }
    Expected<void> insertPlayer(const GamePlayer& player) override { return inner_->insertPlayer(player); }
    Expected<std::optional<std::int64_t>> score(const std::string& board, const std::string& id) override {
        return inner_->score(board, id);
    }
    Expected<void> setScore(const std::string& board, const std::string& id, std::int64_t value) override {
        return inner_->setScore(board, id, value);
    }
    Expected<std::vector<LeaderboardScore>> scores(const std::string& board) override {
        return inner_->scores(board);
    }
    Expected<std::vector<std::string>> friendsOf(const std::string& id) override { return inner_->friendsOf(id); }
    Expected<void> addFriendship(const std::string& a, const std::string& b) override {
        return inner_->addFriendship(a, b);
    }
    Expected<void> addFriendRequest(const FriendRequest& request) override {
        return inner_->addFriendRequest(request);
    }
    Expected<std::vector<FriendRequest>> friendRequestsFor(const std::string& id) override {
        return inner_->friendRequestsFor(id);
    }
    Expected<void> deleteFriendRequest(const std::string& sender, const std::string& recipient) override {
        return inner_->deleteFriendRequest(sender, recipient);
    }
    Expected<void> addEvent(const MatchEvent& event) override { return inner_->addEvent(event); }
    Expected<bool> hasEvents(const std::string& id) override { return inner_->hasEvents(id); }
    Expected<std::vector<MatchEvent>> takeEvents(const std::string& id) override { return inner_->takeEvents(id); }
    Expected<void> dropEvents(const std::string& recipient, const std::string& matchID) override {
        return inner_->dropEvents(recipient, matchID);
    }

private:
    // Notes each match's ID and hands back the same vector, so callers can use it inside an
    // expression.
    const std::vector<StoredMatch>& noted(const std::vector<StoredMatch>& matches) {
        for (const auto& stored : matches)
            reads.insert(stored.match.matchID);
        return matches;
    }
    // Notes only on success; an error passes through with nothing noted.
    Expected<std::vector<StoredMatch>> noted(Expected<std::vector<StoredMatch>> matches) {
        if (matches) noted(*matches);
        return matches;
    }

    std::unique_ptr<MatchStore> inner_;
};

// What a database written before the time-out columns holds: the same tables without them.
void makeOldSchema(SqliteStores&, MatchStore& store) {
    // The first parameter only picks this overload, so the cast takes the store that
    // `SqliteStores::open` made to be a `SqliteMatchStore`. The indexes go first because SQLite
    // refuses to drop a column that an index uses.
    auto* db = static_cast<SqliteMatchStore&>(store).connection();
    ASSERT_EQ(sqlite3_exec(db,
                           "DROP INDEX matches_by_turn_deadline; DROP INDEX matches_by_invitation; "
                           "ALTER TABLE matches DROP COLUMN turn_deadline; "
                           "ALTER TABLE matches DROP COLUMN invited_since;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(db);
}

// Same result in one PostgreSQL script. `executeScript` runs several statements in one call, and
// one `ALTER TABLE` drops both columns.
void makeOldSchema(PostgresStores&, MatchStore& store) {
    auto dropped = static_cast<matchd::PostgresMatchStore&>(store).executeScript(
        "DROP INDEX matches_by_turn_deadline; DROP INDEX matches_by_invitation; "
        "ALTER TABLE matches DROP COLUMN turn_deadline, DROP COLUMN invited_since;");
    ASSERT_TRUE(dropped) << dropped.error().message;
}

// The five kinds `insert` writes: a turn whose deadline passed 60 seconds ago, a turn due in a
// day, an invitation older than the expiry by a day, a fresh invitation, and an ended match.
enum class Shape { DueTurn, TurnNotDue, ExpiredInvitation, FreshInvitation, Ended };

// Each test gets its own empty database from `prepare`, then `reopen` builds the stack: the
// counting store, a `SingleConnectionDatabase` over it, and `MatchRules` over that.
template <class Stores> class TimeoutSweep : public ::testing::Test {
protected:
    void SetUp() override {
        auto prepared = stores.prepare();
        ASSERT_TRUE(prepared) << prepared.error().message;
        // An `ASSERT` that fails inside `reopen` returns only from `reopen`, leaving `rules` null;
        // this is why every test begins by checking `rules`.
        reopen();
    }

    // A fresh connection to the same database, as after a restart.
    void reopen() {
        // Torn down in the reverse of building: `rules` is made from `*database` and `database`
        // from `*counted`.
        rules.reset();
        database.reset();
        counted.reset();
        auto opened = stores.open();
        ASSERT_TRUE(opened) << opened.error().message;
        counted = std::make_unique<ReadCountingStore>(std::move(*opened));
        database = std::make_unique<SingleConnectionDatabase>(*counted);
        MatchRulesOptions options;
        // The clock reads the fixture's `now` on every call, so a test moves time by changing
        // `now`, with no rebuild.
        options.now = [this] { return now; };
        rules = std::make_unique<MatchRules>(*database, options);
        // The results are ignored, so registering on a reopened database that already holds these
        // players cannot stop the set-up.
        for (const auto* name : {"ann", "bob"})
            (void)rules->registerPlayer(name, name);
    }

    // Ann invites Bob and passes the turn to him; he accepts unless told not to.
    TurnBasedMatch matchOnBobsTurn(double turnTimeout, bool accepted = true) {
        // Ann's `endTurn` hands the turn to Bob's seat with `turnTimeout`, so his deadline becomes
        // `now + turnTimeout`.
        auto match = *rules->findMatch("ann", {2, 2, 0, {"bob"}});
        match = *rules->endTurn("ann", match, {match.participants[1]}, turnTimeout, Bytes{1});
        // When `accepted` is false, Bob stays invited, so the match can time out as an invitation
        // instead of a turn.
        return accepted ? *rules->acceptInvite("bob", match) : match;
    }

    // A match written straight into the store, with the given time-out pending at `now`.
    void insert(const std::string& id, Shape shape) {
        StoredMatch stored;
        auto& match = stored.match;
        match.matchID = id;
        match.version = 1;
        // Created two days back; the expired invitation moves this further back below.
        match.creationDate = now - 2 * kDay;
        match.matchDataMaximumSize = 64;
        match.status = shape == Shape::Ended ? MatchStatus::Ended : MatchStatus::Open;
        const bool invited = shape == Shape::ExpiredInvitation || shape == Shape::FreshInvitation;
        match.participants = {{"ann", ParticipantStatus::Active, MatchOutcome::None, now - kDay},
                              {"bob", invited ? ParticipantStatus::Invited : ParticipantStatus::Active,
                               MatchOutcome::None, std::nullopt}};
        // Created `invitationExpiry` plus one day before `now`, so at `now` the invitation is a
        // full day past its expiry.
        if (shape == Shape::ExpiredInvitation) match.creationDate = now - rules->options().invitationExpiry - kDay;
        if (shape == Shape::DueTurn || shape == Shape::TurnNotDue) {
            // Only the turn shapes get Bob's turn and a deadline; the other shapes set no
            // `turnDeadline`.
            match.currentParticipantIndex = 1;
            // Due turns share one deadline, so pages of them split between equal times.
            match.turnDeadline = shape == Shape::DueTurn ? now - 60 : now + kDay;
        }
        // One day is the length of the next deadline, set once the sweep times out a due turn.
        stored.turnTimeout = kDay;
        // Written through `counted`; since this is a write, `reads` does not change.
        ASSERT_TRUE(counted->insertMatch(stored));
    }

    // Clears `reads` first, so afterwards it holds only what this sweep read. On an error the
    // failure is recorded and 0 is returned.
    std::size_t sweep() {
        counted->reads.clear();
        auto swept = rules->sweepTimeouts();
        EXPECT_TRUE(swept) << swept.error().message;
        return swept.valueOr(0);
    }

    // Reads through `counted` and so adds to `reads`; the tests check `reads` before calling this.
    // An unknown ID gives a default `StoredMatch`.
    StoredMatch stored(const std::string& id) { return counted->match(id)->value_or(StoredMatch{}); }

    // Each player's waiting events about one match.
    std::vector<MatchEvent> eventsOf(const std::vector<MatchEvent>& events, const std::string& matchID) {
        std::vector<MatchEvent> of;
        for (const auto& event : events)
            if (event.matchID == matchID) of.push_back(event);
        return of;
    }
    // Takes, and so removes, Ann's waiting events and then Bob's. Ann's come first, which is the
    // order the expected lists below are written in.
    std::vector<MatchEvent> takeAllEvents() {
        auto events = *counted->takeEvents("ann");
        const auto bobs = *counted->takeEvents("bob");
        events.insert(events.end(), bobs.begin(), bobs.end());
        return events;
    }

    Stores stores;
    // A fixed starting time, so every deadline in the tests is an exact number.
    double now = 1'000'000'000;
    // Declared before `database` and `rules`, so the default destruction order also tears down
    // `rules` first.
    std::unique_ptr<ReadCountingStore> counted;
    std::unique_ptr<SingleConnectionDatabase> database;
    std::unique_ptr<MatchRules> rules;
};

using SweepStoreKinds = ::testing::Types<SqliteStores, PostgresStores>;
class SweepStoreNames {
public:
    // Gives the typed tests readable suffixes in place of type indexes.
    template <class T> static std::string GetName(int) {
        return std::is_same_v<T, SqliteStores> ? "Sqlite" : "Postgres";
    }
};
TYPED_TEST_SUITE(TimeoutSweep, SweepStoreKinds, SweepStoreNames);

// Of two alike matches, one is timed out by a read and the other by the sweep: both end the same,
// with the same events.
TYPED_TEST(TimeoutSweep, TimesOutAsAReadOfTheMatchWould) {
    ASSERT_NE(this->rules, nullptr);
    // Two accepted matches and two unaccepted ones, all on Bob's turn, each with a four-day turn
    // time-out.
    const auto readTurn = this->matchOnBobsTurn(4 * kDay);
    const auto sweptTurn = this->matchOnBobsTurn(4 * kDay);
    const auto readInvitation = this->matchOnBobsTurn(4 * kDay, false);
    const auto sweptInvitation = this->matchOnBobsTurn(4 * kDay, false);
    (void)this->takeAllEvents();
    // One second past the invitation expiry. The test counts on both the turns and the invitations
    // being due by now.
    this->now += this->rules->options().invitationExpiry + 1;

    // Times out one match of each pair through a read. Its events are taken before the sweep, so
    // the two sets stay apart.
    ASSERT_TRUE(this->rules->loadMatch("ann", readTurn.matchID));
    ASSERT_TRUE(this->rules->loadMatch("ann", readInvitation.matchID));
    const auto eventsOfReads = this->takeAllEvents();
    // The matches already timed out by a read are no longer due, so the sweep finds exactly their
    // two twins and reads nothing else.
    EXPECT_EQ(this->sweep(), 2u);
    EXPECT_EQ(this->counted->reads, (std::multiset<std::string>{sweptTurn.matchID, sweptInvitation.matchID}));
    const auto eventsOfSweep = this->takeAllEvents();

    for (const auto& [read, swept] : {std::pair{readTurn.matchID, sweptTurn.matchID},
                                      std::pair{readInvitation.matchID, sweptInvitation.matchID}}) {
        SCOPED_TRACE(swept);
        const auto expected = this->stored(read).match;
        const auto actual = this->stored(swept).match;
        EXPECT_EQ(actual.version, expected.version);
        EXPECT_EQ(actual.status, expected.status);
        EXPECT_EQ(actual.participants, expected.participants);
        EXPECT_EQ(actual.currentParticipantIndex, expected.currentParticipantIndex);
        EXPECT_EQ(actual.turnDeadline, expected.turnDeadline);
        // The twins have different IDs, so the read's events are relabelled with the swept ID
        // before they are compared.
        auto events = this->eventsOf(eventsOfReads, read);
        for (auto& event : events)
            event.matchID = swept;
        EXPECT_EQ(this->eventsOf(eventsOfSweep, swept), events);
    }
    // What a read does, to the letter: Bob's turn ran out and Ann has the next; the invitation ended it.
    const auto turn = this->stored(sweptTurn.matchID).match;
    EXPECT_EQ(turn.participants[1].matchOutcome, MatchOutcome::TimeExpired);
    EXPECT_EQ(turn.currentParticipantIndex, 0u);
    // The time-out passed the turn to Ann with the four-day time-out set at `endTurn`, so her
    // deadline is `now + 4 * kDay`.
    EXPECT_EQ(turn.turnDeadline, this->now + 4 * kDay);
    EXPECT_EQ(this->eventsOf(eventsOfSweep, sweptTurn.matchID),
              (std::vector<MatchEvent>{{"ann", MatchEventKind::Turn, sweptTurn.matchID, true},
                                       {"bob", MatchEventKind::Turn, sweptTurn.matchID, false}}));
    EXPECT_EQ(this->stored(sweptInvitation.matchID).match.status, MatchStatus::Ended);
    // Matches that were timed out are no longer due, so a second sweep finds none.
    EXPECT_EQ(this->sweep(), 0u);
}

// Many due at once, on one deadline, across the sweep's pages: each is read once, and nothing else is.
TYPED_TEST(TimeoutSweep, ReadsOnlyTheDueMatchesEachOnce) {
    ASSERT_NE(this->rules, nullptr);
    std::multiset<std::string> due;
    // Every fifth index (0, 5, …, 145) is an expired invitation: 30 of them, plus 120 due turns,
    // for 150 due matches in all.
    for (int i = 0; i < 150; ++i) {
        const auto id = "due" + std::to_string(i);
        this->insert(id, i % 5 == 0 ? Shape::ExpiredInvitation : Shape::DueTurn);
        due.insert(id);
    }
    // 90 matches that must not be read: turns due later, fresh invitations and ended matches.
    for (int i = 0; i < 30; ++i) {
        this->insert("later" + std::to_string(i), Shape::TurnNotDue);
        this->insert("invited" + std::to_string(i), Shape::FreshInvitation);
        this->insert("over" + std::to_string(i), Shape::Ended);
    }
    EXPECT_EQ(this->sweep(), due.size());
    EXPECT_EQ(this->counted->reads, due);
    // `due0` is an invitation (0 % 5 == 0), so it ends. `due1` and `due149` are turns, so Bob's
    // seat times out.
    EXPECT_EQ(this->stored("due1").match.participants[1].matchOutcome, MatchOutcome::TimeExpired);
    EXPECT_EQ(this->stored("due149").match.participants[1].matchOutcome, MatchOutcome::TimeExpired);
    EXPECT_EQ(this->stored("due0").match.status, MatchStatus::Ended);
    EXPECT_EQ(this->stored("later0").match.participants[1].matchOutcome, MatchOutcome::None);

    // With nothing due, the sweep's query must hand out no match at all.
    EXPECT_EQ(this->sweep(), 0u);
    EXPECT_TRUE(this->counted->reads.empty());
}

// A turn sets the next deadline, nearer or farther than the last one: the sweep keeps to the new one.
TYPED_TEST(TimeoutSweep, KeepsToTheDeadlineTheLastTurnSet) {
    ASSERT_NE(this->rules, nullptr);
    // Bob's deadline is start + 1 day. At start + 0.5 day he gives Ann a 10-day turn, so her
    // deadline is start + 10.5 days.
    auto match = this->matchOnBobsTurn(kDay);
    this->now += kDay / 2;
    match = *this->rules->endTurn("bob", match, {match.participants[0]}, 10 * kDay, Bytes{2});
    // Now start + 1.5 days: past Bob's old deadline but far from Ann's, so nothing is due.
    this->now += kDay;
    EXPECT_EQ(this->sweep(), 0u);
    EXPECT_TRUE(this->counted->reads.empty());

    this->now += kDay;
    // At start + 2.5 days Ann gives Bob one day, a nearer deadline of start + 3.5 days.
    match = *this->rules->endTurn("ann", match, {match.participants[1]}, kDay, Bytes{3});
    // Now start + 4.5 days, a day past Bob's new deadline, so exactly his match is due.
    this->now += 2 * kDay;
    EXPECT_EQ(this->sweep(), 1u);
    EXPECT_EQ(this->stored(match.matchID).match.participants[1].matchOutcome, MatchOutcome::TimeExpired);
}

// A database written before the sweep's columns, opened by several servers at once: one fills them
// from the matches it holds, and its due matches time out, its others when their time comes.
TYPED_TEST(TimeoutSweep, ADatabaseFromBeforeIsMigratedOnOpen) {
    ASSERT_NE(this->rules, nullptr);
    for (int i = 0; i < 30; ++i) {
        // Odd indexes are due turns and even ones expired invitations: 15 of each, with 30 later
        // turns and 30 ended matches.
        this->insert("due" + std::to_string(i), i % 2 ? Shape::DueTurn : Shape::ExpiredInvitation);
        this->insert("later" + std::to_string(i), Shape::TurnNotDue);
        this->insert("over" + std::to_string(i), Shape::Ended);
    }
    {
        // The braces close this store before the four concurrent opens begin.
        auto old = this->stores.open();
        ASSERT_TRUE(old) << old.error().message;
        makeOldSchema(this->stores, **old);
    }
    constexpr int kServers = 4;
    std::vector<Error> errors(kServers);
    std::vector<std::thread> servers;
    // Four opens at once on the old schema; each must succeed while one of them adds and fills the
    // columns.
    for (int i = 0; i < kServers; ++i)
        servers.emplace_back([&, i] { errors[i] = this->stores.open().error(); });
    for (auto& server : servers)
        server.join();
    for (const auto& error : errors)
        EXPECT_EQ(error.message, "");

    this->reopen();
    // The 30 due matches are found, so the columns were filled from the matches already held.
    EXPECT_EQ(this->sweep(), 30u);
    EXPECT_EQ(this->counted->reads.size(), 30u);
    EXPECT_EQ(this->stored("due1").match.participants[1].matchOutcome, MatchOutcome::TimeExpired);
    EXPECT_EQ(this->stored("due0").match.status, MatchStatus::Ended);
    // Two days on, the 30 later turns are past their `now + kDay` deadlines. The 15 turns timed
    // out above got a fresh one-day deadline and are due again. The ended invitations are not,
    // giving 30 + 15.
    this->now += 2 * kDay;
    EXPECT_EQ(this->sweep(), 30u + 15u);
}

} // namespace
