// The program's one connection to Velmora Online: signs the player in and keeps the sign-in status,
// loads the player's matches into the online games, follows the service's events, drops invitations
// that waited too long and loads rating scores. Main thread only.
#pragma once

#include "kit/foundation/Expected.h"
#include "kit/foundation/Observation.h"
#include "kit/foundation/RetryBackoff.h"
#include "kit/gamekit/MatchService.h"
#include "online/center/LastSeenMatches.h"
#include "online/center/OnlineGameCatalog.h"
#include "online/center/OnlineStatus.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {
class ViewController;
}

namespace velmora {

class ErrorAlertView;

class OnlineCenter : public kit::MatchServiceListener, public std::enable_shared_from_this<OnlineCenter> {
public:
    /// The program's shared instance, made on first use. A shared pointer, as every `Services` slot
    /// hands out: the online games and the centre's own answers hold it weakly, and tests swap the slot.
    static std::shared_ptr<OnlineCenter> sharedInstance();

    static constexpr const char* kWillPresentAuthenticationViewControllerNotification =
        "OnlineCenterWillPresentAuthenticationViewControllerNotification";
    // Posted (sender: the centre) when onlineStatus or isLoadingGames changes.
    static constexpr const char* kStatusDidChangeNotification = "OnlineCenterStatusDidChangeNotification";
    static constexpr const char* kLoadingDidChangeNotification = "OnlineCenterLoadingDidChangeNotification";
    static constexpr double kDefaultTurnTimeout = 345600;
    static constexpr double kInviteTimeout = 432000;
    // A sign-in still unanswered after this long (a server that hangs) lists the games as last seen.
    static constexpr double kLastSeenGrace = 2;

    using GameCallback = std::function<void(std::optional<kit::TurnBasedMatch>, std::optional<kit::Error>)>;
    using ScoresCallback = std::function<void(std::vector<kit::LeaderboardScore>, std::optional<kit::Error>)>;
    using ScreenFactory = std::function<std::shared_ptr<kit::ViewController>(OnlineCenter&)>;
    using ComposerFactory =
        std::function<std::shared_ptr<kit::ViewController>(OnlineCenter&, const std::string& playerID)>;
    using ShowGame = std::function<void(const std::string& matchID)>;

    OnlineCenter(std::shared_ptr<kit::MatchService> service, std::shared_ptr<OnlineGameCatalog> catalog,
                 std::string eloLeaderboardID);
    ~OnlineCenter() override;

    // Registers for events and starts signing in; once at launch.
    void setup();

    const std::shared_ptr<kit::MatchService>& service() const { return service_; }
    const std::shared_ptr<OnlineGameCatalog>& catalog() const { return catalog_; }
    kit::LocalPlayer localPlayer() const { return service_->localPlayer(); }
    bool isAuthenticated() const { return service_->localPlayer().isAuthenticated; }
    /// The signed-in player; while the service cannot be reached, the player whose last-seen games
    /// are listed; else empty.
    std::string localPlayerID() const;
    /// Where the games are kept as last seen (none in tests that do not ask): kept after each change
    /// while signed in, listed at a start while the service cannot be reached, forgotten at sign-out.
    void setLastSeenMatches(std::shared_ptr<LastSeenMatches> lastSeen) { lastSeen_ = std::move(lastSeen); }
    /// Whether the list shows the games as last seen, the service out of reach since the start.
    bool isShowingLastSeenGames() const { return lastSeenPlayer_.has_value(); }
    bool isLocalPlayer(const std::optional<std::string>& playerID) const;
    OnlineStatus onlineStatus() const { return onlineStatus_; }
    bool isLoadingGames() const { return loadingGames_; }
    // Why the last sign-in failed (status OnlineStatusSignInFailed).
    const std::optional<kit::Error>& signInError() const { return signInError_; }

