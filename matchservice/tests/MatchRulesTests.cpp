// The service's rules tried against the real SQLite store: every forbidden act is refused and
// leaves the match exactly as it was.
#include "kit/foundation/Paths.h"
#include "kit/gamekit/MatchServiceError.h"
#include "matchservice/MatchReferee.h"
#include "matchservice/MatchRules.h"
#include "matchservice/SingleConnectionDatabase.h"
#include "matchservice/SqliteMatchStore.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sqlite3.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace velmora::matchservice {
namespace {

using Code = kit::MatchServiceErrorCode;
using Bytes = std::vector<std::uint8_t>;

// Four days in seconds (4 × 24 × 3600 = 345600). The tests pass it as each turn's time-out, and
// the time-out test moves `now` by exactly this much to land on the deadline.
constexpr double kFourDays = 345600;

// Builds `<temp>/gamekit-tests/<name>.sqlite` and deletes any file left there by an earlier run,
// along with SQLite's `-wal` and `-shm` files beside it, so each test opens an empty store. The
// directory itself is left in place.
std::filesystem::path freshDatabase(const std::string& name) {
    auto path = kit::Paths::temp() / "gamekit-tests" / (name + ".sqlite");
    std::filesystem::remove_all(path.parent_path() / (name + ".sqlite"));
    std::filesystem::remove(path.string() + "-wal");
    std::filesystem::remove(path.string() + "-shm");
    return path;
}

// A stand-in rating arithmetic: the real one is the game's and is tried in the online tests.
std::int64_t plusMinus16(std::int64_t rating, std::int64_t, bool won) {
    // Ignores its middle argument: the winner gains 16 and the loser drops 16. For example, Ann's
    // stored 1200 as the loser gives the 1184 that the scores test calls fair.
    return won ? rating + 16 : rating - 16;
}

// Each test gets its own database file, named after the test, and its own MatchRules on one SQLite
// connection. Only ann, bob and cid are registered here.
class MatchRulesTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        store = SqliteMatchStore::open(freshDatabase(info->name())).value();
        MatchRulesOptions options;
        // With a 16-byte limit, the size tests can use 16 bytes as the largest accepted write and
        // 17 as the smallest refused one.
        options.matchDataMaximumSize = 16;
        options.rating = plusMinus16;
        // The clock captures the fixture, so a test moves time just by assigning to `now`, and
        // every later rules call sees the change.
        options.now = [this] { return now; };
        database = std::make_unique<SingleConnectionDatabase>(*store);
        rules = std::make_unique<MatchRules>(*database, options);
        for (const auto* name : {"ann", "bob", "cid"})
            ASSERT_TRUE(rules->registerPlayer(name, name));
    }

    // Ann invites Bob, Bob accepts, Ann plays her first turn: Bob's turn.
    kit::TurnBasedMatch matchOnBobsTurn() {
        // Ann opens a two-player match naming Bob, who sits at participants[1] until he accepts.
        auto match = rules->findMatch("ann", {2, 2, 0, {"bob"}});
        EXPECT_TRUE(match);
        // Ann's first turn stores data {1} and hands the turn to Bob's seat. Bob accepts from the
        // version this write returned, so he reads the newest version and his accept is not
        // refused as stale.
        auto passed = rules->endTurn("ann", *match, {match->participants[1]}, kFourDays, Bytes{1});
        EXPECT_TRUE(passed);
        auto accepted = rules->acceptInvite("bob", *passed);
        EXPECT_TRUE(accepted);
        return *accepted;
    }

    // Reads the row straight from the SQLite store, not through the rules. It shows what is
    // committed without applying any due time-out.
    StoredMatch stored(const std::string& matchID) { return **store->match(matchID); }

    // ASSERT_FALSE returns only from this helper, so a write that wrongly succeeds fails the test.
    // It still lets the caller's own later checks run.
    template <class T> void expectRefused(const kit::Expected<T>& result, Code code) {
        ASSERT_FALSE(result);
        EXPECT_TRUE(kit::isMatchServiceError(result.error(), code)) << result.error().message;
    }

    // Both the match's deadlines and every clock move in these tests are measured from this
    // starting time.
    double now = 1'000'000;
    std::unique_ptr<SqliteMatchStore> store;
    std::unique_ptr<SingleConnectionDatabase> database;
    std::unique_ptr<MatchRules> rules;
};

