#pragma once

#include "game_screen/gameover/GameOverAlertViewDelegate.h"
#include "game_screen/gameover/GameOverButtonType.h"
#include "game_screen/gameover/OnlineGameOverQuestions.h"
#include "ui/popups/VLPlayerAlertView.h"
#include "ui/popups/VLPlayerAlertViewDelegate.h"

#include <memory>
#include <vector>

namespace velmora {

class Game;

/// The game-over actions as a popup over the games list or a running game: the end title, the player
/// the game is about, one button per action. It removes or forfeits the game itself and hands every
/// other action to its delegate.
class GameOverAlertView : public VLPlayerAlertView, public VLPlayerAlertViewDelegate {
public:
    static std::shared_ptr<GameOverAlertView> initWithGameFromGameList(std::shared_ptr<Game> game,
                                                                       bool fromGameList);
    /// Use `initWithGameFromGameList`, which also wires the popup to itself.
    GameOverAlertView(const std::vector<std::string>& titles, std::vector<GameOverButtonType> types,
                      bool fromGameList);

    const std::shared_ptr<Game>& game() const { return game_; }
    /// Title, portrait and colour follow the game.
    void setGame(std::shared_ptr<Game> game);
    bool fromGameList() const { return fromGameList_; }
    std::shared_ptr<GameOverAlertViewDelegate> gameOverDelegate() const { return gameOverDelegate_.lock(); }
    void setGameOverDelegate(std::weak_ptr<GameOverAlertViewDelegate> delegate) {
        gameOverDelegate_ = std::move(delegate);
    }
    /// The action of each button, fixed when the popup was made.
    const std::vector<GameOverButtonType>& buttonTypes() const { return buttonTypes_; }
    /// None past the end.
    std::optional<GameOverButtonType> typeAtIndex(std::size_t index) const;

    std::optional<kit::Color> playerColor() const override;
    static std::shared_ptr<Player> playerForGame(const Game& game);
    static std::optional<kit::Color> playerColorForGame(const Game& game);

    // VLPlayerAlertViewDelegate
    kit::ImagePtr iconForButtonAtIndex(std::size_t index) override;
    void buttonTappedAtIndex(std::size_t index) override;
    bool shouldPlaySoundForButtonAtIndex(std::size_t index) override;

    /// Asks, then removes the game.
    void removeGame(std::size_t index);
    void removeGameConfirmed(std::size_t index);
    void forfeit(std::size_t index);

private:
    /// Spinner off, the error shown; the popup closes only on success (then tells of a forfeit).
    OnlineGameOverQuestions::ErrorCallback closeOnSuccess(std::size_t index, bool forfeited);

    bool fromGameList_ = false;
    std::shared_ptr<Game> game_;
    std::vector<GameOverButtonType> buttonTypes_;
    std::weak_ptr<GameOverAlertViewDelegate> gameOverDelegate_;
};

} // namespace velmora
