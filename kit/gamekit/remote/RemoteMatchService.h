// The match service on a server, over HTTP with JSON: an account name and password sign in and give
// a bearer token, kept in the profile for the next start; every call is a request made off the main
// thread whose answer comes back on it; events come by a long poll while signed in.
#pragma once

#include "kit/foundation/RetryBackoff.h"
#include "kit/foundation/Value.h"
#include "kit/gamekit/MatchEvent.h"
#include "kit/gamekit/MatchService.h"

#include <atomic>
#include <filesystem>
#include <memory>

namespace kit {

class RemoteEventLoop;
struct RemoteCall;

struct RemoteMatchServiceOptions {
    // "http(s)://host:port", without a path.
    std::string address;
    // The profile's file that keeps the token (readable by its owner only).
    std::filesystem::path profilePath;
    // Plain http to other computers, for a setAddress (the address above is taken as checked).
    bool allowPlainHttp = false;
    double requestTimeout = 30;
    // Long poll of the events (seconds the server may hold it) and the back-off after errors.
    double eventWait = 25;
    RetryBackoff eventRetryBackoff;
};

/// Made with `std::make_shared`: answers that come back after the service has gone leave it alone.
class RemoteMatchService : public MatchService, public std::enable_shared_from_this<RemoteMatchService> {
public:
    explicit RemoteMatchService(RemoteMatchServiceOptions options);
    ~RemoteMatchService() override;

    void authenticate(AuthenticateHandler handler) override;
    void signInWithAccount(const std::string& name, const std::string& password, bool createAccount,
                           ErrorCompletion completion) override;
    SignInKind signInKind() const override { return SignInKind::Account; }
    void cancelSignIn() override;
    // The token is forgotten at once, then ended on the server when it can be reached.
    void signOut(ErrorCompletion completion) override;
    LocalPlayer localPlayer() const override { return local_; }
    std::string location() const override { return options_.address; }
    bool isUnreachable() const override { return *unreachable_; }
    // The server keeps replays too: uploads go with the signed-in player's token.
    std::shared_ptr<ObjectStore> sharedObjectStore() override;
    /// Points the service at another server, with the rules of the setting (see `MatchServerAddress`):
    /// a refused address answers an error of `kMatchServerAddressErrorDomain` and changes nothing; so
    /// does any address while signed in (`InvalidState`). A kept token stays bound to its own server.
    std::optional<Error> setAddress(const std::string& address);

    void registerListener(std::weak_ptr<MatchServiceListener> listener) override;

    void loadPlayers(const std::vector<std::string>& playerIDs, PlayersCompletion completion) override;
    void loadPlayerWithAlias(const std::string& alias, PlayersCompletion completion) override;
    void loadMatches(MatchesCompletion completion) override;
    void loadMatch(const std::string& matchID, MatchCompletion completion) override;
    void findMatch(const MatchRequest& request, MatchCompletion completion) override;
    void matchForInvite(const MatchInvite& invite, MatchCompletion completion) override;
    void loadMatchData(const TurnBasedMatch& match, DataCompletion completion) override;
    void saveCurrentTurn(const TurnBasedMatch& match, const std::vector<std::uint8_t>& data,
                         MatchCompletion completion) override;
    void endTurn(const TurnBasedMatch& match, const std::vector<Participant>& nextParticipants,
                 double turnTimeout, const std::vector<std::uint8_t>& data,
                 MatchCompletion completion) override;
    void participantQuitInTurn(const TurnBasedMatch& match, MatchOutcome outcome,
                               const std::vector<Participant>& nextParticipants, double turnTimeout,
                               const std::vector<std::uint8_t>& data, MatchCompletion completion) override;
    void participantQuitOutOfTurn(const TurnBasedMatch& match, MatchOutcome outcome,
                                  MatchCompletion completion) override;
    void endMatchInTurn(const TurnBasedMatch& match, const std::vector<std::uint8_t>& data,
                        const std::vector<LeaderboardScore>& scores, MatchCompletion completion) override;
    void acceptInvite(const TurnBasedMatch& match, MatchCompletion completion) override;
    void declineInvite(const TurnBasedMatch& match, MatchCompletion completion) override;
    void remove(const TurnBasedMatch& match, ErrorCompletion completion) override;
    void loadScores(const LeaderboardQuery& query, ScoresCompletion completion) override;
    void sendFriendRequest(const std::vector<std::string>& recipientIDs, const std::string& message,
                           ErrorCompletion completion) override;
    void loadFriendRequests(FriendRequestsCompletion completion) override;
    void acceptFriendRequest(const std::string& senderID, ErrorCompletion completion) override;
    void loadPhoto(const std::string& playerID, PhotoSize size, DataCompletion completion) override;
    // The picture is squared here first (off the main thread) and checked again by the server.
    void setPhoto(const std::vector<std::uint8_t>& pictureFile, ErrorCompletion completion) override;
    void removePhoto(ErrorCompletion completion) override;

private:
    using Answer = std::function<void(const Expected<Value>& answer)>;

    // Sends `call` on the request queue and hands its answer to `answer` on the main thread.
    void send(RemoteCall call, const std::string& token, Answer answer);
    // The same for a signed-in call; refused at once when nobody is signed in.
    void sendSignedIn(RemoteCall call, Answer answer);
    void sendForMatch(RemoteCall call, MatchCompletion completion);
    void sendForError(RemoteCall call, ErrorCompletion completion);
    void uploadPhoto(std::vector<std::uint8_t> square, ErrorCompletion completion);
    // The match list's pages from the one after `after` (empty: the first), added to `loaded`; the
    // completion gets the whole list, or the first error and nothing.
    void loadMatchPages(std::vector<TurnBasedMatch> loaded, std::string after, MatchesCompletion completion);
    template <class T, class Completion>
    void sendForList(RemoteCall call, const char* field, Completion completion);

    void answerHandler(std::optional<SignInRequest> request, std::optional<Error> error);
    void askForAccount();
    // The server's answer about the token kept from the last start.
    void storedTokenChecked(const Expected<Value>& answer, const std::string& token);
    void becomeSignedIn(GamePlayer player, std::string token);
    // The server no longer takes the token: the player signs in again.
    void tokenRejected();
    void deliver(const MatchEvent& event, const TurnBasedMatch& match);

    std::optional<std::string> storedToken() const;
    void storeToken(const std::string& token) const;
    void forgetToken() const;

    RemoteMatchServiceOptions options_;
    LocalPlayer local_;
    std::string token_;
    AuthenticateHandler handler_;
    bool signInRequested_ = false;
    std::vector<std::weak_ptr<MatchServiceListener>> listeners_;
    std::unique_ptr<RemoteEventLoop> events_;
    // Written by request answers (main thread) and the event poll (its own thread): the latest wins.
    std::shared_ptr<std::atomic<bool>> unreachable_ = std::make_shared<std::atomic<bool>>(false);
};

} // namespace kit
