#pragma once

#include "kit/foundation/Expected.h"
#include "kit/gamekit/LeaderboardScore.h"
#include "online/service/FriendRequestComposeViewControllerDelegate.h"
#include "online/service/LeaderboardViewControllerDelegate.h"
#include "online/service/VLMatchmakerViewControllerDelegate.h"

#include <functional>
#include <memory>
#include <optional>

namespace kit {
class NavigationController;
}

namespace velmora {

class GameOverAlertView;
class GamesMenuViewController;
class VLIconButton;

/// The home screen's online flows: signing in on the way to the matchmaker, the matchmaker and the
/// game it finds, the leaderboard and signing out from it, and the friend-request sheet that a game-over
/// popup of the list steps aside for. Everything is presented from the home screen's navigation stack. Main
/// thread only.
class HomeOnlineCoordinator : public LeaderboardViewControllerDelegate,
                              public VLMatchmakerViewControllerDelegate,
                              public FriendRequestComposeViewControllerDelegate,
                              public std::enable_shared_from_this<HomeOnlineCoordinator> {
public:
    /// The wait between signing in and the matchmaker the player asked for before.
    static constexpr double kMatchmakerDelay = 0.25;

    using ErrorCompletion = std::function<void(std::optional<kit::Error>)>;

    explicit HomeOnlineCoordinator(std::weak_ptr<GamesMenuViewController> home);
    ~HomeOnlineCoordinator() override;

    /// The matchmaker once signed in: at once when signed in already, else after the sign-in, with
    /// `sender` spinning meanwhile. `completion` (optional) hears of the matchmaker as `presentMatchmaker`.
    void openMatchmaker(VLIconButton* sender, ErrorCompletion completion);
    /// The matchmaker, opened with the local player's rating; `completion` (optional) gets the error
    /// of the rating's load, or none once the matchmaker is up.
    void presentMatchmaker(ErrorCompletion completion);
    bool shouldShowMatchmaker() const { return shouldShowMatchmaker_; }
    /// Signed in: the matchmaker asked for while signed out follows shortly.
    void authenticationChanged();

    // VLMatchmakerViewControllerDelegate: a found match opens on its game screen.
    void turnBasedMatchmakerViewControllerDidFindMatch(VLMatchmakerViewController& matchmaker,
                                                       const kit::TurnBasedMatch& match) override;
    void turnBasedMatchmakerViewControllerWasCancelled(VLMatchmakerViewController& matchmaker) override;
    void matchmakerDidFail(VLMatchmakerViewController& matchmaker, const kit::Error& error) override;

    /// Presents the Velmora Online leaderboard.
    void presentLeaderboard();
    void gameCenterViewControllerDidFinish(LeaderboardViewController& leaderboard) override;
    /// Closes the leaderboard and signs out; switching account then shows the sign-in screen.
    void leaderboardDidAskToSignOut(LeaderboardViewController& leaderboard, bool switchAccount) override;

    /// An online game's popup steps aside for the friend-request composer; any other closes.
    void sendFriendRequestForAlert(GameOverAlertView& alert);
    void friendRequestComposeViewControllerDidFinish(FriendRequestComposeViewController& composer) override;
    /// The popup kept while the friend-request sheet covers it.
    const std::shared_ptr<GameOverAlertView>& gameOverAlertView() const { return gameOverAlertView_; }

private:
    void presentMatchmakerWithScore(const std::optional<kit::LeaderboardScore>& score);
    std::shared_ptr<kit::NavigationController> navigation() const;

    std::weak_ptr<GamesMenuViewController> home_;
    bool shouldShowMatchmaker_ = false;
    std::shared_ptr<GameOverAlertView> gameOverAlertView_;
};

} // namespace velmora
