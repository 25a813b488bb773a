#pragma once

#include <cstdint>

namespace velmora {

/// The actions of the game-over screen and popup.
enum GameOverButtonType : std::uint64_t {
    GameOverButtonTypePlayAgain = 0,
    GameOverButtonTypeSendFriendRequest = 1,
    GameOverButtonTypeWatchReplay = 2,
    GameOverButtonTypeBackToMenu = 3,
    GameOverButtonTypeRemove = 4,
    GameOverButtonTypeForfeit = 5,
};

} // namespace velmora
