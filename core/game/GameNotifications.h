#pragma once

// Names and payload keys of the game's broadcasts, and who sends each one. Observers register for
// their own game's sender rather than filtering every game's posts.
namespace velmora::GameNotifications {

/// Posted by a tile after its state changed. Sender: the tile's grid, as
/// `Gameboard::tileNotificationSender()` (nothing for a tile outside a grid); `Gameboard::tileOfNotification`
/// finds the tile. "former_state" holds the previous state, "position_x" and "position_y" the square.
inline constexpr const char* tileStateChanged = "TileStateChanged";
inline constexpr const char* formerStateKey = "former_state";
inline constexpr const char* positionXKey = "position_x";
inline constexpr const char* positionYKey = "position_y";
/// Posted by a tile after its sub-state changed; sender and square as for "TileStateChanged";
/// "former_sub_state" holds the previous one.
inline constexpr const char* tileSubStateChanged = "TileSubStateChanged";
inline constexpr const char* formerSubStateKey = "former_sub_state";
/// A refused play, with no sender; "message" holds the localized text for the banner.
inline constexpr const char* gameNotification = "GameNotification";
inline constexpr const char* messageKey = "message";
/// Posted by a ruler when a save of its game failed, once until a save succeeds again. Sender: the
/// ruler, as `BaseGameRuler*`; "message" holds the localized text telling the player what to do.
inline constexpr const char* gameNotSaved = "GameNotSavedNotification";
/// Posted by a ruler around each turn switch. Sender: the ruler, as `BaseGameRuler*` (observe
/// `game->ruler().get()`).
inline constexpr const char* playerTurnWillChange = "PlayerTurnWillChangeNotification";
inline constexpr const char* playerTurnDidChange = "PlayerTurnDidChangeNotification";
/// Posted by a ruler when its game ends; the sender is the winning player, as `Player*`.
inline constexpr const char* endOfGame = "EndOfGameNotification";

} // namespace velmora::GameNotifications
