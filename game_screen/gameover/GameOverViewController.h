#pragma once

#include "game_screen/gameover/GameOverButtonType.h"
#include "game_screen/gameover/OnlineGameOverQuestions.h"
#include "game_screen/screens/VLPlayersViewController.h"

#include <memory>
#include <vector>

namespace velmora {

class Game;
class GameOverPlayerCard;
class GameViewController;
class VLIconButton;

/// The screen a finished game fades to from its game screen: the end title, the two cards (a rated
/// player's shows the rating change, then the new rating) and a column of actions. Left through its
/// buttons or the back keys (as "Back to menu").
class GameOverViewController : public VLPlayersViewController {
public:
    static constexpr double kButtonSpacing = 16;
    static constexpr double kTabletButtonWidth = 360;
    static constexpr double kButtonPopDelay = 0.08;
    static constexpr double kToggleDelay = 0.65;

    static std::shared_ptr<GameOverViewController> initWithGame(std::shared_ptr<Game> game);

    std::shared_ptr<Game> game() const;
    /// Stores the game; the title becomes its end title.
    void setGame(std::shared_ptr<Game> game);
    std::shared_ptr<GameViewController> gameController() const { return gameController_.lock(); }
    void setGameController(std::weak_ptr<GameViewController> controller) {
        gameController_ = std::move(controller);
    }

    void viewDidLoad() override;
    void refreshTexts() override;
    VLTransitionStyle transitionStyle() const override { return VLTransitionStyle::Fade; }
    std::shared_ptr<BasePlayerCard> makePlayerCard() const override;
    bool invertPlayerCardsPositions() const override { return !isCurrentPlayerCreator(); }
    bool isCurrentPlayerCreator() const;
    void refreshLayout() override;
    void refreshCenterView() override;
    void refreshButtons();

    std::optional<TransitionInfo> willTransitionForward(bool incoming, double duration,
                                                        const std::optional<TransitionInfo>& info) override;
    void didTransitionForward(bool incoming) override;
    std::optional<TransitionInfo> willTransitionBack(bool incoming, double duration,
                                                     const std::optional<TransitionInfo>& info) override;

    /// The action of the button at the index; an index past the end does nothing.
    void buttonTappedAtIndex(std::size_t index);
    /// A tap on a card: both cards swap their rating labels.
    void tap();
    /// The back sound, then back to the home screen (or the screen below).
    void dismiss() override;
    void prepareButtonsForAnimation();
    void animateButtons();

    const std::vector<std::shared_ptr<VLIconButton>>& buttons() const { return buttons_; }
    /// The action of each button, fixed when the buttons were made.
    const std::vector<GameOverButtonType>& buttonTypes() const { return buttonTypes_; }
    const std::shared_ptr<kit::View>& buttonsContainer() const { return buttonsContainer_; }

private:
    GameOverPlayerCard* card(int number) const;
    /// The game's online side; none for a local or AI game.
    OnlineGameOverQuestions* onlineGame() const;
    /// A rated player's card shows its rating change; the others keep the plain card.
    void refreshScores();
    void playAgain(VLIconButton& button);
    void sendFriendRequest();
    /// Asks, then removes the game.
    void removeGame(VLIconButton& button);
    void removeGameConfirmed(VLIconButton& button);
    void forfeit(VLIconButton& button);
    OnlineGameOverQuestions::ErrorCallback dismissOnSuccess(VLIconButton& button);

    std::weak_ptr<GameViewController> gameController_;
    std::vector<std::shared_ptr<VLIconButton>> buttons_;
    std::vector<GameOverButtonType> buttonTypes_;
    std::shared_ptr<kit::View> buttonsContainer_;
};

} // namespace velmora
