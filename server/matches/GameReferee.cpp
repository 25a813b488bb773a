/*
 * Checks match writes against the game's rules. A write's board must be reachable from the stored
 * board, or from the start board when nothing is stored, by a bounded depth-first search over
 * legal plays of the seated player. candidatePlays narrows each step to squares that differ from
 * the target in that player's favour, isLegal filters them through Rules, and applied replays each
 * one through Rules' change lists. search remembers boards by their raw bytes and remaining play
 * count. winnerOnBoard reads a win from a board alone, and no play may follow a won board.
 */
#include "server/matches/GameReferee.h"

#include "core/board/BoardValues.h"
#include "core/game/Gameboard.h"
#include "core/rules/BlockingSituation.h"
#include "core/rules/Rules.h"
#include "kit/gamekit/MatchServiceError.h"
#include "server/matches/MatchDataRecord.h"

#include <set>
#include <string>

namespace velmora::matchd {

namespace {

using Code = kit::MatchServiceErrorCode;

// Every refusal from the referee carries InvalidState, whatever the reason, and only the message
// tells them apart.
kit::Error refused(const std::string& message) {
    return kit::matchServiceError(Code::InvalidState, message);
}

// The outcome of one play: the board after its changes, and whether Rules reported the game over
// through either end callback.
struct PlayResult {
    GameboardState board;
    bool endsGame = false;
};

// Through the change lists, the road the game itself shows: it never aborts on a damaged board.
PlayResult applied(const Play& play, unsigned playerTurn, const GameboardState& board) {
    // Starts from a copy of the board, so the caller's board is untouched; each TileChanges is
    // folded into the copy, and both end callbacks set endsGame.
    PlayResult result{board, false};
    Rules::apply(
        play, false, nullptr, nullptr, playerTurn, board, 0,
        [&](const TileChanges& changes) { result.board.applyChanges(changes); }, nullptr, nullptr,
        [&] { result.endsGame = true; }, [&] { result.endsGame = true; });
    return result;
}

// Regular and special plays have separate checks in Rules; any kind other than PlayKindRegular
// goes through the special check.
bool isLegal(const Play& play, unsigned playerTurn, const GameboardState& board) {
    if (play.kind == PlayKindRegular)
        return Rules::canRegularPlayAtPositionPlayerTurnGameboardState(play.position, playerTurn, board) ==
               RegularPlayCheckAllowed;
    return Rules::canSpecialPlayAtPositionPlayerTurnGameboardState(play.position, playerTurn, board) ==
           SpecialPlayCheckAllowed;
}

// The plays that could bring a square closer to the target. A player's own tiles and their ramparts
// are never taken in its own turn, so a square becomes its tile, or gets its rampart, only by a play
// there (or, for a tile, by a capture).
std::vector<Play> candidatePlays(const GameboardState& board, const GameboardState& target, unsigned playerTurn) {
    std::vector<Play> plays;
    const auto own = ownTileForPlayerTurn(playerTurn);
    const int side = board.tileNumberBySide;
    // Squares are scanned row by row: index i is column i % side and row i / side, so on a side of
    // 8, index 19 is column 3, row 2.
    for (int i = 0; i < side * side; ++i) {
        const auto position = makeTilePosition(i % side, i / side);
        // A regular play is proposed where the target holds the player's tile and the board does
        // not yet; otherwise, a special play carrying the target's rampart substate is proposed
        // where the tile is already the player's but its substate differs.
        if (target.states[i] == own && board.states[i] != own)
            plays.push_back({position, PlayKindRegular, 0});
        else if (board.states[i] == own && isRampart(target.subStates[i]) && board.subStates[i] != target.subStates[i])
            plays.push_back({position, PlayKindSpecial, target.subStates[i]});
    }
    return plays;
}

using Seen = std::set<std::pair<std::string, int>>;

// On success, `plays` holds the path that led to the target, because each failed branch pops the
// play it pushed.
bool search(const GameboardState& board, const GameboardState& target, unsigned playerTurn, int playsLeft,
            std::vector<Play>& plays, Seen& seen) {
    if (board == target) return true;
    if (playsLeft == 0) return false;
    // Plays in another order often reach the same board: each board is tried once per count.
    std::string key(reinterpret_cast<const char*>(&board), sizeof board);
    // A board seen with 1 play left and later with 3 left is searched again, since the extra plays
    // may still reach the target.
    if (!seen.emplace(std::move(key), playsLeft).second) return false;
    for (const Play& play : candidatePlays(board, target, playerTurn)) {
        if (!isLegal(play, playerTurn, board)) continue;
        const auto next = applied(play, playerTurn, board);
        plays.push_back(play);
        // A play that ends the game stops that line: it succeeds only if the board it leaves is
        // already the target, and nothing is searched past it.
        if (next.endsGame ? next.board == target : search(next.board, target, playerTurn, playsLeft - 1, plays, seen))
            return true;
        plays.pop_back();
    }
    return false;
}

// Treats each of the player's tiles that carries a rampart as if that rampart were played there,
// and asks closesBlockingWall whether it completes a wall.
bool closesWallOnBoard(unsigned playerTurn, const GameboardState& board) {
    const int side = board.tileNumberBySide;
    for (int i = 0; i < side * side; ++i) {
        if (board.states[i] != ownTileForPlayerTurn(playerTurn) || !isRampart(board.subStates[i])) continue;
        const Play rampart{makeTilePosition(i % side, i / side), PlayKindSpecial, board.subStates[i]};
        if (closesBlockingWall(rampart, playerTurn, board)) return true;
    }
    return false;
}

bool holdsKing(unsigned playerTurn, const GameboardState& board) {
    const int count = board.tileNumberBySide * board.tileNumberBySide;
    // Never reads past squareCount squares, even when tileNumberBySide squared is larger.
    for (int i = 0; i < count && i < GameboardState::squareCount; ++i)
        if (board.states[i] == ownKingForPlayerTurn(playerTurn)) return true;
    return false;
}

} // namespace

GameReferee::GameReferee(const GameboardState& startBoard)
    : startBoard_(startBoard) {}

// Fails with the loading error when the bundled start board does not load; otherwise the referee
// keeps a copy of its state.
kit::Expected<std::shared_ptr<GameReferee>> GameReferee::withBundledStartBoard() {
    auto start = Gameboard::loadStartBoard();
    if (!start) return start.error();
    return std::make_shared<GameReferee>(*(*start)->gameboardState());
}

// Turn 0 is checked first, so when both players show a win, turn 0 is named.
std::optional<unsigned> GameReferee::winnerOnBoard(const GameboardState& board) {
    for (unsigned turn = 0; turn < 2; ++turn)
        if (!holdsKing(1 - turn, board) || closesWallOnBoard(turn, board)) return turn;
    return std::nullopt;
}

std::optional<std::vector<Play>> GameReferee::playsBetween(const GameboardState& from, const GameboardState& to,
                                                           unsigned playerTurn, int mostPlays) {
    std::vector<Play> plays;
    Seen seen;
    // Boards of different sides, or with a side over maxSide, are refused before the search
    // indexes their squares.
    if (from.tileNumberBySide != to.tileNumberBySide || from.tileNumberBySide > GameboardState::maxSide)
        return std::nullopt;
    // From a won board only an unchanged board passes, with an empty list of plays.
    if (winnerOnBoard(from)) return from == to ? std::optional(plays) : std::nullopt;
    if (!search(from, to, playerTurn, mostPlays, plays, seen)) return std::nullopt;
    return plays;
}

kit::Expected<GameboardState> GameReferee::storedBoard(const kit::TurnBasedMatch& stored) const {
    // A match with no data yet plays from the start board.
    if (stored.matchData.empty()) return startBoard_;
    auto record = MatchDataRecord::decode(stored.matchData);
    if (!record || !record->board) return refused("The stored match holds no board to play on");
    return *record->board;
}

kit::Expected<void> GameReferee::checkPlays(const kit::TurnBasedMatch& stored, std::size_t seat,
                                            const std::vector<std::uint8_t>& data) const {
    // A write that leaves the record as stored made no plays: a quit or a concession needs no board,
    // so even a stored record that no longer decodes can be left that way.
    if (data == stored.matchData) return {};
    // Equal data returned above, so empty data here would clear a stored record.
    if (data.empty()) return refused("Match data cannot be taken back");
    auto record = MatchDataRecord::decode(data);
    if (!record) return refused(record.error().message);
    if (!record->board) return refused("The match data holds no board");
    // The service seats the creator first, and the creator is player 1 (turn 0).
    const auto& creatorSeat = stored.participants.empty() ? std::nullopt : stored.participants.front().playerID;
    // The creator must be present and equal the first participant's playerID; with no participants
    // the seat is nullopt, which no present creator equals.
    if (!record->creatorID || record->creatorID != creatorSeat)
        return refused("The match data names another creator");
    // The seat becomes the player turn of the search, so only seats 0 and 1 go on.
    if (seat > 1) return refused("Matches have two players");
    auto before = storedBoard(stored);
    if (!before) return before.error();
    if (!playsBetween(*before, *record->board, static_cast<unsigned>(seat), kMostPlaysInOneWrite))
        return refused("The board does not follow from the stored one by legal plays of the player in turn");
    return {};
}

kit::Expected<void> GameReferee::checkTurnEnd(const kit::TurnBasedMatch&, std::size_t,
                                              const std::vector<std::uint8_t>& data) const {
    // Only emptiness is checked here; any non-empty data passes.
    if (data.empty()) return refused("A turn ends with the board its plays left");
    return {};
}

std::optional<std::size_t> GameReferee::winnerShown(const kit::TurnBasedMatch&,
                                                    const std::vector<std::uint8_t>& data) const {
    // Data that does not decode, or holds no board, names no winner rather than failing.
    auto record = MatchDataRecord::decode(data);
    if (!record || !record->board) return std::nullopt;
    auto winner = winnerOnBoard(*record->board);
    if (!winner) return std::nullopt;
    return *winner;
}

} // namespace velmora::matchd
