#pragma once

#include "kit/foundation/Expected.h"
#include "kit/foundation/Value.h"
#include "kit/gamekit/TurnBasedMatch.h"

#include <memory>
#include <optional>
#include <string>

namespace velmora {

class ELOScore;
class GameboardStateContainer;
class OnlineGame;
class OnlineGameRuler;
class Player;

/// The match data of an online game: a keyed archive of one entry table ("creator_id", "player1",
/// "ruler", "gameboard_state", ... and the replay document when it travels inside). Match data comes
/// from the other player: every entry is checked before any of it reaches the game.
namespace OnlineGameExport {

/// Match data read and checked, none of it in a game yet: it goes in whole, once its replay
/// document (inside or from the replay store) is at hand.
struct ReadMatchData {
    std::optional<std::string> creatorID;
    std::shared_ptr<Player> players[2];
    std::shared_ptr<ELOScore> scores[2];
    std::shared_ptr<OnlineGameRuler> ruler;
    std::shared_ptr<GameboardStateContainer> board;
    std::optional<kit::Date> openedAt;
    std::optional<kit::Date> lastPlayDate;
    std::optional<std::string> exportIdentifier;
    // The data named its replay in a form no store takes (older or faulty data): no document is
    // fetched, and the game's own identifier goes out with the next turn.
    bool identifierRefused = false;
    bool includeExport = false;
    std::optional<kit::Dictionary> exportDictionary;

    /// A document announced but missing counts as outside: the replay store's copy is asked for.
    bool documentInside() const { return includeExport && exportDictionary.has_value(); }
};

kit::Data dataFromGameIncludeExport(const OnlineGame& game, bool includeExport);
/// Reads and checks the data that came with `match`, for the game's board. Data that is not a
/// match-data archive, or that holds an entry out of range, is an error.
kit::Expected<ReadMatchData> readMatchData(const OnlineGame& game, const kit::TurnBasedMatch& match,
                                           const kit::Data& data);
/// Puts read data into the game and answers whether the replay document came inside; without it the
/// document held so far is kept.
bool updateGameWithReadData(OnlineGame& game, ReadMatchData in);
/// Reads the data (for the game's own match) into the game and answers whether the replay document
/// came inside. Damaged data is an error and leaves the game as it was.
kit::Expected<bool> updateGameWithData(OnlineGame& game, const kit::Data& data);
/// The identifier form the replay document makes: digits, optionally followed by the inverted "r".
/// A read refused because the match data is damaged (not a service's refusal): the player may read it
/// again, forfeit or remove the match.
bool isDamagedMatchData(const kit::Error& error);

bool isReplayIdentifier(const std::string& identifier);

} // namespace OnlineGameExport
} // namespace velmora
