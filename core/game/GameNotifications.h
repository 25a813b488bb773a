#pragma once

// Names and payload keys of the game's broadcasts.
namespace velmora::GameNotifications {

/// Posted by a tile after its state changed; "former_state" holds the previous state.
inline constexpr const char* tileStateChanged = "TileStateChanged";
inline constexpr const char* formerStateKey = "former_state";
/// Posted by a tile after its sub-state changed; "former_sub_state" holds the previous one.
inline constexpr const char* tileSubStateChanged = "TileSubStateChanged";
inline constexpr const char* formerSubStateKey = "former_sub_state";
/// A refused play, with no sender; "message" holds the localized text for the banner.
inline constexpr const char* gameNotification = "GameNotification";
inline constexpr const char* messageKey = "message";
/// Posted by a ruler around each turn switch.
inline constexpr const char* playerTurnWillChange = "PlayerTurnWillChangeNotification";
inline constexpr const char* playerTurnDidChange = "PlayerTurnDidChangeNotification";
/// Posted by a ruler when its game ends; the sender is the winning player.
inline constexpr const char* endOfGame = "EndOfGameNotification";

} // namespace velmora::GameNotifications