// Every case is tried against the same stored match. After each one, the row must still have its
// version, data, participants and status exactly as before.
TEST_F(MatchRulesTest, ForbiddenWritesAreRefusedAndChangeNothing) {
    const auto match = matchOnBobsTurn();
    const auto before = stored(match.matchID);
    // One version behind what Ann and Bob last read, so its writes meet the version check.
    auto stale = match;
    stale.version -= 1;
    // Claims a finished match with Bob as winner. An outsider and Ann, who is out of turn, both
    // send it to endMatchInTurn.
    auto bobsWin = match;
    bobsWin.participants[0].matchOutcome = kit::MatchOutcome::Lost;
    bobsWin.participants[1].matchOutcome = kit::MatchOutcome::Won;

    struct Case {
        const char* what;
        std::function<kit::Expected<kit::TurnBasedMatch>()> act;
        Code code;
    } cases[] = {
        {"outsider saves", [&] { return rules->saveCurrentTurn("cid", match, Bytes{9}); },
         Code::NotParticipant},
        {"outsider ends the match", [&] { return rules->endMatchInTurn("cid", bobsWin, {}, {}); },
         Code::NotParticipant},
        {"out of turn save", [&] { return rules->saveCurrentTurn("ann", match, Bytes{9}); },
         Code::NotYourTurn},
        {"out of turn end",
         [&] { return rules->endTurn("ann", match, {match.participants[1]}, kFourDays, {}); },
         Code::NotYourTurn},
        {"out of turn end of match", [&] { return rules->endMatchInTurn("ann", bobsWin, {}, {}); },
         Code::NotYourTurn},
        {"stale version", [&] { return rules->saveCurrentTurn("bob", stale, Bytes{9}); }, Code::StaleVersion},
        {"over-size data", [&] { return rules->saveCurrentTurn("bob", match, Bytes(17, 7)); },
         Code::MatchDataTooLarge},
        {"quit out of turn as winner",
         [&] { return rules->participantQuitOutOfTurn("ann", match, kit::MatchOutcome::Won); },
         Code::InvalidState},
        {"accept without invitation", [&] { return rules->acceptInvite("bob", match); }, Code::InvalidState},
    };
    // The match never changes across the cases, so each case is refused on its own account and not
    // because an earlier case moved the match on.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        expectRefused(c.act(), c.code);
        auto after = stored(match.matchID);
        EXPECT_EQ(after.match.version, before.match.version);
        EXPECT_EQ(after.match.matchData, before.match.matchData);
        EXPECT_EQ(after.match.participants, before.match.participants);
        EXPECT_EQ(after.match.status, before.match.status);
    }
    // Data up to the limit itself is fine.
    EXPECT_TRUE(rules->saveCurrentTurn("bob", match, Bytes(16, 7)));
}

// A referee that finds every play forged, so a write that gets as far as the plays is refused there.
class ForgeryReferee : public MatchReferee {
public:
    // Every play is refused, while turn ends are accepted and no winner is shown. A write that
    // gets refused with "forged plays" has therefore passed every earlier check.
    kit::Expected<void> checkPlays(const kit::TurnBasedMatch&, std::size_t, const Bytes&) const override {
        return kit::matchServiceError(Code::InvalidState, "forged plays");
    }
    kit::Expected<void> checkTurnEnd(const kit::TurnBasedMatch&, std::size_t, const Bytes&) const override {
        return {};
    }
    std::optional<std::size_t> winnerShown(const kit::TurnBasedMatch&, const Bytes&) const override {
        return std::nullopt;
    }
};

