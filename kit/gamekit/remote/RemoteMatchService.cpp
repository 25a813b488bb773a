/*
 * Implements the match service against the HTTP match server. Every request goes through send,
 * which runs the blocking RemoteCall on a serial queue and hands its answer back on the main
 * thread. Before doing so it uses the answer to notice a rejected token, wake the event poll and
 * update the shared unreachable flag. sendSignedIn guards calls that need a session, while
 * sendForMatch, sendForError and sendForList decode the answer into the shape each completion
 * takes. Sign-in state lives in local_, token_ and a profile file that ties the token to its
 * address; becomeSignedIn starts a RemoteEventLoop, and tokenRejected and signOut reset it.
 */
#include "kit/gamekit/remote/RemoteMatchService.h"

#include "kit/foundation/DispatchQueue.h"
#include "kit/foundation/FileIO.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/PercentEncoding.h"
#include "kit/foundation/RunLoop.h"
#include "kit/gamekit/MatchServiceError.h"
#include "kit/gamekit/remote/MatchServerAddress.h"
#include "kit/gamekit/remote/MatchServerObjectStore.h"
#include "kit/gamekit/remote/RemoteCall.h"
#include "kit/gamekit/remote/RemoteEventLoop.h"
#include "kit/graphics/PictureFile.h"
#include "kit/matchwire/MatchJson.h"

#include <iterator>
#include <utility>

