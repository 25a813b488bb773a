#pragma once

#include "game_screen/screens/GameViewController.h"
#include "kit/foundation/NotificationCenter.h"
#include "ui/popups/VLAlertViewDelegate.h"

namespace velmora {

class OnlineMatchGame;

/// The game screen of an online match: each player sees their own side at the bottom in the first
/// colour, match updates refresh it and open the game-over screen once the match has ended, and the
/// end of a game ends the match before the game-over screen opens. Main thread only.
class OnlineGameViewController : public GameViewController, public VLAlertViewDelegate {
public:
    static std::shared_ptr<OnlineGameViewController> initWithGame(std::shared_ptr<Game> game);

    /// Whether the local player made the match (the other one sees everything turned round).
    bool isCurrentPlayerCreator() const;
    bool invertPlayerCardsPositions() const override { return !isCurrentPlayerCreator(); }

    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    /// The match ends first; the game-over screen follows once it has. A failure shows the error
    /// popup, and closing it tries again.
    void endOfGame(const Player& winner) override;
    void didUpdateGame(const kit::Notification& notification);

    // VLAlertViewDelegate
    void alertViewDidDismiss(VLAlertView& alert) override;

private:
    OnlineMatchGame* onlineGame() const;
    std::shared_ptr<OnlineGameViewController> onlineSelf();
    void endMatch();
    void pushGameOverScreen();

    kit::Observation updateObservation_;
    std::shared_ptr<Player> pendingWinner_;
    std::shared_ptr<VLAlertView> endErrorAlert_;
    bool endingMatch_ = false;
};

} // namespace velmora
