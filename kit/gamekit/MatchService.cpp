/*
 * Gives every MatchService operation a base behaviour that fails with a NotAvailable error, for
 * services that do not override it. Each answer is posted to the main thread with dispatchMain, so
 * it never comes before the method returns, and a null completion is skipped. Operations that
 * return data pass a default-constructed empty result beside the error: an empty vector, or no
 * match. cancelSignIn and registerListener do nothing at all.
 */
#include "kit/gamekit/MatchService.h"

#include "kit/foundation/RunLoop.h"
#include "kit/gamekit/MatchServiceError.h"

namespace kit {

// Builds the NotAvailable error with its fixed message anew for each call; every default here uses
// it.
Error MatchService::notAvailable() {
    return matchServiceError(MatchServiceErrorCode::NotAvailable, "Velmora Online is not available");
}

namespace {
// Value is the completion's first argument type and cannot be deduced, so callers spell it out, as
// in std::optional<TurnBasedMatch> for a MatchCompletion. The completion is moved into the posted
// work and the error is copied into it.
template <class Value, class Completion> void answerNotAvailable(Completion completion, Error error) {
    if (completion) dispatchMain([completion = std::move(completion), error] { completion(Value{}, error); });
}
// Covers ErrorCompletion, which takes only the error; calls that give no template argument resolve
// here, since the template's Value cannot be deduced.
void answerNotAvailable(MatchService::ErrorCompletion completion, Error error) {
    if (completion) dispatchMain([completion = std::move(completion), error] { completion(error); });
}
} // namespace

// The handler gets no sign-in request, only the error, on the main thread.
void MatchService::authenticate(AuthenticateHandler handler) {
    if (handler) dispatchMain([handler = std::move(handler)] { handler(std::nullopt, notAvailable()); });
}
void MatchService::signInWithPlayerName(const std::string&, ErrorCompletion completion) {
    answerNotAvailable(std::move(completion), notAvailable());
}
// Account sign-in fails the same way, and its arguments are ignored.
void MatchService::signInWithAccount(const std::string&, const std::string&, bool,
                                     ErrorCompletion completion) {
    answerNotAvailable(std::move(completion), notAvailable());
}
// There is no sign-in to cancel, and listeners are not kept because this base produces no events.
void MatchService::cancelSignIn() {}
void MatchService::registerListener(std::weak_ptr<MatchServiceListener>) {}
// Player lookups answer with an empty list.
void MatchService::loadPlayers(const std::vector<std::string>&, PlayersCompletion completion) {
    answerNotAvailable<std::vector<GamePlayer>>(std::move(completion), notAvailable());
}
void MatchService::loadPlayerWithAlias(const std::string&, PlayersCompletion completion) {
    answerNotAvailable<std::vector<GamePlayer>>(std::move(completion), notAvailable());
}
void MatchService::loadMatches(MatchesCompletion completion) {
    answerNotAvailable<std::vector<TurnBasedMatch>>(std::move(completion), notAvailable());
}
void MatchService::loadMatch(const std::string&, MatchCompletion completion) {
    // Each match operation answers with std::nullopt, the default-constructed optional.
    answerNotAvailable<std::optional<TurnBasedMatch>>(std::move(completion), notAvailable());
}
void MatchService::findMatch(const MatchRequest&, MatchCompletion completion) {
    answerNotAvailable<std::optional<TurnBasedMatch>>(std::move(completion), notAvailable());
}
void MatchService::matchForInvite(const MatchInvite&, MatchCompletion completion) {
    answerNotAvailable<std::optional<TurnBasedMatch>>(std::move(completion), notAvailable());
}
// Match data and, below, photos answer with empty bytes.
void MatchService::loadMatchData(const TurnBasedMatch&, DataCompletion completion) {
    answerNotAvailable<std::vector<std::uint8_t>>(std::move(completion), notAvailable());
}
void MatchService::saveCurrentTurn(const TurnBasedMatch&, const std::vector<std::uint8_t>&,
                                   MatchCompletion completion) {
    answerNotAvailable<std::optional<TurnBasedMatch>>(std::move(completion), notAvailable());
}
void MatchService::endTurn(const TurnBasedMatch&, const std::vector<Participant>&, double,
                           const std::vector<std::uint8_t>&, MatchCompletion completion) {
    answerNotAvailable<std::optional<TurnBasedMatch>>(std::move(completion), notAvailable());
}
void MatchService::participantQuitInTurn(const TurnBasedMatch&, MatchOutcome, const std::vector<Participant>&,
                                         double, const std::vector<std::uint8_t>&,
                                         MatchCompletion completion) {
    answerNotAvailable<std::optional<TurnBasedMatch>>(std::move(completion), notAvailable());
}
void MatchService::participantQuitOutOfTurn(const TurnBasedMatch&, MatchOutcome, MatchCompletion completion) {
    answerNotAvailable<std::optional<TurnBasedMatch>>(std::move(completion), notAvailable());
}
void MatchService::endMatchInTurn(const TurnBasedMatch&, const std::vector<std::uint8_t>&,
                                  const std::vector<LeaderboardScore>&, MatchCompletion completion) {
    answerNotAvailable<std::optional<TurnBasedMatch>>(std::move(completion), notAvailable());
}
void MatchService::acceptInvite(const TurnBasedMatch&, MatchCompletion completion) {
    answerNotAvailable<std::optional<TurnBasedMatch>>(std::move(completion), notAvailable());
}
void MatchService::declineInvite(const TurnBasedMatch&, MatchCompletion completion) {
    answerNotAvailable<std::optional<TurnBasedMatch>>(std::move(completion), notAvailable());
}
// Removing a match only reports the error and changes nothing.
void MatchService::remove(const TurnBasedMatch&, ErrorCompletion completion) {
    answerNotAvailable(std::move(completion), notAvailable());
}
// Answers with an empty list of scores.
void MatchService::loadScores(const LeaderboardQuery&, ScoresCompletion completion) {
    answerNotAvailable<std::vector<LeaderboardScore>>(std::move(completion), notAvailable());
}
void MatchService::loadPhoto(const std::string&, PhotoSize, DataCompletion completion) {
    answerNotAvailable<std::vector<std::uint8_t>>(std::move(completion), notAvailable());
}
void MatchService::setPhoto(const std::vector<std::uint8_t>&, ErrorCompletion completion) {
    answerNotAvailable(std::move(completion), notAvailable());
}
void MatchService::removePhoto(ErrorCompletion completion) {
    answerNotAvailable(std::move(completion), notAvailable());
}
void MatchService::sendFriendRequest(const std::vector<std::string>&, const std::string&,
                                     ErrorCompletion completion) {
    answerNotAvailable(std::move(completion), notAvailable());
}
// Answers with an empty list of friend requests.
void MatchService::loadFriendRequests(FriendRequestsCompletion completion) {
    answerNotAvailable<std::vector<FriendRequest>>(std::move(completion), notAvailable());
}
void MatchService::acceptFriendRequest(const std::string&, ErrorCompletion completion) {
    answerNotAvailable(std::move(completion), notAvailable());
}

} // namespace kit