// A turn write wrong in several ways answers the first of its checks that fails, always in one order:
// participant, version, turn, data size, what the rule claims, the plays. Each case mends one more.
TEST_F(MatchRulesTest, ATurnWriteAnswersItsRefusalsInOneOrder) {
    // Bob's turn, at the version both players read; every case below writes against it.
    const auto match = matchOnBobsTurn();
    // A second MatchRules on the same database differs only in its referee, so the fixture's
    // `rules` stays unrefereed.
    MatchRulesOptions options = rules->options();
    options.referee = std::make_shared<ForgeryReferee>();
    MatchRules refereed(*database, options);
    auto stale = match;
    --stale.version;
    const Bytes tooLarge(17, 7);
    // Every quit hands the turn back to Ann's seat with a four-day time-out. Only the player, the
    // version read, the data and the outcome vary from case to case.
    const auto quit = [&](const char* player, const kit::TurnBasedMatch& read, const Bytes& data,
                          kit::MatchOutcome outcome) {
        return refereed.participantQuitInTurn(player, read, outcome, {match.participants[0]}, kFourDays,
                                              data);
    };
    // Each case fixes the fault that the previous one was refused for. For example, "cid" with a
    // stale version, oversized data and a win claim answers NotParticipant, and "ann" with the
    // same faults answers StaleVersion. An empty message matches any error text, because find("")
    // returns 0.
    const struct {
        const char* what;
        std::function<kit::Expected<kit::TurnBasedMatch>()> act;
        Code code;
        const char* message;
    } cases[] = {
        {"not a participant", [&] { return quit("cid", stale, tooLarge, kit::MatchOutcome::Won); },
         Code::NotParticipant, ""},
        {"stale version", [&] { return quit("ann", stale, tooLarge, kit::MatchOutcome::Won); },
         Code::StaleVersion, ""},
        {"not the player's turn", [&] { return quit("ann", match, tooLarge, kit::MatchOutcome::Won); },
         Code::NotYourTurn, ""},
        {"data too large", [&] { return quit("bob", match, tooLarge, kit::MatchOutcome::Won); },
         Code::MatchDataTooLarge, ""},
        {"a quit claiming a win", [&] { return quit("bob", match, Bytes{2}, kit::MatchOutcome::Won); },
         Code::InvalidState, "loses"},
        {"forged plays of a quit", [&] { return quit("bob", match, Bytes{2}, kit::MatchOutcome::Quit); },
         Code::InvalidState, "forged plays"},
        {"an end without outcomes", [&] { return refereed.endMatchInTurn("bob", match, Bytes{2}, {}); },
         Code::InvalidState, "needs an outcome"},
        {"forged plays of a saved turn", [&] { return refereed.saveCurrentTurn("bob", match, Bytes{2}); },
         Code::InvalidState, "forged plays"},
    };
    // Each case must fail with its own code, and its message must contain its own text, which
    // tells apart the InvalidState refusals from the claims and from the referee.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto answered = c.act();
        expectRefused(answered, c.code);
        if (!answered) {
            EXPECT_NE(answered.error().message.find(c.message), std::string::npos)
                << answered.error().message;
        }
    }
    // None of the eight refused writes moved the stored version.
    EXPECT_EQ(stored(match.matchID).match.version, match.version);
}

// cid shares no match with Ann or Bob, so his list is empty and loading their match is refused.
// Ann reads back the {1} from her first turn.
TEST_F(MatchRulesTest, OnlyParticipantsReadAMatch) {
    const auto match = matchOnBobsTurn();
    expectRefused(rules->loadMatch("cid", match.matchID), Code::NotParticipant);
    EXPECT_TRUE(rules->matchesForPlayer("cid")->empty());
    EXPECT_EQ(rules->loadMatch("ann", match.matchID)->matchData, Bytes{1});
}

// Bob declines before ever accepting; with two seats, that ends the match.
TEST_F(MatchRulesTest, AcceptAfterDeclineIsRefused) {
    auto match = *rules->findMatch("ann", {2, 2, 0, {"bob"}});
    auto declined = rules->declineInvite("bob", match);
    ASSERT_TRUE(declined);
    EXPECT_EQ(declined->status, kit::MatchStatus::Ended);
    EXPECT_EQ(declined->participants[1].status, kit::ParticipantStatus::Declined);
    // The refused accept wrote nothing: the stored version is still the one the decline returned.
    expectRefused(rules->acceptInvite("bob", *declined), Code::InvalidState);
    EXPECT_EQ(stored(match.matchID).match.version, declined->version);
}

TEST_F(MatchRulesTest, ScoresMustFollowFromTheOutcomeAndArePostedOnce) {
    // Ann starts with a rating of 1200 and Bob with none stored, so each refused case can check
    // that neither has changed.
    ASSERT_TRUE(store->setScore("velmora.elo", "ann", 1200));
    auto match = matchOnBobsTurn();
    match.participants[0].matchOutcome = kit::MatchOutcome::Lost;
    match.participants[1].matchOutcome = kit::MatchOutcome::Won;
    // Bob wins, so he gains 16 and Ann loses 16 (1200 → 1184). The refused cases below change one
    // thing each: any number, the ±16 reversed, a missing player, an outsider, a duplicate, or
    // another leaderboard.
    const std::vector<kit::LeaderboardScore> fair{{"velmora.elo", "bob", 1016}, {"velmora.elo", "ann", 1184}};
    struct Case {
        const char* what;
        std::vector<kit::LeaderboardScore> scores;
    } refused[] = {
        {"any number", {{"velmora.elo", "bob", 3000}, {"velmora.elo", "ann", 1184}}},
        {"the winner rated as loser", {{"velmora.elo", "bob", 984}, {"velmora.elo", "ann", 1216}}},
        {"one player only", {{"velmora.elo", "bob", 1016}}},
        {"an outsider", {{"velmora.elo", "bob", 1016}, {"velmora.elo", "cid", 1016}}},
        {"a player twice", {{"velmora.elo", "bob", 1016}, {"velmora.elo", "bob", 1016}}},
        {"another leaderboard", {{"other", "bob", 1016}, {"other", "ann", 1184}}},
    };
    // A refused score list refuses the whole end. The match stays Open and no score is written, so
    // the scores are checked inside the end's own write.
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        expectRefused(rules->endMatchInTurn("bob", match, {}, c.scores), Code::InvalidScores);
        EXPECT_EQ(stored(match.matchID).match.status, kit::MatchStatus::Open);
        EXPECT_EQ(**store->score("velmora.elo", "ann"), 1200);
        EXPECT_FALSE(*store->score("velmora.elo", "bob"));
    }
    // The same outcomes with the fair scores end the match and post both ratings.
    auto ended = rules->endMatchInTurn("bob", match, {}, fair);
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->status, kit::MatchStatus::Ended);
    EXPECT_EQ(**store->score("velmora.elo", "bob"), 1016);
    EXPECT_EQ(**store->score("velmora.elo", "ann"), 1184);
    // Once ended, no turn is left to post anything with.
    expectRefused(rules->endMatchInTurn("bob", *ended, {}, fair), Code::NotYourTurn);
}

