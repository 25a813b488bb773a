/*
 * Drives one bench player through sign-up, joining its match and ending its turns. Each step is a
 * loop that reads what the server stores, acts, and reads again. No answer or a 5xx leads to
 * backOff, which sleeps and lets the step repeat until the silent-answer allowance runs out. Any
 * other refusal calls fail, which raises the shared failures counter so waiting partners stop too.
 * Since a lost answer may still have taken effect, sign-up falls back to signing in, opening looks
 * for an existing match, and turn numbers come from the stored log.
 */
#include "BenchPlayer.h"

#include "TurnLog.h"
#include "kit/gamekit/MatchServiceError.h"
#include "kit/matchwire/MatchJson.h"

#include <chrono>
#include <cstdio>
#include <thread>

namespace velmora::bench {

namespace {

using Code = kit::MatchServiceErrorCode;
using kit::MatchJson;

// A turn's time-out far beyond the run: no turn passes on by itself.
constexpr double kTurnTimeout = 24 * 3600.0;
// About a minute of silence at most, e.g. a server that does not come back.
constexpr int kMostSilentAnswers = 3000;
// A sign-up told to come back later than this meets the server's per-address sign-up limit, not a
// busy moment: waiting it out would stall the run for up to an hour.
constexpr double kLongestSignUpWait = 60;

bool is(const HttpAnswer& answer, Code code) {
    return answer.errorCode == static_cast<int>(code);
}

// Both codes mean the stored match has moved past the copy this player sent; endTurn treats them
// as a cue to read again, not as a failure.
bool isStale(const HttpAnswer& answer) {
    return answer.status == 409 && (is(answer, Code::StaleVersion) || is(answer, Code::NotYourTurn));
}

double millisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

BenchPlayer::BenchPlayer(int index, int port, BenchCounters& counters)
    : index_(index)
    , http_(port, &counters.refusedConnections)
    , counters_(counters) {}

// Every call counts a retry, even the one that gives up. The pause is 10 to 39 ms, spread by index
// and attempt: player 4 on its first silent answer waits 10 + (28 + 3) % 30 = 11 ms. Sign-up,
// opening, accepting and an accepted turn reset silentAnswers_, so the allowance applies to each
// stretch of silence.
bool BenchPlayer::backOff() {
    ++counters_.retries;
    if (++silentAnswers_ > kMostSilentAnswers) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10 + (index_ * 7 + silentAnswers_ * 3) % 30));
    return true;
}

// failed_ lets the callers of matchWith and readMatch tell an answer that already failed from
// plain silence. The failures counter ends every player's waits through stopped().
bool BenchPlayer::fail(const std::string& what, const HttpAnswer& answer) {
    ++counters_.failures;
    failed_ = true;
    std::fprintf(stderr, "matchd bench: player %d: %s: status %d %s\n", index_, what.c_str(), answer.status,
                 MatchJson::write(answer.body).c_str());
    return false;
}

bool BenchPlayer::signUp() {
    char name[32];
    // Index 7 signs up as bench00007 with password bench-password-7. The names depend only on the
    // index, so a retry after a lost answer names the same account.
    std::snprintf(name, sizeof(name), "bench%05d", index_);
    const kit::AccountCredentials credentials{name, "bench-password-" + std::to_string(index_)};
    const auto body = MatchJson::toJson(credentials);
    while (true) {
        auto answer = http_.post("/v1/accounts", body);
        // A create whose answer was lost may have made the account already.
        if (answer.status == 409 && is(answer, Code::NameTaken)) answer = http_.post("/v1/sessions", body);
        if (answer.ok()) {
            auto session = MatchJson::fromJson<kit::AccountSession>(answer.body);
            if (!session) return fail("unreadable session", answer);
            playerID_ = session->player.playerID;
            token_ = session->token;
            http_.setToken(token_);
            silentAnswers_ = 0;
            ++counters_.progress;
            return true;
        }
        // Waits for a 429 are not counted as silent answers, so a player stays here as long as the
        // server keeps asking for a minute or less.
        if (answer.status == 429) {
            if (answer.retryAfter > kLongestSignUpWait)
                return fail("sign-up turned away for " + std::to_string(static_cast<long>(answer.retryAfter)) +
                                " s by the server's sign-ups per address (raise them with --server-arg "
                                "--sign-ups-per-address=N)",
                            answer);
            std::this_thread::sleep_for(std::chrono::seconds(1));
            continue;
        }
        // Any other 4xx is final; silence is retried until backOff gives up.
        if (!answer.unanswered() || !backOff()) return fail("sign-up", answer);
    }
}

