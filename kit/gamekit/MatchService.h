// The turn-based match service: sign-in, players, matches, turns, invitations, scores, friends.
// Every completion is called once, on the main thread. The base answers "not available" to every
// call; a backend overrides what it provides.
#pragma once

#include "kit/foundation/Expected.h"
#include "kit/gamekit/GamePlayer.h"
#include "kit/gamekit/LeaderboardScore.h"
#include "kit/gamekit/MatchRequest.h"
#include "kit/gamekit/MatchServiceListener.h"
#include "kit/gamekit/PhotoSize.h"
#include "kit/gamekit/TurnBasedMatch.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {

class ObjectStore;

// What the service needs from the player to sign in; the program shows its own screen for it.
// ChoosePlayerName: a name, once, on this computer. Account: an account name and password on a
// server (or a new account made with them).
enum class SignInKind { ChoosePlayerName, Account };

struct SignInRequest {
    SignInKind kind = SignInKind::ChoosePlayerName;
};

struct LocalPlayer {
    GamePlayer player;
    bool isAuthenticated = false;
};

class MatchService {
public:
    // Posted (sender: the service) whenever the local player signs in or out.
    static constexpr const char* kAuthenticationDidChangeNotification =
        "MatchServiceAuthenticationDidChangeNotification";

    using ErrorCompletion = std::function<void(std::optional<Error>)>;
    using MatchCompletion = std::function<void(std::optional<TurnBasedMatch>, std::optional<Error>)>;
    using MatchesCompletion = std::function<void(std::vector<TurnBasedMatch>, std::optional<Error>)>;
    using DataCompletion = std::function<void(std::vector<std::uint8_t>, std::optional<Error>)>;
    using PlayersCompletion = std::function<void(std::vector<GamePlayer>, std::optional<Error>)>;
    using ScoresCompletion = std::function<void(std::vector<LeaderboardScore>, std::optional<Error>)>;
    using FriendRequestsCompletion = std::function<void(std::vector<FriendRequest>, std::optional<Error>)>;
    // Called with a sign-in request when the player must act, with an error when sign-in failed (code
    // Cancelled when the player gave up), with neither once signed in. May be called again later.
    using AuthenticateHandler = std::function<void(std::optional<SignInRequest>, std::optional<Error>)>;

    virtual ~MatchService() = default;

    // Starts signing in; the handler is kept for later answers.
    virtual void authenticate(AuthenticateHandler handler);
    // Answers a ChoosePlayerName request.
    virtual void signInWithPlayerName(const std::string& name, ErrorCompletion completion);
    // Answers an Account request: signs in to the account, or first creates it when `createAccount`.
    virtual void signInWithAccount(const std::string& name, const std::string& password, bool createAccount,
                                   ErrorCompletion completion);
    // The kind of request this service's sign-in makes.
    virtual SignInKind signInKind() const { return SignInKind::ChoosePlayerName; }
    // The player closed the sign-in screen: the handler gets a Cancelled error.
    virtual void cancelSignIn();
    virtual LocalPlayer localPlayer() const { return {}; }
    // A description of where the service is, for the sign-in screen ("on this computer", a host).
    virtual std::string location() const { return {}; }
    // Where the service's players leave files for each other (replay documents): beside the shared
    // database, or on the server. None when the service has no such place.
    virtual std::shared_ptr<ObjectStore> sharedObjectStore() { return nullptr; }

    virtual void registerListener(std::weak_ptr<MatchServiceListener> listener);

    virtual void loadPlayers(const std::vector<std::string>& playerIDs, PlayersCompletion completion);
    virtual void loadPlayerWithAlias(const std::string& alias, PlayersCompletion completion);

    virtual void loadMatches(MatchesCompletion completion);
    virtual void loadMatch(const std::string& matchID, MatchCompletion completion);
    virtual void findMatch(const MatchRequest& request, MatchCompletion completion);
    virtual void matchForInvite(const MatchInvite& invite, MatchCompletion completion);
    virtual void loadMatchData(const TurnBasedMatch& match, DataCompletion completion);

    virtual void saveCurrentTurn(const TurnBasedMatch& match, const std::vector<std::uint8_t>& data,
                                 MatchCompletion completion);
    virtual void endTurn(const TurnBasedMatch& match, const std::vector<Participant>& nextParticipants,
                         double turnTimeout, const std::vector<std::uint8_t>& data,
                         MatchCompletion completion);
    virtual void participantQuitInTurn(const TurnBasedMatch& match, MatchOutcome outcome,
                                       const std::vector<Participant>& nextParticipants, double turnTimeout,
                                       const std::vector<std::uint8_t>& data, MatchCompletion completion);
    virtual void participantQuitOutOfTurn(const TurnBasedMatch& match, MatchOutcome outcome,
                                          MatchCompletion completion);
    // The participants' outcomes are those set on `match`.
    virtual void endMatchInTurn(const TurnBasedMatch& match, const std::vector<std::uint8_t>& data,
                                const std::vector<LeaderboardScore>& scores, MatchCompletion completion);
    virtual void acceptInvite(const TurnBasedMatch& match, MatchCompletion completion);
    virtual void declineInvite(const TurnBasedMatch& match, MatchCompletion completion);
    // Only a match that is over for the local player; quit an unfinished one first.
    virtual void remove(const TurnBasedMatch& match, ErrorCompletion completion);

    virtual void loadScores(const LeaderboardQuery& query, ScoresCompletion completion);

    // The photo of a player, as PNG bytes of a square picture of that size; empty bytes with no error
    // when the player has none.
    virtual void loadPhoto(const std::string& playerID, PhotoSize size, DataCompletion completion);
    // Sets the local player's photo from a picture file's bytes (PNG or JPEG, any size within the
    // limits); the service decodes it, crops to the centred square and stores it re-encoded.
    virtual void setPhoto(const std::vector<std::uint8_t>& pictureFile, ErrorCompletion completion);
    virtual void removePhoto(ErrorCompletion completion);

    virtual void sendFriendRequest(const std::vector<std::string>& recipientIDs, const std::string& message,
                                   ErrorCompletion completion);
    virtual void loadFriendRequests(FriendRequestsCompletion completion);
    virtual void acceptFriendRequest(const std::string& senderID, ErrorCompletion completion);

protected:
    static Error notAvailable();
};

} // namespace kit