// The end itself is taken (conceding is always the ender's to give): only the ratings stay, since
// Bob never accepted the match.
TEST_F(MatchRulesTest, ConcedingToAPlayerWhoNeverAcceptedMovesNoRating) {
    // No endTurn is played, so Bob stays invited and never accepts. Ann ends her own first turn as
    // the loser.
    auto match = *rules->findMatch("ann", {2, 2, 0, {"bob"}});
    match.participants[0].matchOutcome = kit::MatchOutcome::Lost;
    match.participants[1].matchOutcome = kit::MatchOutcome::Won;
    const std::vector<kit::LeaderboardScore> fair{{"velmora.elo", "bob", 1016}, {"velmora.elo", "ann", 984}};
    // The end is accepted even though Bob is named the winner without having played, because Ann
    // concedes.
    auto ended = rules->endMatchInTurn("ann", match, {}, fair);
    ASSERT_TRUE(ended) << ended.error().message;
    EXPECT_EQ(ended->status, kit::MatchStatus::Ended);
    // The end is accepted but no ratings are posted, since the match was never accepted. No score
    // row is written for either player.
    EXPECT_FALSE(stored(match.matchID).scoresPosted);
    EXPECT_FALSE(*store->score("velmora.elo", "bob"));
    EXPECT_FALSE(*store->score("velmora.elo", "ann"));
}

TEST_F(MatchRulesTest, OutcomesAlreadyGivenCannotBeRewritten) {
    auto match = matchOnBobsTurn();
    // A quit out of turn records only Ann's outcome. Bob's stays None, and it is still his turn.
    auto quit = rules->participantQuitOutOfTurn("ann", match, kit::MatchOutcome::Quit);
    ASSERT_TRUE(quit);
    EXPECT_EQ(quit->participants[0].matchOutcome, kit::MatchOutcome::Quit);
    EXPECT_EQ(quit->participants[1].matchOutcome, kit::MatchOutcome::None);
    auto rewrite = *quit;
    // Turning Ann's stored Quit into Won is refused even though it is Bob who ends the match.
    rewrite.participants[0].matchOutcome = kit::MatchOutcome::Won;
    rewrite.participants[1].matchOutcome = kit::MatchOutcome::Lost;
    expectRefused(rules->endMatchInTurn("bob", rewrite, {}, {}), Code::InvalidState);
    // Keeping Ann's Quit and naming Bob the winner is accepted.
    auto fair = *quit;
    fair.participants[1].matchOutcome = kit::MatchOutcome::Won;
    EXPECT_TRUE(rules->endMatchInTurn("bob", fair, {}, {}));
}

TEST_F(MatchRulesTest, AnUnfinishedMatchIsQuitBeforeItIsRemoved) {
    auto match = matchOnBobsTurn();
    // Removal is refused both to a participant whose match is still in play and to an outsider.
    EXPECT_FALSE(rules->remove("ann", match.matchID));
    EXPECT_FALSE(rules->remove("cid", match.matchID));
    auto quit = rules->participantQuitOutOfTurn("ann", match, kit::MatchOutcome::Quit);
    ASSERT_TRUE(quit);
    // Once Ann has quit she may remove the match. It leaves her list only: Bob still has it, since
    // his part is unfinished.
    ASSERT_TRUE(rules->remove("ann", match.matchID));
    EXPECT_TRUE(rules->matchesForPlayer("ann")->empty());
    EXPECT_EQ(rules->matchesForPlayer("bob")->size(), 1u);
}