bool BenchPlayer::play(const std::string& opponentID, const MatchPlan& plan) {
    const bool joined = plan.inviter ? openMatch(opponentID) : acceptInvitation(opponentID);
    return joined && playTurns(opponentID, plan);
}

std::optional<kit::TurnBasedMatch> BenchPlayer::matchWith(const std::string& opponentID, bool& answered) {
    auto answer = http_.get("/v1/matches");
    // answered is false for status 0 or a 5xx, which the caller retries; a 4xx fails here, and the
    // caller sees failed_.
    answered = !answer.unanswered();
    if (!answer.ok()) {
        if (answered) fail("list of matches", answer);
        return std::nullopt;
    }
    auto matches = MatchJson::listFromJson<kit::TurnBasedMatch>(answer.body["matches"]);
    if (!matches) {
        answered = false;
        fail("unreadable list of matches", answer);
        return std::nullopt;
    }
    for (auto& match : *matches)
        if (match.status != kit::MatchStatus::Ended && match.indexOfPlayer(opponentID)) return match;
    return std::nullopt;
}

bool BenchPlayer::openMatch(const std::string& opponentID) {
    kit::MatchRequest request;
    request.playersToInvite = {opponentID};
    while (true) {
        // A match opened by a request whose answer was lost is there already: never open a second.
        bool answered = false;
        auto existing = matchWith(opponentID, answered);
        if (failed_) return false;
        if (existing) {
            matchID_ = existing->matchID;
            break;
        }
        // Silence while listing retries the listing rather than the find, so the check for an
        // existing match always runs before a new find.
        if (!answered) {
            if (!backOff()) return fail("listing matches", {});
            continue;
        }
        auto found = http_.post("/v1/matches/find", kit::Dictionary{{"request", MatchJson::toJson(request)}});
        if (found.ok()) {
            auto match = MatchJson::fromJson<kit::TurnBasedMatch>(found.body["match"]);
            if (!match) return fail("unreadable match", found);
            matchID_ = match->matchID;
            break;
        }
        // After silence the loop lists again first, so a find that took effect without an answer
        // is picked up rather than repeated.
        if (!found.unanswered() || !backOff()) return fail("opening a match", found);
    }
    silentAnswers_ = 0;
    ++counters_.progress;
    return true;
}

bool BenchPlayer::acceptInvitation(const std::string& opponentID) {
    while (true) {
        bool answered = false;
        auto match = matchWith(opponentID, answered);
        // Also stops when any other player has failed, since the inviter may be the one that
        // failed and will never invite.
        if (failed_ || stopped()) return false;
        if (!answered) {
            if (!backOff()) return fail("listing matches", {});
            continue;
        }
        if (!match) {
            // No invitation yet: waits on the event long poll instead of listing again at once.
            waitForEvents();
            continue;
        }
        const auto* me = match->participantForPlayer(playerID_);
        // Active means the acceptance is stored; it is the only way out of this loop besides
        // failure.
        if (me && me->status == kit::ParticipantStatus::Active) {
            matchID_ = match->matchID;
            silentAnswers_ = 0;
            return true;
        }
        auto accepted = http_.post("/v1/matches/" + match->matchID + "/accept",
                                   kit::Dictionary{{"match", MatchJson::toJson(*match)}});
        // A successful accept is confirmed by listing again, not trusted from this answer.
        if (accepted.ok()) continue;
        // The match changed under this copy; it is counted, and the fresh copy is listed and
        // accepted again if still needed.
        if (accepted.status == 409 && is(accepted, Code::StaleVersion)) {
            ++counters_.refusedStale;
            continue;
        }
        if (!accepted.unanswered() || !backOff()) return fail("accepting the invitation", accepted);
    }
}

