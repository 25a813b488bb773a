#pragma once

#include "app/dialogs/NewGameAlertViewDelegate.h"
#include "game_screen/gameover/GameOverAlertViewDelegate.h"
#include "kit/foundation/Expected.h"
#include "kit/foundation/Observation.h"
#include "kit/views/IndexPath.h"
#include "ui/screens/VLViewController.h"

#include <functional>
#include <memory>
#include <optional>

namespace kit {
class Button;
class ImageView;
class NavigationController;
} // namespace kit

namespace velmora {

class Game;
class GameOverAlertView;
class GamesMenuDataSource;
class HomeOnlineCoordinator;
class LocalGameCell;
class NewGameAlertView;
class StoredGamesLoader;
class VLCollectionView;
class VLIconButton;
class VLScrollViewContainer;

/// The home screen, bottom of the navigation stack for the whole run: the logo strip, the games list
/// that follows every change of the stored games, the new-game button and the settings button. It
/// opens a game (through the dialog the game needs, or by pushing its screen) and starts new games
/// from the new-game dialogs; its online flows (sign-in, matchmaker, leaderboard, friend requests) are
/// its online coordinator's. Main thread only.
class GamesMenuViewController : public VLViewController,
                                public NewGameAlertViewDelegate,
                                public GameOverAlertViewDelegate {
public:
    static constexpr double kLogoStripHeight = 52;
    static constexpr double kLogoStripSideMargin = 52;
    static constexpr double kButtonBottomMargin = 16;
    static constexpr double kButtonMoveDuration = 0.25;
    static constexpr double kTabletButtonWidth = 360;
    static constexpr double kPhoneButtonSideMargins = 32;
    static constexpr double kPhoneColumnSideMargins = 16;
    /// The share of a transition over which the chrome fades when the screen is left.
    static constexpr double kFadeShare = 0.75;

    /// Completes an online game's update from its match: the game, or an error.
    using MatchUpdateCompletion = std::function<void(std::shared_ptr<Game>, std::optional<kit::Error>)>;
    using MatchUpdate = std::function<void(const std::shared_ptr<Game>&, MatchUpdateCompletion)>;

    static std::shared_ptr<GamesMenuViewController> make();
    GamesMenuViewController();
    ~GamesMenuViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;
    void didRotateFromInterfaceOrientation(kit::Orientation from) override;
    void refreshTexts() override;
    void refreshColors() override;
    void navigationBarTapped() override;

    /// Opens a game: an online game is first brought up to date from its match (its cell spins).
    void pushNewGameFromCellReloadGameAnimated(const std::shared_ptr<Game>& game,
                                               const std::shared_ptr<LocalGameCell>& cell, bool reloadGame,
                                               bool animated);
    void pushNewGameFromCellAnimated(const std::shared_ptr<Game>& game,
                                     const std::shared_ptr<LocalGameCell>& cell, bool animated) {
        pushNewGameFromCellReloadGameAnimated(game, cell, true, animated);
    }
    /// Pushes the game's screen.
    void showGameAnimated(const std::shared_ptr<Game>& game, bool animated);
    /// The game-over popup for a game of the list, answered by this screen.
    void showGameOverAlert(const std::shared_ptr<Game>& game);

    std::optional<kit::IndexPath> currentIndexPath() const { return currentIndexPath_; }
    void setCurrentIndexPath(std::optional<kit::IndexPath> indexPath) { currentIndexPath_ = indexPath; }
    std::shared_ptr<LocalGameCell> currentCell() const;

    // The new-game dialogs.
    void newGameTapped();
    void newGameTappedModeAiFirstAiLevelAiDelay(VLIconButton* sender, std::uint64_t mode, bool aiFirst,
                                                std::uint64_t aiLevel, double aiDelay) override;
    void alertViewDidDismiss(VLAlertView& alert) override;
    /// The new-game dialog, made on first use.
    const std::shared_ptr<NewGameAlertView>& alertView();
    const std::shared_ptr<NewGameAlertView>& existingAlertView() const { return alertView_; }

    // The game-over popup opened from the list.
    void playAgainTappedAtIndex(GameOverAlertView& alert, std::size_t index) override;
    /// An online game's popup steps aside for the friend-request composer; any other closes.
    void sendFriendRequestTappedAtIndex(GameOverAlertView& alert, std::size_t index) override;
    /// The popup steps aside for the game's replay, which brings it back when closed.
    void replayButtonTappedAtIndex(GameOverAlertView& alert, std::size_t index) override;

    void backToMenuButtonTappedAtIndex(GameOverAlertView& alert, std::size_t index) override;

    void settingsButtonTapped();
    /// Presents the Velmora Online leaderboard.
    void gamecenterButtonTapped();
    void refreshGames();
    /// Places the button (large and centred while there are no games) and the list above it.
    void refreshLayout(bool animated);
    bool shouldCenterButton() const;

    std::optional<TransitionInfo> willTransitionForward(bool incoming, double duration,
                                                        const std::optional<TransitionInfo>& info) override;
    void didTransitionForward(bool incoming) override;

    /// How an online game is brought up to date from its match (the online centre's, unless replaced).
    void setMatchUpdate(MatchUpdate update) { matchUpdate_ = std::move(update); }

    /// The sign-in, matchmaker, leaderboard and friend-request flows started from this screen.
    const std::shared_ptr<HomeOnlineCoordinator>& onlineCoordinator() const { return onlineCoordinator_; }
    const std::shared_ptr<GamesMenuDataSource>& dataSource() const { return dataSource_; }
    const std::shared_ptr<VLCollectionView>& collectionView() const { return collectionView_; }
    const std::shared_ptr<VLScrollViewContainer>& container() const { return container_; }
    const std::shared_ptr<VLIconButton>& button() const { return button_; }
    const std::shared_ptr<kit::Button>& settingsButton() const { return settingsButton_; }
    const std::shared_ptr<kit::Button>& gamecenterButton() const { return gamecenterButton_; }
    const std::shared_ptr<kit::ImageView>& logoImageView() const { return logoImageView_; }
    const std::shared_ptr<kit::ViewController>& settings() const { return settings_; }

private:
    void buildButtons();
    void buildList();
    void observeChanges();
    void loadingGamesChanged(bool loading);
    void onlineStatusChanged();
    void forgetAlertView();
    void setChromeAlpha(double alpha);
    std::shared_ptr<kit::NavigationController> navigation();
    std::shared_ptr<GamesMenuViewController> self();

    std::optional<kit::IndexPath> currentIndexPath_;
    std::shared_ptr<kit::Button> settingsButton_;
    std::shared_ptr<kit::ImageView> logoImageView_;
    std::shared_ptr<kit::Button> gamecenterButton_;
    std::shared_ptr<VLCollectionView> collectionView_;
    std::shared_ptr<GamesMenuDataSource> dataSource_;
    std::shared_ptr<VLScrollViewContainer> container_;
    std::shared_ptr<VLIconButton> button_;
    std::shared_ptr<NewGameAlertView> alertView_;
    std::shared_ptr<kit::ViewController> settings_;
    std::shared_ptr<HomeOnlineCoordinator> onlineCoordinator_;
    MatchUpdate matchUpdate_;
    std::shared_ptr<StoredGamesLoader> storedGamesLoader_;
    std::vector<kit::Observation> observations_;
};

} // namespace velmora