TEST_F(MatchRulesTest, ATurnLeftToRunOutPassesOnWithTimeExpired) {
    auto match = matchOnBobsTurn();
    // The deadline was set at 1,000,000 + 345,600. At exactly 1,345,600 a read still finds it not
    // passed, because only a later time counts as run out.
    now += kFourDays;
    EXPECT_EQ(rules->loadMatch("ann", match.matchID)->currentParticipantIndex, 1u); // not yet
    // One second late: reading the match applies the time-out. Bob is marked TimeExpired, and the
    // turn passes to the next seat in play, (1 + 1) % 2 = 0, which is Ann.
    now += 1;
    auto late = *rules->loadMatch("ann", match.matchID);
    EXPECT_EQ(late.participants[1].matchOutcome, kit::MatchOutcome::TimeExpired);
    EXPECT_EQ(late.currentParticipantIndex, 0u);
    // The write Bob prepared on the old version is refused; the time-out stands.
    expectRefused(rules->saveCurrentTurn("bob", match, Bytes{5}), Code::StaleVersion);
    // The refused write left the time-out's result stored.
    EXPECT_EQ(stored(match.matchID).match.participants[1].matchOutcome, kit::MatchOutcome::TimeExpired);
}

// A write starts from the version its player read as this process last saw it, without reading it
// again; it still meets a time-out due since, and a write another process made meanwhile.
TEST_F(MatchRulesTest, AWriteFromARememberedVersionMeetsWhatHappenedSince) {
    // No read happens between the clock move and the write. The write itself applies the due
    // time-out, which moves the version past the one Bob holds.
    auto match = matchOnBobsTurn();
    now += kFourDays + 1;
    // Stale, not Bob's turn: the time-out has already bumped the version, and the version is
    // checked before the turn.
    expectRefused(rules->saveCurrentTurn("bob", match, Bytes{5}), Code::StaleVersion);
    EXPECT_EQ(stored(match.matchID).match.participants[1].matchOutcome, kit::MatchOutcome::TimeExpired);

    // Another process on the same file: Bob saves his turn there. Ann's write from the version this
    // process remembers (Bob's turn) is stale before it is out of turn.
    match = matchOnBobsTurn();
    // A second connection on the same file, with its own MatchRules, stands in for another
    // process.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    auto otherStore = SqliteMatchStore::open(kit::Paths::temp() / "gamekit-tests" / (std::string(info->name()) + ".sqlite")).value();
    SingleConnectionDatabase otherDatabase(*otherStore);
    MatchRules other(otherDatabase, rules->options());
    // Bob saves through the other connection, which moves the stored version past what this
    // MatchRules last returned.
    ASSERT_TRUE(other.saveCurrentTurn("bob", match, Bytes{6}));
    // Ann is also out of turn, but the version check comes first, so the refusal is StaleVersion.
    expectRefused(rules->endTurn("ann", match, {match.participants[1]}, kFourDays, Bytes{7}), Code::StaleVersion);
    EXPECT_EQ(stored(match.matchID).match.matchData, Bytes{6});
}

TEST_F(MatchRulesTest, InvitationsExpireButDoNotTimeOutAsTurns) {
    // findMatch alone does not yet invite Bob; Ann's endTurn sends the invitation and passes the
    // turn to his invited seat.
    auto match = *rules->findMatch("ann", {2, 2, 0, {"bob"}});
    match = *rules->endTurn("ann", match, {match.participants[1]}, kFourDays, {});
    // Twice the turn time-out passes, yet a read leaves Bob invited with no outcome: a seat still
    // waiting on its invitation does not time out as a turn.
    now += kFourDays * 2;
    auto waiting = *rules->loadMatch("ann", match.matchID);
    EXPECT_EQ(waiting.participants[1].status, kit::ParticipantStatus::Invited);
    EXPECT_EQ(waiting.participants[1].matchOutcome, kit::MatchOutcome::None);
    // Adding the full invitation expiry on top puts the wait past it.
    now += rules->options().invitationExpiry;
    // The sweep reports how many matches it changed. Here one changed: the expired invitation
    // ended the match. valueOr(0) turns a failed sweep into a count of zero, which fails the
    // assertion.
    ASSERT_EQ(rules->sweepTimeouts().valueOr(0), 1u);
    EXPECT_EQ(stored(match.matchID).match.status, kit::MatchStatus::Ended);
}

