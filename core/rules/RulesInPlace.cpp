#include "core/rules/Rules.h"

namespace velmora {

namespace {

bool suitsMasks(const Play& play, const GameboardState& board) {
    return board.tileNumberBySide > 0 && BoardMask::fits(board.tileNumberBySide) && board.isOnBoard(play.position);
}

// The opponent tiles a steal on the square cuts off from their king, and how many groups they form.
BoardMask::Mask capturedBySteal(TilePosition position, unsigned playerTurn, const GameboardState& board,
                                unsigned& groupCount) {
    const unsigned side = board.tileNumberBySide;
    const BoardMask::Mask stolen = BoardMask::bit(position, side);
    const BoardMask::Mask opponentTiles = BoardMask::ofState(board, opponentTileForPlayerTurn(playerTurn)) & ~stolen;
    const BoardMask::Mask king = BoardMask::ofState(board, opponentKingForPlayerTurn(playerTurn));
    const BoardMask::Mask joinedToKing = BoardMask::connected(BoardMask::neighbours(king, side), opponentTiles, side);
    BoardMask::Mask cutOffNeighbours = BoardMask::neighbours(stolen, side) & opponentTiles & ~joinedToKing;
    BoardMask::Mask captured = 0;
    groupCount = 0;
    while (cutOffNeighbours != 0) {
        const BoardMask::Mask seed = cutOffNeighbours & (~cutOffNeighbours + 1);
        const BoardMask::Mask group = BoardMask::connected(seed, opponentTiles, side);
        captured |= group;
        cutOffNeighbours &= ~group;
        ++groupCount;
    }
    return captured;
}

void takeOverSquares(BoardMask::Mask squares, std::uint8_t ownTile, GameboardState& board) {
    while (squares != 0) {
        const int index = __builtin_ctz(squares);
        squares &= squares - 1;
        if (isRampart(board.subStates[index])) board.subStates[index] = TileSubStateNone;
        board.states[index] = ownTile;
    }
}

// Reads the play on board; writes the new board to after when given (after may be board itself, as
// everything is read before anything is written).
PlayOutcome outcomeWithMasks(const Play& play, unsigned playerTurn, const GameboardState& board,
                             GameboardState* after) {
    PlayOutcome outcome;
    const int index = play.position.y * board.tileNumberBySide + play.position.x;
    if (play.kind == PlayKindRegular) {
        const std::uint8_t state = board.states[index];
        outcome.capturesKing = state == opponentKingForPlayerTurn(playerTurn);
        const bool steal = state == opponentTileForPlayerTurn(playerTurn);
        BoardMask::Mask captured = 0;
        if (steal) {
            captured = capturedBySteal(play.position, playerTurn, board, outcome.groupCount);
            outcome.capturedCount = static_cast<unsigned>(__builtin_popcount(captured));
        }
        if (after != nullptr) {
            const std::uint8_t ownTile = ownTileForPlayerTurn(playerTurn);
            after->states[index] = ownTile;
            takeOverSquares(captured, ownTile, *after);
            // A stolen tile always loses its rampart.
            if (steal) after->subStates[index] = TileSubStateNone;
        }
    } else if (play.kind == PlayKindSpecial) {
        if (after != nullptr && isRampart(play.subState)) after->subStates[index] = play.subState;
        outcome.closesWall = closesBlockingWall(play, playerTurn, after != nullptr ? *after : board);
    }
    return outcome;
}

// Boards the masks do not cover take the change lists.
PlayOutcome outcomeWithChangeLists(const Play& play, unsigned playerTurn, const GameboardState& board,
                                   GameboardState* after) {
    PlayOutcome outcome;
    Rules::applyPlayLastPlayCurrentNodeLastOpponentNodePlayerTurnGameboardStateMaxBonusMovesForCurrentTurnChangesBonusMovesFinishedPlayCaptureKingBlockingSituation(
        play, false, nullptr, nullptr, playerTurn, board, 2,
        [after](const TileChanges& changes) {
            if (after != nullptr) after->applyChanges(changes);
        },
        [&outcome](unsigned groupCount, unsigned, bool, unsigned capturedCount) {
            outcome.groupCount = groupCount;
            outcome.capturedCount = capturedCount;
        },
        nullptr, [&outcome] { outcome.capturesKing = true; }, [&outcome] { outcome.closesWall = true; });
    return outcome;
}

} // namespace

PlayOutcome Rules::applyPlayInPlacePlayerTurnGameboardState(const Play& play, unsigned playerTurn,
                                                            GameboardState& gameboardState) {
    if (suitsMasks(play, gameboardState)) return outcomeWithMasks(play, playerTurn, gameboardState, &gameboardState);
    return outcomeWithChangeLists(play, playerTurn, gameboardState, &gameboardState);
}

PlayOutcome Rules::outcomeOfPlayPlayerTurnGameboardState(const Play& play, unsigned playerTurn,
                                                         const GameboardState& gameboardState) {
    if (suitsMasks(play, gameboardState)) return outcomeWithMasks(play, playerTurn, gameboardState, nullptr);
    return outcomeWithChangeLists(play, playerTurn, gameboardState, nullptr);
}

} // namespace velmora
