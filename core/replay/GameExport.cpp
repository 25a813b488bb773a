/*
 * GameExport builds and edits a game's replay document. initialExportWithGame writes the header
 * with version, timestamp, plays per turn and board. addStateAtIndex rewrites the player records,
 * annotates the latest stored snapshot with the current mover's last play and earned plays, then
 * stores a new snapshot of board and players. addEndStatePlayer1Player2 records the outcomes.
 * invertExport turns a document to the other side by reversing each board matrix, remapping its
 * values and swapping the player entries. Every function that edits a game's own document does
 * nothing for a game that is not an ExportingGame.
 */
#include "core/replay/GameExport.h"

#include "core/board/BoardValues.h"
#include "core/board/GameboardState.h"
#include "core/board/PlayHelper.h"
#include "core/board/RampartCode.h"
#include "core/game/BaseGame.h"
#include "core/game/BaseGameRuler.h"
#include "core/game/Gameboard.h"
#include "core/game/NodeObject.h"
#include "core/game/Player.h"
#include "core/replay/ExportingGame.h"
#include "core/replay/ReplayEnvironment.h"
#include "core/replay/SecureEntry.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Random.h"

#include <algorithm>
#include <cstdio>
#include <functional>

namespace velmora::GameExport {

namespace {

// A null result means the game keeps no replay; each caller checks for it.
ExportingGame* exportingGame(BaseGame& game) {
    return dynamic_cast<ExportingGame*>(&game);
}
const ExportingGame* exportingGame(const BaseGame& game) {
    return dynamic_cast<const ExportingGame*>(&game);
}

std::string timestampOf(const ExportingGame& game) {
    // Twelve digits to the minute; this string is also the first part of an export identifier.
    return kit::formatDate(game.createdAt().secondsSince1970, "yyyyMMddHHmm");
}

// Every square of the board, row by row (y outer, x inner).
kit::Array boardList(Gameboard& gameboard, const std::function<std::uint64_t(TilePosition)>& valueAt) {
    // The side is clipped to GameboardState::maxSide, and square (x, y) lands at index y * side +
    // x, so on side 8 square (3, 2) is entry 19.
    const unsigned side = std::min<unsigned>(gameboard.tileNumberBySide(), GameboardState::maxSide);
    kit::Array list;
    list.reserve(side * side);
    for (unsigned y = 0; y < side; ++y)
        for (unsigned x = 0; x < side; ++x)
            list.emplace_back(valueAt(makeTilePosition(int(x), int(y))));
    return list;
}

const char* playerKey(const BaseGame& game, const Player& player) {
    // Matched by address: any player that is not player1 is filed as player2.
    return game.player1().get() == &player ? "player1" : "player2";
}

// The player whose play led to the state being recorded. In mid-turn it is the player to move; once
// a turn has passed, the new player's turn is still empty and the play was the other player's. A game
// that ended on its turn's last play keeps the turn, and so the mover.
std::shared_ptr<Player> moverOf(const BaseGame& game) {
    auto current = game.currentPlayer();
    if (current && current->lastNode() && current->lastNode()->playsCount() > 0) return current;
    return game.otherPlayer();
}

// Extra plays earned in the mover's turn: still in its queue mid-turn, moved to its next turn's extra
// plays once the turn is over (no plays left).
std::uint64_t earnedExtraPlays(const Player& mover) {
    if (mover.playsLeft() == 0) return mover.temporaryExtraPlays();
    const std::int64_t queued = mover.extraPlaysQueue() ? mover.extraPlaysQueue()->temporaryCount() : 0;
    // A missing queue or a count of zero or below gives 0.
    return queued > 0 ? static_cast<std::uint64_t>(queued) : 0;
}

void putCount(kit::Dictionary& entry, const std::string& key, std::uint64_t count) {
    // A zero count removes the key, so re-annotating a snapshot drops a stale count instead of
    // storing 0.
    if (count > 0)
        entry[key] = count;
    else
        entry.erase(key);
}

void annotate(kit::Value& state, const BaseGame& game) {
    auto mover = moverOf(game);
    auto* stateEntries = state.mutableDictionary();
    if (!mover || !stateEntries) return;
    // The opponent is whichever player the mover is not, by pointer comparison with player1.
    auto opponent = mover == game.player1() ? game.player2() : game.player1();
    kit::Value& slot = (*stateEntries)[playerKey(game, *mover)];
    // A missing or non-dictionary player slot is replaced by an empty dictionary before it is
    // filled.
    if (!slot.isDictionary()) slot = kit::Dictionary{};
    kit::Dictionary& entry = *slot.mutableDictionary();
    if (mover->lastNode()) entry["play"] = exportPlayerNodeLastPlay(*mover->lastNode());
    putCount(entry, "bonus", earnedExtraPlays(*mover));
    putCount(entry, "opponent_bonus", opponent ? opponent->temporaryExtraPlays() : 0);
}

kit::Dictionary newState(BaseGame& game) {
    kit::Dictionary state;
    // Without a gameboard the snapshot holds only the player entries.
    if (auto gameboard = game.gameboard()) {
        state["states"] = exportStates(*gameboard);
        state["substates"] = exportSubStates(*gameboard);
        state["just_played"] = exportJustPlayed(*gameboard);
    }
    if (auto player1 = game.player1())
        state["player1"] = exportPlayerCurrentStatePlayerTurn(*player1, game.isPlayer1Turn());
    if (auto player2 = game.player2())
        state["player2"] = exportPlayerCurrentStatePlayerTurn(*player2, game.isPlayer2Turn());
    return state;
}

// Seen from the other side, a rampart facing up faces down and one facing left faces right.
std::string invertedKind(const std::string& kind) {
    // Only two-character kinds starting with 'S' turn; "Su" becomes "Sd" and anything else passes
    // through.
    if (kind.size() != 2 || kind[0] != 'S') return kind;
    switch (kind[1]) {
    case 'u':
        return "Sd";
    case 'd':
        return "Su";
    case 'l':
        return "Sr";
    case 'r':
        return "Sl";
    default:
        return kind;
    }
}

kit::Value invertedCoordinate(const kit::Value& coordinate, unsigned side) {
    // Non-integers, negatives and values at or past the side pass through; on side 8, x = 2
    // becomes 5.
    if (!coordinate.isInteger() || coordinate.asInt(-1) < 0 || coordinate.asUInt() >= side) return coordinate;
    return kit::Value(std::uint64_t(side - 1 - coordinate.asUInt()));
}

kit::Value invertedPlayerEntry(const kit::Value& entry, unsigned side) {
    // An entry with no "play" dictionary is returned as it is; counts are never changed, only
    // moved to the other side.
    if (!entry.isDictionary() || !entry["play"].isDictionary()) return entry;
    kit::Value turned = entry;
    kit::Dictionary& play = *(*turned.mutableDictionary())["play"].mutableDictionary();
    if (play.count("x")) play["x"] = invertedCoordinate(play["x"], side);
    if (play.count("y")) play["y"] = invertedCoordinate(play["y"], side);
    if (play["kind"].isString()) play["kind"] = invertedKind(play["kind"].asString());
    return turned;
}

kit::Value invertedState(const kit::Value& state, unsigned side) {
    if (!state.isDictionary()) return state;
    // Copied so keys other than the board matrices and players survive.
    kit::Dictionary turned = state.asDictionary();
    turned["states"] = invertMatrixCountInvertType(state["states"].asArray(), side, InvertTypeStates);
    turned["substates"] =
        invertMatrixCountInvertType(state["substates"].asArray(), side, InvertTypeRampartCodes);
    turned["just_played"] =
        invertMatrixCountInvertType(state["just_played"].asArray(), side, InvertTypePlain);
    // Both keys are cleared and refilled crosswise, so the new player1 holds the former player2
    // entry with its play mirrored.
    turned.erase("player1");
    turned.erase("player2");
    SecureEntry::addSecureEntryValue(turned, "player1", invertedPlayerEntry(state["player2"], side));
    SecureEntry::addSecureEntryValue(turned, "player2", invertedPlayerEntry(state["player1"], side));
    return kit::Value(std::move(turned));
}

} // namespace

kit::Dictionary initialExportWithGame(const BaseGame& game) {
    kit::Dictionary document;
    document["version"] = kit::Bundle::shortVersion();
    if (auto* exporting = exportingGame(game)) document["timestamp"] = timestampOf(*exporting);
    if (auto ruler = game.ruler()) document["max_play_count_by_turn"] = ruler->maxPlayCountByTurn();
    if (auto gameboard = game.gameboard()) document["gameboard"] = exportGameboard(*gameboard);
    return document;
}

kit::Dictionary exportGameboard(Gameboard& gameboard) {
    kit::Dictionary exported;
    exported["tile_count_by_side"] = std::uint64_t(gameboard.tileNumberBySide());
    exported["tile_types"] =
        boardList(gameboard, [&](TilePosition p) { return gameboard.tileTypeAtPosition(p); });
    return exported;
}

void addStateAtIndex(BaseGame& game, std::uint64_t index) {
    auto* exporting = exportingGame(game);
    if (!exporting) return;
    kit::Dictionary& document = exporting->exportDictionary();
    // The player records are rewritten on every snapshot, always in the game's own order.
    setPlayersGameInvert(document, game, false);
    // An online document carries its creator's theme.
    if (!game.isOnline() || ReplayEnvironment::sharedInstance()->isCreatedByLocalPlayer(game)) setTheme(document);

    kit::Value& states = document["gameboard_states"];
    // A missing or wrongly typed list starts over as an empty array.
    if (!states.isArray()) states = kit::Array{};
    kit::Array& list = *states.mutableArray();
    // The annotation goes to whatever snapshot is last, before the new one is added.
    if (!list.empty()) annotate(list.back(), game);
    kit::Value state(newState(game));
    // An index at or past the end appends: with 3 snapshots, index 7 becomes entry 3; a smaller
    // index overwrites that entry.
    if (index >= list.size())
        list.push_back(std::move(state));
    else
        list[index] = std::move(state);
}

void addEndStatePlayer1Player2(BaseGame& game, unsigned player1Outcome, unsigned player2Outcome) {
    auto* exporting = exportingGame(game);
    if (!exporting) return;
    // Overwrites any outcome stored earlier.
    exporting->exportDictionary()["game_outcome"] = kit::Dictionary{
        {"player1", endGameStateString(player1Outcome)},
        {"player2", endGameStateString(player2Outcome)},
    };
}

std::string endGameStateString(unsigned outcome) {
    switch (outcome) {
    case GameOutcomeWon:
        return "won";
    case GameOutcomeLost:
        return "lost";
    case GameOutcomeQuit:
        return "quit";
    case GameOutcomeTimeExpired:
        return "time_expired";
    default:
        // An unknown outcome is stored as an empty string.
        return "";
    }
}

void setPlayersGameInvert(kit::Dictionary& document, const BaseGame& game, bool invert) {
    // With invert set, player2's record is written as "player1".
    const auto& first = invert ? game.player2() : game.player1();
    const auto& second = invert ? game.player1() : game.player2();
    document.erase("player1");
    document.erase("player2");
    if (first) document["player1"] = exportPlayer(*first);
    if (second) document["player2"] = exportPlayer(*second);
}

kit::Dictionary exportPlayer(const Player& player) {
    const auto environment = ReplayEnvironment::sharedInstance();
    kit::Dictionary record;
    const bool online = environment->isOnlinePlayer(player);
    // An online player is named by its online alias, any other by its title.
    SecureEntry::addSecureEntryValue(
        record, "username", online ? environment->onlineAlias(player) : std::optional(player.title()));
    record["image_url"] = "";
    record["type"] = online ? "gamecenter" : player.isHuman() ? "local" : "ai";
    return record;
}

void setTheme(kit::Dictionary& document) {
    SecureEntry::addSecureEntryValue(document, "theme", ReplayEnvironment::sharedInstance()->themeExportString());
}

kit::Array exportStates(Gameboard& gameboard) {
    return boardList(gameboard, [&](TilePosition p) { return gameboard.tileStateAtPosition(p); });
}

kit::Array exportSubStates(Gameboard& gameboard) {
    return boardList(gameboard, [&](TilePosition p) {
        // The record keeps rampartSideCode of each sub-state, not the raw value.
        return std::uint64_t{rampartSideCode(gameboard.tileSubStateAtPosition(p))};
    });
}

kit::Array exportJustPlayed(Gameboard& gameboard) {
    return boardList(gameboard, [&](TilePosition p) {
        auto tile = gameboard.tileAtPosition(p);
        return std::uint64_t(tile && tile->hasBeenJustPlayed() ? 1 : 0);
    });
}

kit::Dictionary exportPlayerNodeLastPlay(const NodeObject& node) {
    const Play play = node.lastPlay();
    // The document's squares are never negative; a play off the board keeps its bits as they are.
    return kit::Dictionary{
        {"x", std::uint64_t(std::uint8_t(play.position.x))},
        {"y", std::uint64_t(std::uint8_t(play.position.y))},
        {"kind", PlayHelper::displayKindAndSubStateEquiLength(play, false)},
    };
}

kit::Dictionary exportPlayerCurrentStatePlayerTurn(const Player& player, bool playerTurn) {
    // Earned plays count only on the player's own turn and only when the queue holds more than
    // zero.
    std::uint64_t earned = 0;
    if (playerTurn && player.extraPlaysQueue() && player.extraPlaysQueue()->temporaryCount() > 0)
        earned = static_cast<std::uint64_t>(player.extraPlaysQueue()->temporaryCount());
    // On its turn a player records plays left now and standard plus earned next (standard 2 and
    // earned 1 give 3); otherwise 0 and totalPlays.
    return kit::Dictionary{
        {"current_turn_count", playerTurn ? player.playsLeft() : std::uint64_t(0)},
        {"next_turn_count", playerTurn ? player.standardPlayCountByTurn() + earned : player.totalPlays()},
    };
}

kit::Dictionary invertExport(const kit::Dictionary& document) {
    kit::Dictionary inverted = document;
    const kit::Value source(document);
    // The side comes from outside (match data, downloads): a board is never larger than the record.
    const unsigned side = unsigned(
        std::min<std::uint64_t>(source["gameboard"]["tile_count_by_side"].asUInt(), GameboardState::maxSide));
    // Only parts that are present and well typed are inverted; everything else is copied
    // unchanged.
    if (source["gameboard_states"].isArray()) {
        kit::Array states;
        for (const kit::Value& state : source["gameboard_states"].asArray())
            states.push_back(invertedState(state, side));
        inverted["gameboard_states"] = std::move(states);
    }
    if (source["game_outcome"].isDictionary()) {
        const kit::Value& outcome = source["game_outcome"];
        kit::Dictionary swapped = outcome.asDictionary();
        swapped.erase("player1");
        swapped.erase("player2");
        // The outcome strings swap sides unchanged: a win stays "won", now under the other key.
        SecureEntry::addSecureEntryValue(swapped, "player1", outcome["player2"]);
        SecureEntry::addSecureEntryValue(swapped, "player2", outcome["player1"]);
        inverted["game_outcome"] = std::move(swapped);
    }
    return inverted;
}

kit::Array invertMatrixCountInvertType(const kit::Array& matrix, unsigned side, InvertType type) {
    // The output length comes from the side, not the matrix: side 2 with [a, b, c] gives [0, c',
    // b', a'], and entries past side * side are dropped.
    const std::size_t count = std::size_t(side) * side;
    kit::Array turned;
    turned.reserve(count);
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t from = count - 1 - k;
        turned.push_back(from < matrix.size() ? invertValueInvertType(matrix[from], type)
                                              : kit::Value(std::uint64_t(0)));
    }
    return turned;
}