    // The screen the player asked to sign in from: presents the sign-in screen when one waits; after
    // a failed or cancelled sign-in it tries again.
    void authenticateLocalPlayerFromController(const std::shared_ptr<kit::ViewController>& controller);
    void setAuthenticationViewController(std::shared_ptr<kit::ViewController> controller);
    void setPresentingViewController(const std::shared_ptr<kit::ViewController>& controller);
    const std::shared_ptr<kit::ViewController>& authenticationViewController() const {
        return authenticationScreen_;
    }
    void presentAuthenticationViewController();
    // Signs out and forgets the kept sign-in: the online games leave the list until the next sign-in.
    // With a presenter the sign-in screen follows at once (switching account); without one it waits
    // until the player asks to sign in. `completion` (optional) hears of a sign-out that failed.
    void signOut(const std::shared_ptr<kit::ViewController>& signInPresenter,
                 std::function<void(std::optional<kit::Error>)> completion);
    // Makes our sign-in screen for a sign-in request (the service screens install it).
    void setSignInScreenFactory(ScreenFactory factory) { signInScreenFactory_ = std::move(factory); }
    // Makes our friend-request composer (the service screens install it).
    void setFriendRequestComposerFactory(ComposerFactory factory) { composerFactory_ = std::move(factory); }
    // A composer addressed to the player; none without a player, for the local player itself, or
    // while signed out. The caller presents it only when there is one.
    std::shared_ptr<kit::ViewController>
    sendFriendRequestWithIdentifier(const std::optional<std::string>& playerID);

    // Loads every match; `callback` (optional) once per match that answered, or once with the error.
    void loadExistingGames(GameCallback callback);
    // Opens the game of a match (the application installs how).
    void setShowGameHandler(ShowGame handler) { showGame_ = std::move(handler); }
    // The wall clock invitations are timed by (the service's clock in tests).
    void setClock(std::function<double()> now) { now_ = std::move(now); }
    void showGame(const std::string& matchID);

    void scoresForPlayerIDs(const std::vector<std::string>& playerIDs, ScoresCallback completion);
    kit::LeaderboardQuery eloLeaderboardForPlayerIDs(const std::vector<std::string>& playerIDs) const;
    const std::string& eloLeaderboardID() const { return eloLeaderboardID_; }

    static double defaultTurnTimeout() { return kDefaultTurnTimeout; }
    static double inviteTimeout() { return kInviteTimeout; }

    // kit::MatchServiceListener
    void receivedTurnEventForMatch(const std::string& playerID, const kit::TurnBasedMatch& match,
                                   bool didBecomeActive) override;
    void matchEnded(const std::string& playerID, const kit::TurnBasedMatch& match) override;
    void didAcceptInvite(const std::string& playerID, const kit::MatchInvite& invite) override;

private:
    void setOnlineStatus(OnlineStatus status);
    void setLoadingGames(bool loading);
    void startAuthentication();
    void authenticationAnswered(std::optional<kit::SignInRequest> request, std::optional<kit::Error> error);
    void authenticationChanged();
    void signedOut();
    void showSignInError();
    // While the service cannot be reached the sign-in is tried again by itself, and the player told once.
    void retrySignInLater();
    void stopRetryingSignIn();
    void tellUnreachable();
    // The popup that said the service cannot be reached goes once it answers again.
    void dismissUnreachablePopup();
    void showLastSeenGames();
    void dropLastSeenGames();
    void keepLastSeenGamesSoon();
    void keepLastSeenGames();
    // Handles one loaded match; false when it was dropped as a stale invitation.
    bool dropStaleInvitation(const kit::TurnBasedMatch& match);
    void quitAndRemove(const kit::TurnBasedMatch& match);
    void gameAnswered(std::uint64_t generation, std::optional<kit::TurnBasedMatch> match,
                      std::optional<kit::Error> error, const GameCallback& callback);

    std::shared_ptr<kit::MatchService> service_;
    std::shared_ptr<OnlineGameCatalog> catalog_;
    std::string eloLeaderboardID_;
    OnlineStatus onlineStatus_ = OnlineStatusNone;
    bool loadingGames_ = false;
    bool authenticationAlreadyShown_ = false;
    std::shared_ptr<kit::ViewController> authenticationScreen_;
    std::weak_ptr<kit::ViewController> presentingViewController_;
    std::optional<kit::Error> signInError_;
    // Signing in again while the service cannot be reached: the event poll's back-off.
    kit::RetryBackoff signInRetryBackoff_;
    bool toldUnreachable_ = false;
    std::weak_ptr<ErrorAlertView> unreachablePopup_;
    std::shared_ptr<LastSeenMatches> lastSeen_;
    std::optional<kit::GamePlayer> lastSeenPlayer_;
    std::vector<kit::Observation> listObservations_;
    ScreenFactory signInScreenFactory_;
    ComposerFactory composerFactory_;
    ShowGame showGame_;
    std::function<double()> now_;
    kit::Observation authenticationObservation_;
    // A newer load makes the answers of an older one count for nothing towards "loading".
    std::uint64_t loadGeneration_ = 0;
    std::size_t answersAwaited_ = 0;
    std::uint64_t signedOutAtGeneration_ = 0;
};

} // namespace velmora
