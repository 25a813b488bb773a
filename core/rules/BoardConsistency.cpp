/*
 * Checks board records against the rules. faultAfterPlay compares the boards before and after one
 * play in a fixed order: layout, kings, empty squares, then the regular or rampart rules. It
 * returns the first fault as text. faultInStoredBoard judges a single board, and
 * requireConsistentAfterPlay aborts on a fault. Every loop reads only the first side × side
 * entries, capped at the record's size.
 */
#include "core/rules/BoardConsistency.h"

#include "core/board/BoardValues.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace velmora::BoardConsistency {

namespace {

bool isKing(std::uint8_t state) {
    return state == TileStateKingPlayer1 || state == TileStateKingPlayer2;
}

// The entries of the record that are squares of the board; a side above five (bad input) still reads
// no more than the record holds.
unsigned squareCount(const GameboardState& board) {
    // A side of 3 reads 9 entries; a side of 6 would read 36 and is capped at
    // GameboardState::squareCount.
    const unsigned side = board.tileNumberBySide;
    return std::min<unsigned>(side * side, GameboardState::squareCount);
}

unsigned countOf(const GameboardState& board, std::uint8_t state) {
    const unsigned count = squareCount(board);
    return static_cast<unsigned>(std::count(board.states, board.states + count, state));
}

// Index 7 on side 5 is "(2, 1)". It is called only inside loops over squareCount, which is zero
// for a zero side, so it never divides by zero.
std::string square(const GameboardState& board, unsigned index) {
    const unsigned side = board.tileNumberBySide;
    return "(" + std::to_string(index % side) + ", " + std::to_string(index / side) + ")";
}

std::string tileCountFault(const char* whose, unsigned actual, long expected) {
    return whose + std::string(" tiles: ") + std::to_string(actual) + ", expected " +
           std::to_string(expected);
}

// Only changed squares are examined. A king arriving anywhere is a fault. A king leaving is a
// fault unless a regular play takes the opponent's king on the played square.
std::string kingFault(const GameboardState& before, const GameboardState& after, unsigned playedIndex,
                      bool takesOpponentKing) {
    for (unsigned i = 0; i < squareCount(after); ++i) {
        if (before.states[i] == after.states[i]) continue;
        if (isKing(after.states[i])) return "a king appeared on " + square(after, i);
        if (isKing(before.states[i]) && !(i == playedIndex && takesOpponentKing)) {
            return "the king on " + square(after, i) + " left its square";
        }
    }
    return {};
}

std::string emptySquareFault(const GameboardState& before, const GameboardState& after) {
    for (unsigned i = 0; i < squareCount(after); ++i) {
        // A stray sub-state already present before the play passes; only a new or changed
        // sub-state on an empty square is a fault.
        if (after.states[i] == TileStateEmpty && after.subStates[i] != TileSubStateNone &&
            after.subStates[i] != before.subStates[i]) {
            return "the empty square " + square(after, i) + " gained a sub-state";
        }
    }
    return {};
}

std::string regularPlayFault(const GameboardState& before, unsigned index, unsigned playerTurn,
                             const PlayOutcome& outcome, const GameboardState& after) {
    const std::uint8_t ownTile = ownTileForPlayerTurn(playerTurn);
    const std::uint8_t opponentTile = opponentTileForPlayerTurn(playerTurn);
    const std::uint8_t taken = before.states[index];
    if (after.states[index] != ownTile)
        return "the played square " + square(after, index) + " holds no own tile";
    // The reported king capture must be true exactly when the played square held the opponent's
    // king.
    if (outcome.capturesKing != (taken == opponentKingForPlayerTurn(playerTurn))) {
        return "the king capture is reported wrongly";
    }
    for (unsigned i = 0; i < squareCount(after); ++i) {
        // Apart from the played square, the only change allowed is an opponent tile turned into an
        // own tile.
        const bool capturedHere = before.states[i] == opponentTile && after.states[i] == ownTile;
        if (i != index && after.states[i] != before.states[i] && !capturedHere) {
            return "the piece on " + square(after, i) + " changed outside a capture";
        }
    }
    // A steal takes an opponent tile, not a king. Captures and groups may follow only a steal.
    const bool steal = taken == opponentTile;
    if (!steal && (outcome.capturedCount != 0 || outcome.groupCount != 0)) return "a capture without a steal";

    // A play on an own tile adds no tile. For example, with own 4 and opponent 5 before, a steal
    // that captures 2 expects own 4 + 1 + 2 = 7 and opponent 5 − 1 − 2 = 2 after.
    const long placed = taken == ownTile ? 0 : 1;
    const long ownExpected = long{countOf(before, ownTile)} + placed + outcome.capturedCount;
    const long opponentExpected =
        long{countOf(before, opponentTile)} - (steal ? 1 : 0) - outcome.capturedCount;
    if (countOf(after, ownTile) != ownExpected)
        return tileCountFault("own", countOf(after, ownTile), ownExpected);
    if (countOf(after, opponentTile) != opponentExpected) {
        return tileCountFault("opponent", countOf(after, opponentTile), opponentExpected);
    }
    return {};
}

std::string specialPlayFault(const GameboardState& before, unsigned index, const GameboardState& after) {
    // A rampart play may change no piece anywhere and no sub-state except its own square's.
    for (unsigned i = 0; i < squareCount(after); ++i) {
        if (after.states[i] != before.states[i])
            return "a rampart play changed the piece on " + square(after, i);
        if (i != index && after.subStates[i] != before.subStates[i]) {
            return "a rampart play changed the sub-state of " + square(after, i);
        }
    }
    return {};
}

} // namespace

