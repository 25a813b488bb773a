#pragma once

#include "core/store/GameMode.h"
#include "game_screen/gameover/GameOverAlertViewDelegate.h"
#include "game_screen/screens/BaseGameViewController.h"
#include "kit/foundation/Expected.h"

#include <functional>
#include <memory>
#include <optional>

namespace velmora {

class Game;
class GameOverViewController;
class NotificationView;
class Player;

/// The screen a local game or a game against the computer is played on, to its end: the refusal
/// banner, the last turns' marks, the board blocked between turns, the game active while shown, the
/// result recorded and the game-over screen opened; and the rematch.
class GameViewController : public BaseGameViewController, public GameOverAlertViewDelegate {
public:
    /// The board takes touches again no sooner than this after a turn change.
    static constexpr double kFreezeDuration = 0.4;
    static constexpr double kBannerY = 28;
    static constexpr double kBannerTopMargin = 6;
    static constexpr double kTabletBannerWidth = 360;

    /// A new game with these options, reported to the analytics.
    static std::shared_ptr<GameViewController>
    initWithGameModeAiFirstAiLevelAiDelayBetweenMoves(GameMode mode, bool aiFirst, std::uint64_t aiLevel,
                                                      double aiDelayBetweenMoves);
    /// A stored game (resumed or finished); nothing is reported.
    static std::shared_ptr<GameViewController> initWithGame(std::shared_ptr<Game> game);

    std::shared_ptr<Game> game() const;
    /// Stores the game and becomes its ruler's delegate.
    void setGame(std::shared_ptr<Game> game);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void didTransitionForward(bool incoming) override;
    void willRotateToInterfaceOrientationDuration(kit::Orientation to, double duration) override;
    void didRotateFromInterfaceOrientation(kit::Orientation from) override;
    void refreshColors() override;

    void refreshJustPlayed();
    void playerTurnWillChanged() override;
    void playerTurnChanged() override;
    void freezeGameboard();
    void unfreezeGameboard();
    void showNotification(const std::string& message);
    /// A refused play's banner; a screen may tell the player more than the refusal.
    virtual void showRefusal(const std::string& message) { showNotification(message); }
    /// A failed save, told in a popup the player closes: a banner would go with the next turn.
    void showGameNotSaved(const std::string& message);
    kit::Point notificationPositionWithHeight(double height) const;
    void resetNotificationView();
    /// The statistics and the game-over screen; an online match ends first.
    virtual void endOfGame(const Player& winner);
    void endOfGameStatistics(const Player& winner);
    /// The victory sound and the game-over screen, once: nothing while one is already on top.
    void showGameOverScreen();

    using RestartCompletion = std::function<void(std::optional<kit::Error> error)>;
    /// Replaces the game by a fresh one with the same options; the screen is unchanged on error.
    void restart(RestartCompletion completion);

    // GameOverAlertViewDelegate
    void playAgainTappedAtIndex(GameOverAlertView& alert, std::size_t index) override;
    void sendFriendRequestTappedAtIndex(GameOverAlertView& alert, std::size_t index) override;
    void replayButtonTappedAtIndex(GameOverAlertView& alert, std::size_t index) override;
    void backToMenuButtonTappedAtIndex(GameOverAlertView& alert, std::size_t index) override;
    void didForfeitGame() override;

    const std::shared_ptr<NotificationView>& notificationView() const { return notificationView_; }
    void setNotificationView(std::shared_ptr<NotificationView> view) { notificationView_ = std::move(view); }
    bool isGameboardFrozen() const;

private:
    void observeGame();
    void takeRematch(std::shared_ptr<Game> fresh);
    std::shared_ptr<GameViewController> self();
    /// The refusal banner's width: the board's, clear of the close button.
    double bannerWidth();

    std::shared_ptr<NotificationView> notificationView_;
    kit::Observation endOfGame1_;
    kit::Observation endOfGame2_;
    kit::Observation gameNotification_;
    kit::Observation gameNotSaved_;
    /// Bumped by each turn change and each game set, so a stale unfreeze does nothing.
    std::uint64_t freezeGeneration_ = 0;
    std::weak_ptr<GameOverViewController> gameOverScreen_;
};

} // namespace velmora
