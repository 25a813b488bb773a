#pragma once

#include "core/store/GameMode.h"
#include "game_screen/gameover/GameOverButtonType.h"
#include "kit/graphics/Color.h"
#include "kit/graphics/Image.h"

#include <cstddef>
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
class VLAlertView;

/// What decides a finished or running game's actions.
struct GameOverFacts {
    GameMode mode = GameModeLocal;
    bool finished = false;
    /// Only an online game has an opponent who may not be a friend yet.
    bool opponentIsFriend = true;
    /// A finished game whose replay can be watched.
    bool replayAvailable = false;
};

/// Which actions a game offers at its end, in which order, with which titles and icons; shared by the
/// game-over screen and popup.
class GameOverHelper {
public:
    static GameOverFacts factsForGame(const Game& game);
    static std::vector<GameOverButtonType> typesForFacts(const GameOverFacts& facts, bool fromGameList);
    static std::vector<GameOverButtonType> typesForGameFromGameList(const Game& game, bool fromGameList);
    static std::vector<std::string> titlesForGameFromGameList(const Game& game, bool fromGameList);
    /// Play again past the end of the list.
    static GameOverButtonType buttonTypeAtIndexForGameFromGameList(std::size_t index, const Game& game,
                                                                   bool fromGameList);
    /// None for an unknown type.
    static std::optional<std::string> titleForType(std::uint64_t type);
    static std::optional<std::string> titleKeyForType(std::uint64_t type);
    static std::string iconNameForType(GameOverButtonType type);
    static kit::ImagePtr iconForButtonTypeColor(GameOverButtonType type,
                                                const std::optional<kit::Color>& color);
    /// A friend-request composer addressed to an online game's opponent, for the screen that shows
    /// the game's actions to present; none for other games or while signed out.
    static std::shared_ptr<kit::ViewController> friendRequestComposerForGame(const Game& game);
    /// Whether a finished game's replay can be watched: once the replay screen is installed.
    static bool canWatchReplay(const Game& game);

    /// Makes the replay screen (the popup to show again when it closes, the game, seen from player
    /// 2's side); the online layer installs it at start-up.
    using ReplayScreenFactory = std::function<std::shared_ptr<kit::ViewController>(
        std::weak_ptr<VLAlertView> alert, std::shared_ptr<Game> game, bool invert)>;
    static void setReplayScreenFactory(ReplayScreenFactory factory);
    /// The replay screen of the game, seen from the local player's side; none until installed.
    static std::shared_ptr<kit::ViewController> replayScreenForGame(std::weak_ptr<VLAlertView> alert,
                                                                    std::shared_ptr<Game> game);
};

namespace GameEndTitle {
/// The game's title line at its end (or while it runs).
std::string endTitle(const Game& game);
/// The localization key of that line (a format for a local game's winner).
std::string endTitleKey(const Game& game);
} // namespace GameEndTitle

} // namespace velmora
