#pragma once

#include "kit/foundation/Expected.h"
#include "kit/foundation/Observation.h"
#include "online/OnlineStatus.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {
class ViewController;
}

namespace velmora {

class Game;

/// The program's one connection to the online service: the local player's sign-in status that the
/// screens follow, the loading of the player's matches, and the opening of a game the service asks
/// for. Until online play exists the player is never signed in and no account is asked for, so the
/// status settles on "cancelled" after `setup` and there are never any matches. Main thread only.
class OnlineCenter {
public:
    static constexpr const char* kWillPresentAuthenticationViewControllerNotification =
        "OnlineCenterWillPresentAuthenticationViewControllerNotification";
    /// Posted by an online game that changed from its match.
    static constexpr const char* kOnlineGameDidUpdateGameNotification = "OnlineGameDidUpdateGameNotification";
    static constexpr double kDefaultTurnTimeout = 345600;
    static constexpr double kInviteTimeout = 432000;

    using StatusObserver = std::function<void(OnlineStatus status)>;
    using LoadingObserver = std::function<void(bool loading)>;
    using GameCallback = std::function<void(std::shared_ptr<Game> game, std::optional<kit::Error> error)>;
    using GameOpener = std::function<void(std::shared_ptr<Game> game)>;

    /// Once at launch, before any screen exists.
    void setup();

    OnlineStatus onlineStatus() const { return onlineStatus_; }
    /// Calls the observer with the current status at once and on every change, while the token lives.
    kit::Observation observeOnlineStatus(StatusObserver observer);
    bool isLoadingGames() const { return loadingGames_; }
    /// Calls the observer with the current flag at once and on every change, while the token lives.
    kit::Observation observeLoadingGames(LoadingObserver observer);

    bool isAuthenticated() const { return onlineStatus_ == OnlineStatusAuthenticated; }
    /// The local player's identifier; none while not signed in.
    std::optional<std::string> localPlayerID() const;
    /// False for none.
    bool isLocalPlayer(const std::optional<std::string>& playerID) const;
    /// Remembers the screen that may present the sign-in screen while the player is not signed in.
    void authenticateLocalPlayerFromController(const std::shared_ptr<kit::ViewController>& controller);
    /// Loads every match of the signed-in player into the game store; the callback hears of each
    /// loaded game. Nothing to load while not signed in.
    void loadExistingGames(GameCallback callback);

    /// Opens a game the service asks for, through the opener the shell installed.
    void showGame(const std::shared_ptr<Game>& game);
    void setGameOpener(GameOpener opener) { gameOpener_ = std::move(opener); }

    static double defaultTurnTimeout() { return kDefaultTurnTimeout; }
    static double inviteTimeout() { return kInviteTimeout; }

private:
    void setOnlineStatus(OnlineStatus status);
    void setLoadingGames(bool loading);

    template <class Observer> struct Observers {
        std::vector<std::pair<unsigned, Observer>> list;
        unsigned next = 0;
    };
    template <class Observer, class Value>
    kit::Observation add(std::shared_ptr<Observers<Observer>>& observers, Observer observer, Value now);
    template <class Observers, class Value> static void tell(const std::shared_ptr<Observers>& observers, Value v);

    OnlineStatus onlineStatus_ = OnlineStatusNone;
    bool loadingGames_ = false;
    std::weak_ptr<kit::ViewController> presentingViewController_;
    GameOpener gameOpener_;
    std::shared_ptr<Observers<StatusObserver>> statusObservers_ = std::make_shared<Observers<StatusObserver>>();
    std::shared_ptr<Observers<LoadingObserver>> loadingObservers_ =
        std::make_shared<Observers<LoadingObserver>>();
};

} // namespace velmora