std::optional<kit::TurnBasedMatch> BenchPlayer::readMatch(bool& answered) {
    auto answer = http_.get("/v1/matches/" + matchID_);
    answered = !answer.unanswered();
    if (!answer.ok()) {
        if (answered) fail("reading the match", answer);
        return std::nullopt;
    }
    auto match = MatchJson::fromJson<kit::TurnBasedMatch>(answer.body["match"]);
    if (!match) {
        answered = false;
        fail("unreadable match", answer);
        return std::nullopt;
    }
    return std::move(*match);
}

bool BenchPlayer::playTurns(const std::string& opponentID, const MatchPlan& plan) {
    while (true) {
        bool answered = false;
        auto match = readMatch(answered);
        if (failed_ || stopped()) return false;
        if (!match) {
            if (!backOff()) return fail("reading the match", {});
            continue;
        }
        // Progress comes from the turns stored in matchData, so turns written by both players and
        // turns whose answers were lost all count. With totalTurns 20, the loop ends once the log
        // holds 20.
        const int played = TurnLog::turnsIn(match->matchData);
        if (played >= plan.totalTurns) return true;
        const auto* current = match->currentParticipant();
        if (current && current->playerID == playerID_) {
            if (!endTurn(*match, opponentID, plan)) return false;
        } else {
            waitForEvents();
        }
    }
}

bool BenchPlayer::endTurn(const kit::TurnBasedMatch& match, const std::string& opponentID,
                          const MatchPlan& plan) {
    // A log holding 4 turns makes this turn 5.
    const int turn = TurnLog::turnsIn(match.matchData) + 1;
    kit::Participant next;
    next.playerID = opponentID;
    // The turn data is keyed by the match number and the inviter's ID, which both players name
    // alike. It is sent together with the whole stored match, the opponent as the next player and
    // the long time-out.
    const kit::Value body =
        kit::Dictionary{{"match", MatchJson::toJson(match)},
                        {"next", MatchJson::listToJson(std::vector<kit::Participant>{next})},
                        {"timeout", kTurnTimeout},
                        {"data", MatchJson::dataToJson(TurnLog::data(
                                     plan.matchNumber, plan.inviter ? playerID_ : opponentID, turn))}};
    // Latency covers the end-turn request alone, and only accepted turns are recorded.
    const auto start = std::chrono::steady_clock::now();
    auto answer = http_.post("/v1/matches/" + matchID_ + "/end-turn", body);
    if (answer.ok()) {
        turnMilliseconds_.push_back(millisecondsSince(start));
        acknowledgedTurns_ = turn;
        silentAnswers_ = 0;
        ++counters_.turnsAccepted;
        ++counters_.progress;
        return true;
    }
    // Sent again after a lost answer, or raced: what is stored says whose turn it is now.
    if (isStale(answer)) {
        ++counters_.refusedStale;
        return true;
    }
    // Silence returns true while backOff allows it, so playTurns reads the match again before
    // retrying instead of resending this body.
    if (answer.unanswered()) return backOff() || fail("ending a turn", answer);
    return fail("ending a turn", answer);
}

bool BenchPlayer::stopped() const {
    // A partner that failed would leave this player waiting for ever.
    return counters_.failures > 0;
}

void BenchPlayer::waitForEvents() {
    // Wakes as soon as the partner's write lands; any answer (or none) means: read the match again.
    auto answer = http_.get("/v1/events?wait=1");
    // The backOff result is not used here; the count it raises makes a later backOff give up.
    if (answer.unanswered()) backOff();
    // Turned away from waiting (too many at once): a short pause before the match is read again.
    if (answer.status == 429) std::this_thread::sleep_for(std::chrono::milliseconds(200));
}

} // namespace velmora::bench