TEST_F(MatchRulesTest, AutomaticMatchingPairsPlayersOfOneGroup) {
    // Naming nobody opens a match in Matching state with its second seat empty. The third request
    // field is what separates the groups below.
    auto opened = *rules->findMatch("ann", {2, 2, 2, {}});
    EXPECT_EQ(opened.status, kit::MatchStatus::Matching);
    EXPECT_FALSE(opened.participants[1].playerID);
    // Ann passes her turn to an empty seat, which the next player to join will fill.
    opened = *rules->endTurn("ann", opened, {kit::Participant{}}, kFourDays, Bytes{1});
    // cid asks with a different third field, so he is given a new match instead of Ann's.
    auto otherGroup = *rules->findMatch("cid", {2, 2, 3, {}});
    EXPECT_NE(otherGroup.matchID, opened.matchID);
    // Bob asks with the same field, so he takes Ann's empty seat and her turn goes straight to
    // him.
    auto joined = *rules->findMatch("bob", {2, 2, 2, {}});
    EXPECT_EQ(joined.matchID, opened.matchID);
    EXPECT_EQ(joined.participants[1].playerID, "bob");
    EXPECT_EQ(joined.currentParticipant()->playerID, "bob");
    // Ann is told about Bob's joining through an event for this match.
    auto events = *store->takeEvents("ann");
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().matchID, opened.matchID);
}

// One account cannot fill the service: past its caps a new match is refused with its own code, and a
// finished match makes room again.
TEST_F(MatchRulesTest, OpenMatchesAndWaitingInvitationsArePerAccountCapped) {
    // Ann may keep at most three matches open, and at most two of them waiting on her invitations.
    MatchRulesOptions options = rules->options();
    options.maximumOpenMatches = 3;
    options.maximumPendingInvitations = 2;
    MatchRules capped(*database, options);
    // Two invitations, to Bob and to cid, fill her invitation cap, so a third is refused even
    // though she has only two matches open.
    auto first = capped.findMatch("ann", {2, 2, 0, {"bob"}});
    ASSERT_TRUE(first);
    ASSERT_TRUE(capped.findMatch("ann", {2, 2, 0, {"cid"}}));
    expectRefused(capped.findMatch("ann", {2, 2, 0, {"bob"}}), Code::TooManyMatches);
    // An open match with nobody named is not an invitation, so it still fits and brings her to
    // three open; a fourth is refused.
    ASSERT_TRUE(capped.findMatch("ann", {2, 2, 0, {}}));
    expectRefused(capped.findMatch("ann", {2, 2, 0, {}}), Code::TooManyMatches);
    // Joining another's waiting match also opens one.
    ASSERT_TRUE(capped.findMatch("cid", {2, 2, 5, {}}));
    // cid's waiting match would be Ann's fourth, so she may not join it.
    expectRefused(capped.findMatch("ann", {2, 2, 5, {}}), Code::TooManyMatches);
    EXPECT_EQ(capped.matchesForPlayer("ann")->size(), 3u);
    // The invited side is not held back by Ann's caps.
    ASSERT_TRUE(capped.findMatch("bob", {2, 2, 0, {"cid"}}));

    // Ann quits her first match in turn and hands the turn to Bob's seat.
    ASSERT_TRUE(capped.participantQuitInTurn("ann", *first, kit::MatchOutcome::Quit, {first->participants[1]},
                                             kFourDays, {}));
    // Quit, the invitation still waits at Bob and counts; removed, it is withdrawn and its room free.
    expectRefused(capped.findMatch("ann", {2, 2, 0, {"bob"}}), Code::TooManyMatches);
    // Removing the quit match withdraws its invitation outright: Bob can no longer even load it,
    // and Ann may invite him again.
    ASSERT_TRUE(capped.remove("ann", first->matchID));
    expectRefused(capped.loadMatch("bob", first->matchID), Code::NotFound);
    EXPECT_TRUE(capped.findMatch("ann", {2, 2, 0, {"bob"}}));
}

// The invited side's cap holds on every backend: the inviter past it is refused, and an answer frees room.
TEST_F(MatchRulesTest, InvitationsFromOthersAreCappedPerInvitee) {
    // Bob may hold at most two invitations from others at a time.
    MatchRulesOptions options = rules->options();
    options.maximumReceivedInvitations = 2;
    MatchRules capped(*database, options);
    auto first = capped.findMatch("cid", {2, 2, 0, {"bob"}});
    ASSERT_TRUE(first);
    ASSERT_TRUE(capped.findMatch("dan", {2, 2, 0, {"bob"}}));
    // eve's is the third waiting at Bob and is refused, whatever her own counts are.
    expectRefused(capped.findMatch("eve", {2, 2, 0, {"bob"}}), Code::TooManyMatches);
    // Declining one of them frees room for the next inviter.
    ASSERT_TRUE(capped.declineInvite("bob", *first));
    EXPECT_TRUE(capped.findMatch("eve", {2, 2, 0, {"bob"}}));
}

