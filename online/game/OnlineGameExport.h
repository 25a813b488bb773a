#pragma once

#include "kit/foundation/Expected.h"
#include "kit/foundation/Value.h"

#include <string>

namespace velmora {

class OnlineGame;

/// The match data of an online game: a keyed archive of one entry table ("creator_id", "player1",
/// "ruler", "gameboard_state", ... and the replay document when it travels inside). Match data comes
/// from the other player: every entry is checked before any of it reaches the game.
namespace OnlineGameExport {

kit::Data dataFromGameIncludeExport(const OnlineGame& game, bool includeExport);
/// Reads the data into the game and answers whether the replay document came inside. Data that is
/// not a match-data archive, or that holds an entry out of range, is an error and leaves the game
/// as it was.
kit::Expected<bool> updateGameWithData(OnlineGame& game, const kit::Data& data);
/// The identifier form the replay document makes: digits, optionally followed by the inverted "r".
bool isReplayIdentifier(const std::string& identifier);

} // namespace OnlineGameExport
} // namespace velmora