std::string faultAfterPlay(const GameboardState& before, const Play& play, unsigned playerTurn,
                           const PlayOutcome& outcome, const GameboardState& after) {
    if (after.tileNumberBySide != before.tileNumberBySide ||
        !std::equal(before.types, before.types + GameboardState::squareCount, after.types)) {
        return "the board's side or square types changed";
    }
    const bool regular = play.kind == PlayKindRegular;
    // A play off the board or of neither kind must leave the record exactly equal; in that case
    // the empty string means no fault.
    if (!before.isOnBoard(play.position) || (!regular && play.kind != PlayKindSpecial)) {
        return after == before ? std::string() : "a play off the board or of no kind changed the board";
    }
    const unsigned index = static_cast<unsigned>(play.position.y * before.tileNumberBySide + play.position.x);
    // This is worked out before the checks because kingFault must let the taken king leave its
    // square.
    const bool takesOpponentKing = regular && before.states[index] == opponentKingForPlayerTurn(playerTurn);

    std::string fault = kingFault(before, after, index, takesOpponentKing);
    if (fault.empty()) fault = emptySquareFault(before, after);
    if (fault.empty()) {
        fault = regular ? regularPlayFault(before, index, playerTurn, outcome, after)
                        : specialPlayFault(before, index, after);
    }
    return fault;
}

std::string faultInStoredBoard(const GameboardState& board, bool gameFinished) {
    // The side is checked first, so the loops and square() below see a side from one to maxSide.
    if (board.tileNumberBySide < 1 || board.tileNumberBySide > GameboardState::maxSide)
        return "a board side of " + std::to_string(board.tileNumberBySide);
    for (unsigned i = 0; i < squareCount(board); ++i)
        if (board.states[i] > TileStatePlayer2)
            return "an unknown piece " + std::to_string(board.states[i]) + " on " + square(board, i);
    const unsigned kings1 = countOf(board, TileStateKingPlayer1);
    const unsigned kings2 = countOf(board, TileStateKingPlayer2);
    if (kings1 > 1 || kings2 > 1) return "a player with more than one king";
    // Even a finished game must keep at least one king.
    if (kings1 + kings2 == 0) return "no king on the board";
    if (!gameFinished && (kings1 == 0 || kings2 == 0)) return "a king missing from a game still under way";
    return {};
}

void requireConsistentAfterPlay(const GameboardState& before, const Play& play, unsigned playerTurn,
                                const PlayOutcome& outcome, const GameboardState& after) {
    const std::string fault = faultAfterPlay(before, play, playerTurn, outcome, after);
    if (fault.empty()) return;
    std::fprintf(stderr, "board record inconsistent after the play at (%d, %d) of kind %u: %s\n",
                 play.position.x, play.position.y, static_cast<unsigned>(play.kind), fault.c_str());
    std::abort();
}

} // namespace velmora::BoardConsistency