// Invitations from others wait for the player's answer: however many arrive, the player still opens
// matches of their own.
TEST_F(MatchRulesTest, InvitationsFromOthersDoNotUseUpThePlayersOwnRoom) {
    // With Bob's own limit at three, four inviters each send him one invitation, and the
    // invitations are counted against the inviters.
    MatchRulesOptions options = rules->options();
    options.maximumOpenMatches = 3;
    MatchRules capped(*database, options);
    for (const auto* inviter : {"cid", "dan", "eve", "fay"})
        ASSERT_TRUE(capped.findMatch(inviter, {2, 2, 0, {"bob"}})) << inviter;
    EXPECT_TRUE(capped.findMatch("bob", {2, 2, 0, {"ann"}}));
    EXPECT_TRUE(capped.findMatch("bob", {2, 2, 0, {}}));
}

TEST_F(MatchRulesTest, EventsAreRowsPerRecipient) {
    // The endTurn, not findMatch, sends the invitation, and it leaves exactly one event row for
    // Bob.
    auto match = *rules->findMatch("ann", {2, 2, 0, {"bob"}});
    match = *rules->endTurn("ann", match, {match.participants[1]}, kFourDays, {});
    // takeEvents removes what it returns: a second take is empty, and cid never had one.
    EXPECT_EQ(*store->takeEvents("bob"),
              (std::vector<MatchEvent>{{"bob", MatchEventKind::Invitation, match.matchID, true}}));
    EXPECT_TRUE(store->takeEvents("bob")->empty());
    EXPECT_TRUE(store->takeEvents("cid")->empty());
}

TEST_F(MatchRulesTest, AFriendshipIsToldToBothPlayersThroughTheirSharedMatches) {
    // Ann shares one match with Bob and another with cid.
    const auto shared = matchOnBobsTurn();
    auto withCid = *rules->findMatch("ann", {2, 2, 0, {"cid"}});
    withCid = *rules->endTurn("ann", withCid, {withCid.participants[1]}, kFourDays, {});
    // Drains every player's earlier events, so only the friendship's events are left to compare.
    for (const auto* name : {"ann", "bob", "cid"})
        ASSERT_TRUE(store->takeEvents(name));
    // Bob's request and Ann's accept each leave exactly one Turn event per player, for the match
    // they share. Ann's match with cid is not mentioned, and cid is told nothing.
    ASSERT_TRUE(rules->sendFriendRequest("bob", {"ann"}, "rematch?"));
    ASSERT_TRUE(rules->acceptFriendRequest("ann", "bob"));
    for (const auto* name : {"ann", "bob"})
        EXPECT_EQ(*store->takeEvents(name),
                  (std::vector<MatchEvent>{{name, MatchEventKind::Turn, shared.matchID, false}}))
            << name;
    EXPECT_TRUE(store->takeEvents("cid")->empty());
}

// A database written before players' matches were indexed gets its index when it is next opened, so
// no match drops out of its players' lists.
TEST(SqliteMatchStoreIndex, ADatabaseFromBeforeTheIndexIsIndexedOnOpen) {
    // One match invites Bob and one waits open with group value 4; both are written before the
    // index tables are dropped.
    const auto path = freshDatabase("before-index");
    {
        auto store = SqliteMatchStore::open(path).value();
        SingleConnectionDatabase rulesDatabase(*store);
        MatchRules rules(rulesDatabase, {});
        ASSERT_TRUE(rules.registerPlayer("ann", "ann"));
        ASSERT_TRUE(rules.registerPlayer("bob", "bob"));
        ASSERT_TRUE(rules.findMatch("ann", {2, 2, 0, {"bob"}}));
        ASSERT_TRUE(rules.findMatch("ann", {2, 2, 4, {}}));
        // Drops the two index tables directly on the connection, which makes the file look as if
        // those tables had never been created.
        ASSERT_EQ(sqlite3_exec(store->connection(), "DROP TABLE match_seats; DROP TABLE waiting_matches;", nullptr,
                               nullptr, nullptr),
                  SQLITE_OK);
    }
    // Reopening the file must rebuild both indexes from the matches themselves.
    auto store = SqliteMatchStore::open(path).value();
    SingleConnectionDatabase rulesDatabase(*store);
    MatchRules rules(rulesDatabase, {});
    // Ann is back in both matches and Bob in the one he was invited to.
    EXPECT_EQ(rules.matchesForPlayer("ann")->size(), 2u);
    EXPECT_EQ(rules.matchesForPlayer("bob")->size(), 1u);
    // Bob can still find and join Ann's waiting match, so the rebuilt index covers waiting matches
    // as well.
    auto joined = rules.findMatch("bob", {2, 2, 4, {}});
    ASSERT_TRUE(joined);
    EXPECT_EQ(joined->participants[0].playerID, "ann");
}

