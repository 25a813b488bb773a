/*
 * Writes an online game into the match data's keyed archive and reads such data back, checking it
 * before any of it reaches the game. dataFromGameIncludeExport fills a table of entries from the
 * players, scores, ruler, board, dates and identifier, and adds the replay document only when
 * asked. readMatchData unarchives that table under limits, decodes each nested archive, and
 * rejects out-of-range values or people outside the match. It returns a ReadMatchData, which
 * updateGameWithReadData then applies. Every rejection carries one error domain, so
 * isDamagedMatchData can tell damaged data from other failures.
 */
#include "online/game/OnlineGameExport.h"

#include "core/board/BoardValues.h"
#include "core/board/GameboardStateContainer.h"
#include "core/game/GameArchiveClasses.h"
#include "core/game/Gameboard.h"
#include "core/rating/ELOScore.h"
#include "core/replay/GameExport.h"
#include "core/store/MatchDataArchive.h"
#include "kit/formats/KeyedArchiver.h"
#include "kit/formats/KeyedUnarchiver.h"
#include "kit/foundation/Log.h"
#include "online/game/OnlineGame.h"
#include "online/game/OnlineGameRuler.h"
#include "online/game/OnlinePlayer.h"

#include <algorithm>
#include <array>

namespace velmora::OnlineGameExport {

namespace {

constexpr const char* kCreatorID = "creator_id";
constexpr const char* kPlayer1 = "player1";
constexpr const char* kPlayer1Score = "player1_score";
constexpr const char* kPlayer2 = "player2";
constexpr const char* kPlayer2Score = "player2_score";
constexpr const char* kRuler = "ruler";
constexpr const char* kGameboardState = "gameboard_state";
constexpr const char* kOpenedAt = "opened_at";
constexpr const char* kExportIdentifier = "export_identifier";
constexpr const char* kLastPlayDate = "last_play_date";
constexpr const char* kIncludeExport = "include_export";
constexpr const char* kExportDictionary = "export_dictionary";
constexpr std::array kKeys{kCreatorID,        kPlayer1,      kPlayer1Score,   kPlayer2,
                           kPlayer2Score,     kRuler,        kGameboardState, kOpenedAt,
                           kExportIdentifier, kLastPlayDate, kIncludeExport,  kExportDictionary};

// Far beyond any real game: a play count past these is damage, not play.
constexpr std::uint64_t kMaxPlayCount = 100000;
// This caps the digit part of a replay identifier, not counting a trailing 'r'.
constexpr std::size_t kMaxIdentifierLength = 64;

/// The archive's root: the match data's entry table.
using MatchDataTable = MatchDataArchive::Table<kKeys>;

// These are the classes handed to every unarchive here: the core game's classes, plus the online
// ruler, the score and the root table itself.
std::vector<kit::ArchiveClass> matchDataClasses() {
    auto classes = gameCoreArchiveClasses();
    classes.push_back(kit::archiveClass<OnlineGameRuler>());
    classes.push_back(kit::archiveClass<ELOScore>());
    classes.push_back(kit::archiveClass<MatchDataTable>());
    return classes;
}

constexpr const char* kDamageDomain = "OnlineGameExport";

// All damage shares one domain and code 1; only the message tells the cases apart.
kit::Error damaged(const std::string& why) {
    return kit::Error{kDamageDomain, 1, "damaged match data: " + why};
}

// A missing key is not damage: it yields a null pointer, and the caller keeps what the game
// already has. A present entry must be a data value, decoded with the same class list and limits
// as the root table.
template <class T>
kit::Expected<std::shared_ptr<T>> decodeNested(const kit::Dictionary& entries, const char* key) {
    auto found = entries.find(key);
    if (found == entries.end()) return std::shared_ptr<T>();
    if (!found->second.isData()) return damaged(std::string(key) + " is not an archive");
    auto object = kit::unarchive<T>(found->second.asData(), matchDataClasses(), MatchDataArchive::limits());
    if (!object) return damaged(std::string(key) + ": " + object.error().message);
    return *object;
}

// The board's side must equal the expected side. Each square's type and state must lie within
// their enum ranges, and its sub-state must be up to DragRight, in the rampart run from Up to
// Right, or RampartNoSide.
bool isBoardInRange(const GameboardState& state, unsigned side) {
    if (state.tileNumberBySide != side) return false;
    for (int i = 0; i < GameboardState::squareCount; ++i) {
        const auto sub = state.subStates[i];
        const bool knownSubState = sub <= TileSubStateDragRight ||
                                   (sub >= TileSubStateRampartUp && sub <= TileSubStateRampartRight) ||
                                   sub == TileSubStateRampartNoSide;
        if (state.types[i] > TileTypeUnfortifiable || state.states[i] > TileStatePlayer2 || !knownSubState)
            return false;
    }
    return true;
}

// Its tiles, ramparts and taken king are not checked: they are counted on the board once it is read.
std::optional<kit::Error> checkPlayer(const Player& player, std::uint64_t side) {
    // Side 0 must read as turn 0 and side 1 as turn 1, so player archives stored under the other
    // key are refused. Plays left may equal the per-turn maximum but not exceed it.
    if (player.playerTurn() != side) return damaged("a player on the wrong side");
    if (player.playsLeft() > player.maxPlayCountByTurn()) return damaged("player counts out of range");
    return std::nullopt;
}

std::optional<kit::Error> checkRuler(const OnlineGameRuler& ruler) {
    // Regular and special plays together may not pass the turn's maximum; the total play count and
    // the turn count share one cap.
    if (ruler.playerTurn() > 1) return damaged("a turn other than 0 or 1");
    if (ruler.currentPlayerRegularPlays() + ruler.currentPlayerSpecialPlays() > ruler.maxPlayCountByTurn() ||
        ruler.totalPlayCount() > kMaxPlayCount || ruler.turnCount() > kMaxPlayCount)
        return damaged("ruler counts out of range");
    return std::nullopt;
}

bool isParticipant(const kit::TurnBasedMatch& match, const std::string& playerID) {
    return match.indexOfPlayer(playerID).has_value();
}

// Reads an optional entry of one kind. An absent key gives none and no error. A present entry of
// the wrong kind gives none and writes into `error`, which readMatchData checks only once, after
// all its other checks.
template <class T>
std::optional<T> typedEntry(const kit::Dictionary& entries, const char* key, bool (kit::Value::*is)() const,
                            T (*read)(const kit::Value&), std::optional<kit::Error>& error) {
    auto found = entries.find(key);
    if (found == entries.end()) return std::nullopt;
    if (!(found->second.*is)()) {
        error = damaged(std::string(key) + " of the wrong type");
        return std::nullopt;
    }
    return read(found->second);
}

// A null object becomes empty data rather than an archive.
kit::Data archived(const std::shared_ptr<kit::Archivable>& object) {
    return object ? kit::archivedData(*object) : kit::Data();
}

} // namespace

bool isDamagedMatchData(const kit::Error& error) {
    return error.domain == kDamageDomain;
}

// Accepts digits with at most one trailing 'r'. For example, "12345r" and "12345" pass, while "",
// "r" and "12a" fail: the digit part is empty or not all digits.
bool isReplayIdentifier(const std::string& identifier) {
    std::string_view digits = identifier;
    if (!digits.empty() && digits.back() == 'r') digits.remove_suffix(1);
    return !digits.empty() && digits.size() <= kMaxIdentifierLength &&
           std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Players, scores, the ruler and the board are written only when present, so a reader sees their
// keys missing. The dates, the identifier and the include flag are always written.
kit::Data dataFromGameIncludeExport(const OnlineGame& game, bool includeExport) {
    MatchDataTable table;
    auto& entries = table.entries;
    if (!game.creatorID().empty()) entries[kCreatorID] = kit::Value(game.creatorID());
    // Index 0 is player 1 and index 1 is player 2, the order readMatchData checks against turns 0
    // and 1.
    const std::shared_ptr<OnlinePlayer> players[2] = {game.onlinePlayer1(), game.onlinePlayer2()};
    const char* playerKeys[2] = {kPlayer1, kPlayer2};
    const char* scoreKeys[2] = {kPlayer1Score, kPlayer2Score};
    for (int side = 0; side < 2; ++side) {
        if (!players[side]) continue;
        entries[playerKeys[side]] = kit::Value(archived(players[side]));
        if (players[side]->eloScore())
            entries[scoreKeys[side]] = kit::Value(archived(players[side]->eloScore()));
    }
    if (auto ruler = game.onlineRuler()) entries[kRuler] = kit::Value(archived(ruler));
    if (game.gameboard() && game.gameboard()->gameboardStateContainer())
        entries[kGameboardState] = kit::Value(archived(game.gameboard()->gameboardStateOfPlaysMade()));
    entries[kOpenedAt] = kit::Value(game.openedAt());
    entries[kExportIdentifier] = kit::Value(game.exportIdentifier());
    entries[kLastPlayDate] = kit::Value(game.lastPlayDate());
    entries[kIncludeExport] = kit::Value(includeExport);
    // The flag is written either way; the document itself travels only when it rides inside.
    if (includeExport) entries[kExportDictionary] = kit::Value(game.exportDictionary());
    return kit::archivedData(table);
}

// Nothing here changes the game. The game is read only for its board side, and every decoded value
// is returned for updateGameWithReadData to apply.
kit::Expected<ReadMatchData> readMatchData(const OnlineGame& game, const kit::TurnBasedMatch& match,
                                           const kit::Data& data) {
    auto table = kit::unarchive<MatchDataTable>(data, matchDataClasses(), MatchDataArchive::limits());
    // An archive that cannot be opened is reported as damage, wrapping the unarchiver's message.
    if (!table) return damaged(table.error().message);
    const auto& entries = (*table)->entries;
    ReadMatchData decoded;
    std::optional<kit::Error> error;

    decoded.creatorID = typedEntry<std::string>(
        entries, kCreatorID, &kit::Value::isString, [](const kit::Value& v) { return v.asString(); }, error);
    // The creator must be one of the match's participants; otherwise reading stops before any
    // player is decoded.
    if (decoded.creatorID && !isParticipant(match, *decoded.creatorID))
        return damaged("a creator who does not take part in the match");

    const char* playerKeys[2] = {kPlayer1, kPlayer2};
    const char* scoreKeys[2] = {kPlayer1Score, kPlayer2Score};
    for (std::uint64_t side = 0; side < 2; ++side) {
        auto player = decodeNested<Player>(entries, playerKeys[side]);
        if (!player) return player.error();
        if (*player)
            if (auto fault = checkPlayer(**player, side)) return *fault;
        decoded.players[side] = *player;
        auto score = decodeNested<ELOScore>(entries, scoreKeys[side]);
        if (!score) return score.error();
        // A score is tied to the match only by its player being a participant.
        if (*score && !isParticipant(match, (*score)->playerID()))
            return damaged("a score of a player who does not take part in the match");
        decoded.scores[side] = *score;
    }

    auto ruler = decodeNested<OnlineGameRuler>(entries, kRuler);
    if (!ruler) return ruler.error();
    if (*ruler)
        if (auto fault = checkRuler(**ruler)) return *fault;
    decoded.ruler = *ruler;

    auto board = decodeNested<GameboardStateContainer>(entries, kGameboardState);
    if (!board) return board.error();
    // Without a gameboard, the board is checked against the largest side allowed.
    const unsigned side = game.gameboard() ? game.gameboard()->tileNumberBySide() : GameboardState::maxSide;
    if (*board && !isBoardInRange(*(*board)->gameboardState(), side)) return damaged("a board out of range");
    decoded.board = *board;

    const auto date = [](const kit::Value& v) { return v.asDate(); };
    decoded.openedAt = typedEntry<kit::Date>(entries, kOpenedAt, &kit::Value::isDate, date, error);
    decoded.lastPlayDate = typedEntry<kit::Date>(entries, kLastPlayDate, &kit::Value::isDate, date, error);
    decoded.exportIdentifier = typedEntry<std::string>(
        entries, kExportIdentifier, &kit::Value::isString, [](const kit::Value& v) { return v.asString(); },
        error);
    // This is a two-step check. A malformed identifier is damage and stops the read. A well-formed
    // one that GameExport does not accept is dropped with a warning and identifierRefused set, so
    // the game keeps its own identifier.
    if (decoded.exportIdentifier && !isReplayIdentifier(*decoded.exportIdentifier))
        return damaged("a replay identifier of another form");
    if (decoded.exportIdentifier && !GameExport::isExportID(*decoded.exportIdentifier)) {
        kit::logWarning("Match data names its replay in an old form; this player's identifier replaces it");
        decoded.exportIdentifier.reset();
        decoded.identifierRefused = true;
    }
    if (auto found = entries.find(kIncludeExport); found != entries.end()) {
        const kit::Value& flag = found->second;
        // Integer values are accepted for the flag as well and are read through asBool.
        if (!flag.isBool() && !flag.isInt() && !flag.isUInt())
            return damaged("include_export is not a boolean");
        decoded.includeExport = flag.asBool();
    }
    decoded.exportDictionary = typedEntry<kit::Dictionary>(
        entries, kExportDictionary, &kit::Value::isDictionary,
        [](const kit::Value& v) { return v.asDictionary(); }, error);
    // A wrong-typed optional entry is reported only here, once every range and participant check
    // has passed.
    if (error) return *error;
    return decoded;
}

// Applies only what was read, so the game keeps its own value wherever an entry was absent. The
// ruler is updated in place and marked finished when the match has ended. Returns true only when
// the document came inside and was taken.
bool updateGameWithReadData(OnlineGame& game, ReadMatchData in) {
    if (in.creatorID) game.setCreatorID(*in.creatorID);
    if (in.ruler) {
        if (auto ruler = game.onlineRuler()) {
            ruler->updateWithRuler(*in.ruler);
            if (game.isMatchEnded()) ruler->setGameFinished(true);
        }
    }
    const std::shared_ptr<OnlinePlayer> players[2] = {game.onlinePlayer1(), game.onlinePlayer2()};
    for (int side = 0; side < 2; ++side) {
        if (!players[side]) continue;
        if (in.players[side]) players[side]->updateWithPlayer(*in.players[side]);
        if (in.scores[side]) players[side]->setEloScore(in.scores[side]);
    }
    if (in.board && game.gameboard()) game.gameboard()->setGameboardStateContainerAnimated(in.board, true);
    // The board's tiles have told the players of their changes on top of the counts read: the board's
    // own counts replace both.
    if (game.gameboard())
        for (const auto& player : players)
            if (player) player->countPiecesOnBoard(*game.gameboard()->gameboardStateContainer()->gameboardState());
    if (in.openedAt) game.setOpenedAt(*in.openedAt);
    if (in.lastPlayDate) game.setLastPlayDate(*in.lastPlayDate);
    if (in.exportIdentifier) game.setExportIdentifier(*in.exportIdentifier);
    // When the data came without its document, the held document is left as it is, and false tells
    // the caller that the document travels outside.
    if (!in.documentInside()) return false;
    game.setExportDictionary(std::move(*in.exportDictionary));
    return true;
}

// Reads against the game's current match, then applies the result. Damaged data leaves the game
// untouched, because nothing is applied until the read succeeds.
kit::Expected<bool> updateGameWithData(OnlineGame& game, const kit::Data& data) {
    auto read = readMatchData(game, game.match(), data);
    if (!read) return read.error();
    return updateGameWithReadData(game, std::move(*read));
}

} // namespace velmora::OnlineGameExport
