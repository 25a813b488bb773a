#pragma once

#include "game_screen/screens/GameViewController.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/views/DeviceProfile.h"
#include "ui/popups/VLAlertViewDelegate.h"

namespace kit {
class Button;
class Label;
}

namespace velmora {

class EndMatchAlertView;
class GameOverAlertView;
class OnlineMatchGame;

/// The game screen of an online match: each player sees their own side at the bottom in the first
/// colour, a list button opens the game's popup (forfeit, friend request), match updates refresh it
/// and open the game-over screen once the match has ended, and the end of a game ends the match
/// before the game-over screen opens. Main thread only.
class OnlineGameViewController : public GameViewController, public VLAlertViewDelegate {
public:
    static constexpr double kListButtonsFadeDuration = 0.25;
    /// Phones whose longer side is shorter than this also get a list button for landscape.
    static constexpr double kShortPhoneHeight = 568;

    static std::shared_ptr<OnlineGameViewController> initWithGame(std::shared_ptr<Game> game);

    /// Whether the local player made the match (the other one sees everything turned round).
    bool isCurrentPlayerCreator() const;
    bool invertPlayerCardsPositions() const override { return !isCurrentPlayerCreator(); }
    /// Cards that show the players' photos, in the normal size.
    std::shared_ptr<BasePlayerCard> makePlayerCard() const override;

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void didTransitionForward(bool incoming) override;
    void willRotateToInterfaceOrientationDuration(kit::Orientation to, double duration) override;
    void refreshColors() override;

    /// Fades in the list button that fits the orientation; both stay hidden until the screen arrived.
    void refreshGamecenterButtonsWithOrientationAnimated(kit::Orientation orientation, bool animated);
    void gamecenterButtonTapped();
    /// The game's popup, made on first request and forgotten once dismissed.
    const std::shared_ptr<GameOverAlertView>& inTurnGameOverAlertView();
    bool hasInTurnGameOverAlertView() const { return inTurnGameOverAlertView_ != nullptr; }

    /// The match ends first; the game-over screen follows once it has. A failure offers to try again.
    void endOfGame(const Player& winner) override;
    void didUpdateGame(const kit::Notification& notification);
    /// While the service cannot be reached, a refused play says so: that is why nothing moves.
    void showRefusal(const std::string& message) override;
    /// Sending the turn met trouble: the banner says what happened.
    void didMeetSendTrouble(const kit::Notification& notification);

    // GameOverAlertViewDelegate
    void sendFriendRequestTappedAtIndex(GameOverAlertView& alert, std::size_t index) override;
    // VLAlertViewDelegate
    void alertViewDidDismiss(VLAlertView& alert) override;

    const std::shared_ptr<kit::Button>& gamecenterButton() const { return gamecenterButton_; }
    const std::shared_ptr<kit::Button>& landscapeGamecenterButton() const {
        return landscapeGamecenterButton_;
    }
    const std::shared_ptr<EndMatchAlertView>& endMatchAlertView() const { return endMatchAlert_; }
    /// "Waiting to send your turn…", shown while the game's plays wait in its outbox.
    const std::shared_ptr<kit::Label>& waitingToSendLabel() const { return waitingToSendLabel_; }

private:
    OnlineMatchGame* onlineGame() const;
    std::shared_ptr<OnlineGameViewController> onlineSelf();
    std::shared_ptr<kit::Button> makeListButton();
    void endMatch(std::function<void(bool ended)> answer);
    void offerRetry();
    void pushGameOverScreen();
    void refreshPlayerCards();
    void refreshWaitingToSend();
    bool isThisGame(const kit::Notification& notification) const;

    std::shared_ptr<kit::Button> gamecenterButton_;
    std::shared_ptr<kit::Button> landscapeGamecenterButton_;
    std::shared_ptr<GameOverAlertView> inTurnGameOverAlertView_;
    std::shared_ptr<EndMatchAlertView> endMatchAlert_;
    std::shared_ptr<kit::Label> waitingToSendLabel_;
    kit::Observation updateObservation_;
    kit::Observation sendObservation_;
    std::shared_ptr<Player> pendingWinner_;
    bool arrived_ = false;
    bool endingMatch_ = false;
};

} // namespace velmora