namespace kit {

namespace {

// Every request, and the squaring of a photo, is queued on the serial queue of this name.
constexpr const char* kRequestQueue = "velmora.online.requests";
// The limit passed to readTextFile when the kept token is read.
constexpr std::size_t kMaximumProfileBytes = 8192;

Error notSignedIn() {
    return matchServiceError(MatchServiceErrorCode::NotAuthenticated, "Sign in to Velmora Online first");
}

// The ID is percent-encoded. An empty action leaves the match's own path, which loadMatch and
// remove use.
std::string matchPath(const std::string& matchID, const std::string& action = {}) {
    return "/v1/matches/" + percentEncoded(matchID) + (action.empty() ? "" : "/" + action);
}

RemoteCall post(std::string path, Dictionary body) {
    return RemoteCall{"POST", std::move(path), Value(std::move(body))};
}

RemoteCall get(std::string path) {
    return RemoteCall{"GET", std::move(path), std::nullopt};
}

} // namespace

RemoteMatchService::RemoteMatchService(RemoteMatchServiceOptions options)
    : options_(std::move(options)) {
    while (options_.address.ends_with('/'))
        options_.address.pop_back();
}

RemoteMatchService::~RemoteMatchService() = default;

// The store holds the service only weakly, so it never keeps it alive. Once the service is gone,
// or nobody is signed in, the access has no token and uploads are refused.
std::shared_ptr<ObjectStore> RemoteMatchService::sharedObjectStore() {
    return std::make_shared<MatchServerObjectStore>([weak = weak_from_this()] {
        auto self = weak.lock();
        if (!self) return MatchServerAccess{};
        return MatchServerAccess{self->options_.address, self->local_.isAuthenticated ? self->token_ : std::string()};
    });
}

// Requests ------------------------------------------------------------------------------------------------

void RemoteMatchService::send(RemoteCall call, const std::string& token, Answer answer) {
    // Address and timeout are copied when the request is queued, so a later setAddress does not
    // redirect a request already waiting.
    DispatchQueue::serial(kRequestQueue)
        .async([weak = weak_from_this(), call = std::move(call), token, address = options_.address,
                timeout = options_.requestTimeout, answer = std::move(answer)] {
            auto result = call.sendTo(address, token, timeout);
            // sentWith is the token this request used. Comparing it with the current token keeps
            // an old request's refusal from ending a newer session.
            dispatchMain([weak, result = std::move(result), answer, sentWith = token] {
                // A token refused while signed in with it has expired or was revoked.
                if (auto self = weak.lock()) {
                    if (!result &&
                        isMatchServiceError(result.error(), MatchServiceErrorCode::NotAuthenticated) &&
                        self->local_.isAuthenticated && sentWith == self->token_)
                        self->tokenRejected();
                    // The server answers again: the event poll need not wait out its back-off.
                    if (result && self->events_) self->events_->retryNow();
                    *self->unreachable_ =
                        !result && isMatchServiceError(result.error(), MatchServiceErrorCode::NotAvailable);
                }
                // Called even when the service is gone, so the caller is still answered.
                answer(result);
            });
        });
}

void RemoteMatchService::sendSignedIn(RemoteCall call, Answer answer) {
    if (!local_.isAuthenticated) {
        // A kept sign-in the server has not confirmed yet (out of reach, or slow to answer): a kept turn
        // waits for it, it is not refused.
        auto refusal = storedToken() ? matchServiceError(MatchServiceErrorCode::NotAvailable,
                                                         "Velmora Online has not confirmed the sign-in yet")
                                     : notSignedIn();
        // The refusal goes through the main run loop, as a sent request's answer does, so the
        // completion never runs inside the caller's own call.
        dispatchMain([answer = std::move(answer), refusal] { answer(refusal); });
        return;
    }
    send(std::move(call), token_, std::move(answer));
}

void RemoteMatchService::sendForMatch(RemoteCall call, MatchCompletion completion) {
    // An empty completion still sends the request; only its answer is dropped.
    sendSignedIn(std::move(call), [completion = std::move(completion)](const Expected<Value>& answer) {
        if (!completion) return;
        if (!answer) return completion(std::nullopt, answer.error());
        // A success without a readable "match" fails with the decode error, so the completion gets
        // either a match or an error.
        auto match = MatchJson::fromJson<TurnBasedMatch>((*answer)["match"]);
        if (!match) return completion(std::nullopt, match.error());
        completion(std::move(*match), std::nullopt);
    });
}

void RemoteMatchService::sendForError(RemoteCall call, ErrorCompletion completion) {
    sendSignedIn(std::move(call), [completion = std::move(completion)](const Expected<Value>& answer) {
        if (!completion) return;
        completion(answer ? std::nullopt : std::optional<Error>(answer.error()));
    });
}

template <class T, class Completion>
void RemoteMatchService::sendForList(RemoteCall call, const char* field, Completion completion) {
    sendSignedIn(std::move(call), [field, completion = std::move(completion)](const Expected<Value>& answer) {
        if (!completion) return;
        if (!answer) return completion({}, answer.error());
        auto items = MatchJson::listFromJson<T>((*answer)[field]);
        if (!items) return completion({}, items.error());
        completion(std::move(*items), std::nullopt);
    });
}

// Sign-in ------------------------------------------------------------------------------------------------

void RemoteMatchService::answerHandler(std::optional<SignInRequest> request, std::optional<Error> error) {
    // Without a handler from authenticate the answer is dropped. The handler is copied into the
    // posted call, so a later authenticate that replaces handler_ does not take over this answer.
    if (!handler_) return;
    dispatchMain([handler = handler_, request, error] { handler(request, error); });
}

void RemoteMatchService::askForAccount() {
    // Marks an account request as pending, so cancelSignIn can answer it; becomeSignedIn clears
    // the mark.
    signInRequested_ = true;
    answerHandler(SignInRequest{SignInKind::Account}, std::nullopt);
}

void RemoteMatchService::authenticate(AuthenticateHandler handler) {
    handler_ = std::move(handler);
    // Already signed in: the handler is answered with neither a request nor an error.
    if (local_.isAuthenticated) return answerHandler(std::nullopt, std::nullopt);
    auto token = storedToken();
    if (!token) return askForAccount();
    // The kept token is checked with the server before it is used. Until then local_ stays signed
    // out, so sendSignedIn refuses with NotAvailable rather than NotAuthenticated.
    send(get("/v1/me"), *token,
         [weak = weak_from_this(), token = *token, sentTo = options_.address](const Expected<Value>& answer) {
             auto self = weak.lock();
             // Another server now: this token belongs to the old one.
             if (!self || sentTo != self->options_.address) return;
             self->storedTokenChecked(answer, token);
         });
}

void RemoteMatchService::signInWithAccount(const std::string& name, const std::string& password,
                                           bool createAccount, ErrorCompletion completion) {
    // Sent with an empty token, so no Authorization header goes with a sign-in.
    auto body = MatchJson::toJson(AccountCredentials{name, password});
    RemoteCall call{"POST", createAccount ? "/v1/accounts" : "/v1/sessions", std::move(body)};
    send(std::move(call), {},
         [weak = weak_from_this(), completion = std::move(completion),
          sentTo = options_.address](const Expected<Value>& answer) {
             // finish answers the caller on every path, including when the service is gone.
             auto finish = [&](std::optional<Error> error) {
                 if (completion) completion(std::move(error));
             };
             if (!answer) return finish(answer.error());
             auto session = MatchJson::fromJson<AccountSession>(*answer);
             if (!session) return finish(session.error());
             if (auto self = weak.lock()) {
                 // The token is bound to the server that gave it, never kept for another.
                 if (sentTo != self->options_.address)
                     return finish(matchServiceError(MatchServiceErrorCode::Cancelled,
                                                     "The server changed during the sign-in"));
                 // The token is kept on disk before the session starts, so the next start finds
                 // it.
                 self->storeToken(session->token);
                 self->becomeSignedIn(std::move(session->player), std::move(session->token));
             }
             finish(std::nullopt);
         });
}

void RemoteMatchService::storedTokenChecked(const Expected<Value>& answer, const std::string& token) {
    // A confirmed token whose player cannot be read is reported as an error but kept, so the next
    // authenticate checks it again.
    if (answer) {
        auto player = MatchJson::fromJson<GamePlayer>((*answer)["player"]);
        if (player) return becomeSignedIn(std::move(*player), token);
        return answerHandler(std::nullopt, player.error());
    }
    // Only a NotAuthenticated refusal discards the kept token. Other errors, such as an
    // unreachable server, keep it for the next try.
    if (isMatchServiceError(answer.error(), MatchServiceErrorCode::NotAuthenticated)) {
        forgetToken();
        return askForAccount();
    }
    answerHandler(std::nullopt, answer.error());
}

std::optional<Error> RemoteMatchService::setAddress(const std::string& address) {
    // While signed in the address stays fixed, since the token and the event loop belong to the
    // current server.
    if (local_.isAuthenticated)
        return matchServiceError(MatchServiceErrorCode::InvalidState,
                                 "Sign out of Velmora Online before changing the server");
    // A refused address comes back as the MatchServerAddress error, whose code names the broken
    // rule. Only the normalized text is kept.
    auto checked = MatchServerAddress::parseForSignIn(address, options_.allowPlainHttp);
    if (!checked) return checked.error();
    options_.address = checked->text;
    return std::nullopt;
}

void RemoteMatchService::cancelSignIn() {
    // Only a pending account request is cancelled, so a second call does nothing.
    if (!signInRequested_) return;
    signInRequested_ = false;
    answerHandler(std::nullopt, matchServiceError(MatchServiceErrorCode::Cancelled, "Sign-in was cancelled"));
}

void RemoteMatchService::signOut(ErrorCompletion completion) {
    // The token is taken out first, so the DELETE below can still carry it after the local state
    // is cleared.
    const std::string token = std::exchange(token_, {});
    // Forgotten here first: the player is signed out even when the server cannot be reached.
    const bool wasSignedIn = local_.isAuthenticated;
    events_.reset();
    local_ = {};
    forgetToken();
    if (wasSignedIn) NotificationCenter::sharedInstance().post(kAuthenticationDidChangeNotification, this);
    // Signing out asks for an account again at once, as tokenRejected does.
    askForAccount();
    if (completion) dispatchMain([completion] { completion(std::nullopt); });
    // With no token there is no server session to end.
    if (token.empty()) return;
    // The result is only logged; a failure does not undo the local sign-out.
    send(RemoteCall{"DELETE", "/v1/sessions", std::nullopt}, token, [](const Expected<Value>& answer) {
        if (!answer)
            logWarning("Velmora Online: the session ends on its own later: " + answer.error().message);
    });
}

void RemoteMatchService::becomeSignedIn(GamePlayer player, std::string token) {
    signInRequested_ = false;
    // A player with no display name shows the alias instead.
    if (player.displayName.empty()) player.displayName = player.alias;
    local_ = {std::move(player), true};
    token_ = std::move(token);
    answerHandler(std::nullopt, std::nullopt);
    NotificationCenter::sharedInstance().post(kAuthenticationDidChangeNotification, this);
    // The loop's callbacks hold only a weak pointer, so a loop that outlives the service calls
    // nothing.
    std::weak_ptr<RemoteMatchService> weak = weak_from_this();
    // Assigning events_ destroys any previous loop, which stops it.
    events_ = std::make_unique<RemoteEventLoop>(
        RemoteEventLoopOptions{options_.address, token_, options_.eventWait, options_.eventRetryBackoff,
                               unreachable_},
        [weak](const MatchEvent& event, const TurnBasedMatch& match) {
            if (auto self = weak.lock()) self->deliver(event, match);
        },
        [weak] {
            if (auto self = weak.lock()) self->tokenRejected();
        });
}

void RemoteMatchService::tokenRejected() {
    logInfo("Velmora Online: the session has ended; signing in again");
    // Resetting events_ stops the loop, and anything it has already posted is dropped, before the
    // token is cleared and the sign-out is announced.
    events_.reset();
    token_.clear();
    local_ = {};
    forgetToken();
    NotificationCenter::sharedInstance().post(kAuthenticationDidChangeNotification, this);
    askForAccount();
}

// The token file keeps the address it belongs to: a token is never sent to another server.
std::optional<std::string> RemoteMatchService::storedToken() const {
    // A read or parse failure, a different address or an empty token all count as no kept token.
    auto text = readTextFile(options_.profilePath, kMaximumProfileBytes);
    if (!text) return std::nullopt;
    auto profile = MatchJson::parseObject(*text);
    if (!profile || (*profile)["address"].asString() != options_.address) return std::nullopt;
    auto token = (*profile)["token"].asString();
    if (token.empty()) return std::nullopt;
    return token;
}

void RemoteMatchService::storeToken(const std::string& token) const {
    // Written through a private temporary file, so the token is never readable by others.
    auto saved = writeFileAtomically(
        options_.profilePath, MatchJson::write(Dictionary{{"address", options_.address}, {"token", token}}));
    // A failed write is only logged; the session goes on for this run.
    if (!saved)
        logWarning("Velmora Online: the sign-in is not kept for the next start: " + saved.error().message);
}

void RemoteMatchService::forgetToken() const {
    std::error_code error;
    // The error_code overload does not throw, and a file that is not there is no error, so
    // forgetting twice stays silent.
    std::filesystem::remove(options_.profilePath, error);
    if (error) logWarning("Velmora Online: the kept sign-in could not be removed: " + error.message());
}

// Events --------------------------------------------------------------------------------------------------

void RemoteMatchService::registerListener(std::weak_ptr<MatchServiceListener> listener) {
    // Listeners are held weakly and never removed here; deliver skips dead ones.
    listeners_.push_back(std::move(listener));
}

void RemoteMatchService::deliver(const MatchEvent& event, const TurnBasedMatch& match) {
    // Iterates a copy, so a listener that registers another while being told does not invalidate
    // the loop.
    for (const auto& weak : std::vector(listeners_)) {
        auto listener = weak.lock();
        if (!listener) continue;
        // The program is already in front when it polls: no event brings it there.
        if (event.kind == MatchEventKind::Ended)
            listener->matchEnded(local_.player.playerID, match);
        else
            listener->receivedTurnEventForMatch(local_.player.playerID, match, false);
    }
}

// Calls ---------------------------------------------------------------------------------------------------

void RemoteMatchService::loadPlayers(const std::vector<std::string>& playerIDs,
                                     PlayersCompletion completion) {
    // For example, IDs "a" and "b" give "ids=a,b". Each ID is encoded on its own. An empty list
    // sends "ids=" with nothing after it.
    std::string ids;
    for (const auto& id : playerIDs)
        ids += (ids.empty() ? "" : ",") + percentEncoded(id);
    sendForList<GamePlayer>(get("/v1/players?ids=" + ids), "players", std::move(completion));
}

void RemoteMatchService::loadPlayerWithAlias(const std::string& alias, PlayersCompletion completion) {
    sendForList<GamePlayer>(get("/v1/players?alias=" + percentEncoded(alias)), "players",
                            std::move(completion));
}

void RemoteMatchService::loadMatches(MatchesCompletion completion) {
    loadMatchPages({}, {}, std::move(completion));
}

void RemoteMatchService::loadMatchPages(std::vector<TurnBasedMatch> loaded, std::string after,
                                        MatchesCompletion completion) {
    // A part of the list is never answered as the list: the game drops the matches it does not see.
    auto path = after.empty() ? std::string("/v1/matches") : "/v1/matches?after=" + percentEncoded(after);
    // Each page is a new request, and `loaded` carries the matches gathered so far into the next
    // one.
    sendSignedIn(get(std::move(path)), [weak = weak_from_this(), loaded = std::move(loaded), after,
                                        completion = std::move(completion)](const Expected<Value>& answer) mutable {
        if (!completion) return;
        if (!answer) return completion({}, answer.error());
        auto page = MatchJson::listFromJson<TurnBasedMatch>((*answer)["matches"]);
        if (!page) return completion({}, page.error());
        loaded.insert(loaded.end(), std::make_move_iterator(page->begin()), std::make_move_iterator(page->end()));
        const auto& next = (*answer)["next"];
        // A null "next" ends the list, and the whole gathered list is answered once.
        if (next.isNull()) return completion(std::move(loaded), std::nullopt);
        // A "next" that is not a string, is empty or repeats the cursor just used would page
        // forever, so the whole load fails instead of answering a part.
        if (!next.isString() || next.asString().empty() || next.asString() == after)
            return completion({}, matchServiceError(MatchServiceErrorCode::Unknown,
                                                    "The server's list of matches does not go on"));
        auto self = weak.lock();
        // With the service gone no further page is asked for, and the completion is never called.
        if (!self) return;
        self->loadMatchPages(std::move(loaded), next.asString(), std::move(completion));
    });
}

void RemoteMatchService::loadMatch(const std::string& matchID, MatchCompletion completion) {
    sendForMatch(get(matchPath(matchID)), std::move(completion));
}

void RemoteMatchService::findMatch(const MatchRequest& request, MatchCompletion completion) {
    sendForMatch(post("/v1/matches/find", {{"request", MatchJson::toJson(request)}}), std::move(completion));
}

void RemoteMatchService::matchForInvite(const MatchInvite& invite, MatchCompletion completion) {
    sendForMatch(post("/v1/matches/for-invite", {{"invite", MatchJson::toJson(invite)}}),
                 std::move(completion));
}

void RemoteMatchService::loadMatchData(const TurnBasedMatch& match, DataCompletion completion) {
    sendSignedIn(get(matchPath(match.matchID, "data")),
                 [completion = std::move(completion)](const Expected<Value>& answer) {
                     if (!completion) return;
                     if (!answer) return completion({}, answer.error());
                     auto data = MatchJson::dataFromJson((*answer)["data"]);
                     if (!data) return completion({}, data.error());
                     completion(std::move(*data), std::nullopt);
                 });
}

void RemoteMatchService::saveCurrentTurn(const TurnBasedMatch& match, const std::vector<std::uint8_t>& data,
                                         MatchCompletion completion) {
    sendForMatch(post(matchPath(match.matchID, "save"),
                      {{"match", MatchJson::toJson(match)}, {"data", MatchJson::dataToJson(data)}}),
                 std::move(completion));
}

void RemoteMatchService::endTurn(const TurnBasedMatch& match,
                                 const std::vector<Participant>& nextParticipants, double turnTimeout,
                                 const std::vector<std::uint8_t>& data, MatchCompletion completion) {
    sendForMatch(
        post(matchPath(match.matchID, "end-turn"), {{"match", MatchJson::toJson(match)},
                                                    {"next", MatchJson::listToJson(nextParticipants)},
                                                    {"timeout", turnTimeout},
                                                    {"data", MatchJson::dataToJson(data)}}),
        std::move(completion));
}

void RemoteMatchService::participantQuitInTurn(const TurnBasedMatch& match, MatchOutcome outcome,
                                               const std::vector<Participant>& nextParticipants,
                                               double turnTimeout, const std::vector<std::uint8_t>& data,
                                               MatchCompletion completion) {
    // The outcome is sent as its integer value.
    sendForMatch(
        post(matchPath(match.matchID, "quit-in-turn"), {{"match", MatchJson::toJson(match)},
                                                        {"outcome", static_cast<int>(outcome)},
                                                        {"next", MatchJson::listToJson(nextParticipants)},
                                                        {"timeout", turnTimeout},
                                                        {"data", MatchJson::dataToJson(data)}}),
        std::move(completion));
}

void RemoteMatchService::participantQuitOutOfTurn(const TurnBasedMatch& match, MatchOutcome outcome,
                                                  MatchCompletion completion) {
    sendForMatch(post(matchPath(match.matchID, "quit-out-of-turn"),
                      {{"match", MatchJson::toJson(match)}, {"outcome", static_cast<int>(outcome)}}),
                 std::move(completion));
}

void RemoteMatchService::endMatchInTurn(const TurnBasedMatch& match, const std::vector<std::uint8_t>& data,
                                        const std::vector<LeaderboardScore>& scores,
                                        MatchCompletion completion) {
    sendForMatch(post(matchPath(match.matchID, "end"), {{"match", MatchJson::toJson(match)},
                                                        {"data", MatchJson::dataToJson(data)},
                                                        {"scores", MatchJson::listToJson(scores)}}),
                 std::move(completion));
}

void RemoteMatchService::acceptInvite(const TurnBasedMatch& match, MatchCompletion completion) {
    sendForMatch(post(matchPath(match.matchID, "accept"), {{"match", MatchJson::toJson(match)}}),
                 std::move(completion));
}

void RemoteMatchService::declineInvite(const TurnBasedMatch& match, MatchCompletion completion) {
    sendForMatch(post(matchPath(match.matchID, "decline"), {{"match", MatchJson::toJson(match)}}),
                 std::move(completion));
}

void RemoteMatchService::remove(const TurnBasedMatch& match, ErrorCompletion completion) {
    // Only success or failure is reported; the answer's body is ignored.
    sendForError(RemoteCall{"DELETE", matchPath(match.matchID), std::nullopt}, std::move(completion));
}

void RemoteMatchService::loadScores(const LeaderboardQuery& query, ScoresCompletion completion) {
    sendForList<LeaderboardScore>(post("/v1/scores/query", {{"query", MatchJson::toJson(query)}}), "scores",
                                  std::move(completion));
}

void RemoteMatchService::sendFriendRequest(const std::vector<std::string>& recipientIDs,
                                           const std::string& message, ErrorCompletion completion) {
    sendForError(post("/v1/friend-requests",
                      {{"recipients", MatchJson::stringsToJson(recipientIDs)}, {"message", message}}),
                 std::move(completion));
}

void RemoteMatchService::loadFriendRequests(FriendRequestsCompletion completion) {
    sendForList<FriendRequest>(get("/v1/friend-requests"), "requests", std::move(completion));
}

void RemoteMatchService::acceptFriendRequest(const std::string& senderID, ErrorCompletion completion) {
    // Sent with an empty object as the body, so the request still carries a JSON Content-Type.
    sendForError(post("/v1/friend-requests/" + percentEncoded(senderID) + "/accept", {}),
                 std::move(completion));
}

// Photos ----------------------------------------------------------------------------------------------

void RemoteMatchService::loadPhoto(const std::string& playerID, PhotoSize size, DataCompletion completion) {
    RemoteCall call = get("/v1/players/" + percentEncoded(playerID) +
                          (size == PhotoSize::Small ? "/photo?size=small" : "/photo?size=normal"));
    // The answer is taken as raw bytes, so sendTo never parses it as JSON.
    call.answersBytes = true;
    sendSignedIn(std::move(call), [completion = std::move(completion)](const Expected<Value>& answer) {
        if (!completion) return;
        // A player without a photo is no failure: the caller shows the initials.
        if (!answer && isMatchServiceError(answer.error(), MatchServiceErrorCode::NotFound))
            return completion({}, std::nullopt);
        if (!answer) return completion({}, answer.error());
        // A success that is not Data is reported as Unknown.
        if (!answer->isData()) return completion({}, matchServiceError(MatchServiceErrorCode::Unknown, "No photo came"));
        completion(answer->asData(), std::nullopt);
    });
}

void RemoteMatchService::setPhoto(const std::vector<std::uint8_t>& pictureFile, ErrorCompletion completion) {
    // Not signed in: an empty call through sendForError gets the same refusal any signed-in call
    // would, without squaring the picture.
    if (!local_.isAuthenticated) return sendForError({}, std::move(completion));
    // Squaring runs on the request queue, off the main thread, behind any requests already queued.
    DispatchQueue::serial(kRequestQueue).async([weak = weak_from_this(), pictureFile, completion] {
        // The server checks the photo and squares it again; the client sends what its body limit takes.
        auto square =
            PictureFile::squareJPEG(pictureFile, photoSide(PhotoSize::Normal), kMaximumPhotoFileBytes);
        // Any squaring failure becomes InvalidPhoto with its message kept.
        if (!square) square = matchServiceError(MatchServiceErrorCode::InvalidPhoto, square.error().message);
        dispatchMain([weak, square = std::move(square), completion] {
            auto self = weak.lock();
            if (!square || !self) {
                // A good square with the service gone reports not signed in.
                if (completion) completion(square ? notSignedIn() : square.error());
                return;
            }
            // The upload goes through sendSignedIn, so a sign-out during squaring refuses it.
            self->uploadPhoto(*square, completion);
        });
    });
}

void RemoteMatchService::uploadPhoto(std::vector<std::uint8_t> square, ErrorCompletion completion) {
    RemoteCall call{"PUT", "/v1/photo", Value(Data(std::move(square)))};
    sendSignedIn(std::move(call), [weak = weak_from_this(), completion](const Expected<Value>& answer) {
        auto self = weak.lock();
        // The version the server answers is kept on the local player.
        if (answer && self) self->local_.player.photoVersion = (*answer)["photoVersion"].asString();
        if (completion) completion(answer ? std::nullopt : std::optional<Error>(answer.error()));
    });
}

void RemoteMatchService::removePhoto(ErrorCompletion completion) {
    sendSignedIn(RemoteCall{"DELETE", "/v1/photo", std::nullopt},
                 [weak = weak_from_this(), completion](const Expected<Value>& answer) {
                     auto self = weak.lock();
                     // A removed photo clears the local version.
                     if (answer && self) self->local_.player.photoVersion.clear();
                     if (completion) completion(answer ? std::nullopt : std::optional<Error>(answer.error()));
                 });
}

} // namespace kit
