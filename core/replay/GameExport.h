#pragma once

#include "core/replay/GameOutcome.h"
#include "kit/foundation/Value.h"

#include <cstdint>
#include <string>
#include <string_view>

// The replay document of a game: the board's layout and the whole board after every play, with the
// players, their plays and extra plays, the theme and the outcome. It is written as JSON and read by
// the replay web page, so its keys, nesting and value formats are a contract. Main thread only.
//
// The document lives in the game (ExportingGame); a game without one is left alone.
namespace velmora {

class BaseGame;
class Gameboard;
class NodeObject;
class Player;

namespace GameExport {

// The 180-degree turn of one board list: plain values, tile states (players swapped) or rampart
// codes (sides turned).
enum InvertType : unsigned {
    InvertTypePlain = 0,
    InvertTypeStates = 1,
    InvertTypeRampartCodes = 2,
};

// A new document: "version", "timestamp", "max_play_count_by_turn" and "gameboard".
kit::Dictionary initialExportWithGame(const BaseGame& game);
// "tile_count_by_side" and "tile_types".
kit::Dictionary exportGameboard(Gameboard& gameboard);

// Records the game's current board as state `index` (appended when beyond the list) and annotates
// the state before it with the play that led here, under the player who made it.
void addStateAtIndex(BaseGame& game, std::uint64_t index);
// Sets "game_outcome" from the two players' outcomes.
void addEndStatePlayer1Player2(BaseGame& game, unsigned player1Outcome, unsigned player2Outcome);
// "", "won", "lost", "quit" or "time_expired".
std::string endGameStateString(unsigned outcome);

// "player1" and "player2" from the game's players, swapped when inverted.
void setPlayersGameInvert(kit::Dictionary& document, const BaseGame& game, bool invert);
// "username" (when there is one), "image_url" and "type".
kit::Dictionary exportPlayer(const Player& player);
// "theme": the current theme's export name.
void setTheme(kit::Dictionary& document);

// The three lists of a state, row by row.
kit::Array exportStates(Gameboard& gameboard);
kit::Array exportSubStates(Gameboard& gameboard);
kit::Array exportJustPlayed(Gameboard& gameboard);
// The "play" object of the node's last play: "x", "y" and "kind".
kit::Dictionary exportPlayerNodeLastPlay(const NodeObject& node);
// "current_turn_count" and "next_turn_count" of one player in one state.
kit::Dictionary exportPlayerCurrentStatePlayerTurn(const Player& player, bool playerTurn);

// A copy of the document seen from the other player: boards, annotated plays and outcomes turned
// around. The player records are left for setPlayersGameInvert.
kit::Dictionary invertExport(const kit::Dictionary& document);
kit::Array invertMatrixCountInvertType(const kit::Array& matrix, unsigned side, InvertType type);
kit::Value invertValueInvertType(const kit::Value& value, InvertType type);

// Seventeen characters: the creation minute as "yyyyMMddHHmm" and five random digits.
std::string exportIDFromGame(const BaseGame& game);
/// The form every replay identifier has: seventeen digits (the creation minute and five random
/// digits), and an "r" for the replay seen from the second player's side.
bool isExportID(std::string_view identifier);

} // namespace GameExport
} // namespace velmora