kit::Value invertValueInvertType(const kit::Value& value, InvertType type) {
    // Both tables only swap pairs (1 with 2 and 3 with 4 for states, 1 with 3 and 2 with 4 for
    // rampart codes), so inverting twice restores the value.
    static constexpr std::uint64_t states[] = {0, 2, 1, 4, 3};
    static constexpr std::uint64_t rampartCodes[] = {0, 3, 4, 1, 2};
    // Non-integers and values outside 1 to 4 pass through; any other type keeps its value.
    if (!value.isInteger() || value.asInt(-1) < 1 || value.asUInt() > 4) return value;
    switch (type) {
    case InvertTypeStates:
        return kit::Value(states[value.asUInt()]);
    case InvertTypeRampartCodes:
        return kit::Value(rampartCodes[value.asUInt()]);
    default:
        return value;
    }
}

bool isExportID(std::string_view identifier) {
    // One trailing 'r' is allowed: seventeen digits followed by "r" pass, eighteen digits fail.
    if (!identifier.empty() && identifier.back() == 'r') identifier.remove_suffix(1);
    return identifier.size() == 17 &&
           std::all_of(identifier.begin(), identifier.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string exportIDFromGame(const BaseGame& game) {
    const auto* exporting = exportingGame(game);
    const std::string timestamp = exporting ? timestampOf(*exporting) : std::string();
    char digits[8];
    // Five zero-padded random digits fit the eight-byte buffer; after the twelve-digit timestamp
    // they make the seventeen digits isExportID expects, while a game with no export yields five
    // digits only.
    std::snprintf(digits, sizeof digits, "%05u", unsigned(kit::Random::sharedInstance().below(100000)));
    return timestamp + digits;
}

} // namespace velmora::GameExport