// Two processes write to one match as fast as they can, each appending its own mark to the data it
// read. Every accepted write must be in the final data, in version order; no refused one may be.
TEST(MatchRulesRace, TwoWritersOnOneFileLoseNothing) {
    // Only Ann and Bob are set up and the match is created; the parent then closes its connection
    // before forking.
    const auto path = freshDatabase("race");
    std::string matchID;
    {
        auto store = SqliteMatchStore::open(path).value();
        MatchRulesOptions options;
        options.matchDataMaximumSize = 64 * 1024;
        SingleConnectionDatabase rulesDatabase(*store);
        MatchRules rules(rulesDatabase, options);
        ASSERT_TRUE(rules.registerPlayer("ann", "ann"));
        ASSERT_TRUE(rules.registerPlayer("bob", "bob"));
        auto match = *rules.findMatch("ann", {2, 2, 0, {"bob"}});
        matchID = match.matchID;
    }
    // Each attempt adds two bytes. 150 attempt numbers still fit in a byte without wrapping, so
    // every write's mark stays unique.
    constexpr int kAttempts = 150;
    // Runs in a child process on its own connection. Each line of its log records the attempt
    // number, whether the save was accepted, and the version it produced.
    auto writer = [&](std::uint8_t mark, const std::filesystem::path& log) {
        auto store = SqliteMatchStore::open(path).value();
        SingleConnectionDatabase rulesDatabase(*store);
        MatchRules rules(rulesDatabase, {});
        FILE* out = std::fopen(log.c_str(), "w");
        for (int i = 0; i < kAttempts; ++i) {
            auto read = rules.loadMatch("ann", matchID);
            // A failed load is skipped without a log line, so that attempt counts as neither
            // accepted nor refused.
            if (!read) continue;
            auto data = read->matchData;
            data.push_back(mark);
            data.push_back(static_cast<std::uint8_t>(i));
            // It is Ann's turn, since the match was never passed. Each save carries the version
            // just loaded, so if the other child wrote in between, the save is refused as stale.
            auto written = rules.saveCurrentTurn("ann", *read, data);
            std::fprintf(out, "%d %d %lld\n", i, written ? 1 : 0,
                         written ? static_cast<long long>(written->version) : 0LL);
        }
        std::fclose(out);
    };
    const auto logA = path.parent_path() / "race-a.log";
    const auto logB = path.parent_path() / "race-b.log";
    pid_t children[2];
    for (int k = 0; k < 2; ++k) {
        // The children run at the same time; both are started before either is waited for.
        children[k] = fork();
        ASSERT_GE(children[k], 0);
        if (children[k] == 0) {
            writer(k == 0 ? 'A' : 'B', k == 0 ? logA : logB);
            // _exit leaves the child without running the parent's exit handlers or test teardown.
            // The child has already closed its log.
            _exit(0);
        }
    }
    // Each child must have exited normally with status 0 before the logs are trusted.
    for (auto child : children) {
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // version -> (mark, attempt) of each accepted write
    std::map<long long, std::pair<std::uint8_t, int>> accepted;
    // (mark, attempt) of each refused save; none of these may appear in the final data.
    std::set<std::pair<std::uint8_t, int>> refused;
    // Reads both logs back, tagging each line with the mark its child appended.
    for (auto [mark, log] : {std::pair<std::uint8_t, std::filesystem::path>{'A', logA}, {'B', logB}}) {
        FILE* in = std::fopen(log.c_str(), "r");
        int attempt, ok;
        long long version;
        while (std::fscanf(in, "%d %d %lld", &attempt, &ok, &version) == 3) {
            if (ok) {
                // Two accepted writes with the same version would mean both had been accepted over
                // the same read.
                EXPECT_TRUE(accepted.emplace(version, std::pair{mark, attempt}).second)
                    << "two writes got version " << version;
            } else {
                refused.emplace(mark, attempt);
            }
        }
        std::fclose(in);
    }
    // A fresh connection reads what both children committed.
    auto store = SqliteMatchStore::open(path).value();
    const auto final = **store->match(matchID);
    // Every accepted write added exactly two bytes, so the data length is twice the number of
    // accepted writes. The version is one more than that count, since the match started at version
    // 1.
    ASSERT_EQ(final.match.matchData.size(), accepted.size() * 2);
    EXPECT_EQ(final.match.version, 1 + static_cast<long long>(accepted.size()));
    std::size_t at = 0;
    // The map is ordered by version, so this walks the data two bytes at a time, expecting each
    // pair in the order the writes were accepted.
    for (const auto& [version, write] : accepted) {
        EXPECT_EQ(final.match.matchData[at], write.first);
        EXPECT_EQ(final.match.matchData[at + 1], static_cast<std::uint8_t>(write.second));
        EXPECT_FALSE(refused.contains(write));
        at += 2;
    }
    // At least one write must have been accepted, or the checks above would pass with nothing to
    // check.
    EXPECT_GT(accepted.size(), 0u);
}

} // namespace
} // namespace velmora::matchservice
