#pragma once

#include "ai/search/Evals.h"
#include "core/board/BoardValues.h"
#include "core/board/GameboardState.h"
#include "core/board/Node.h"
#include "core/rules/BoardMask.h"
#include "core/rules/Rules.h"

// The scores of a reply's last tile, read from bit sets: the reply's last layer is most of the
// search's plays and none of them is searched further, so each is only scored, never played on a
// board. The repeat test's squares are worked out once per reply search, the board's once per parent.
namespace velmora {

class LastPlayScores {
public:
    // The replies of playerTurn to the answered turn on boards of this side (one that BoardMask fits).
    LastPlayScores(unsigned playerTurn, const Node* answeredTurn, unsigned side)
        : playerTurn_(playerTurn)
        , side_(side)
        , repeated_(repeatedSquares(answeredTurn, side)) {}

    // Reads the board the last tiles are placed on.
    void readBoard(const GameboardState& board) {
        open_ = Rules::regularPlaySquares(playerTurn_, board);
        opponentTiles_ = BoardMask::ofState(board, opponentTileForPlayerTurn(playerTurn_));
        opponentKing_ = BoardMask::ofState(board, opponentKingForPlayerTurn(playerTurn_));
        besideKing_ = BoardMask::neighbours(opponentKing_, side_);
    }

    // The squares open to the last tile.
    BoardMask::Mask openSquares() const { return open_; }

    // Adds what a tile on the square earns, as the search scores a play at the reply's index.
    void addScoresOfSquare(BoardMask::Mask square, Evals& evals) const {
        if ((square & opponentKing_) != 0) {
            evals.a[1] = kWinningEval;
            return;
        }
        unsigned groups = 0;
        unsigned tiles = 0;
        if ((square & opponentTiles_) != 0) tiles = capturedTiles(square, groups);
        evals.a[1] = saturatingAdd(evals.a[1], groups);
        evals.b[1] = saturatingAdd(evals.b[1], (square & repeated_) != 0 ? 1u : 0u);
        evals.c[1] = wrappingAdd(evals.c[1], tiles);
    }

private:
    // The squares of the answered turn's tiles: a tile placed there again hands over an extra play.
    static BoardMask::Mask repeatedSquares(const Node* answeredTurn, unsigned side) {
        BoardMask::Mask squares = 0;
        if (answeredTurn == nullptr) return squares;
        for (unsigned i = 0; i < answeredTurn->playCount(); ++i) {
            const Play& play = answeredTurn->plays[i];
            if (play.kind == PlayKindRegular && GameboardState::isOnBoard(play.position, side))
                squares |= BoardMask::bit(play.position, side);
        }
        return squares;
    }

    // The tiles of the opponent groups beside the stolen square that no longer reach their king.
    unsigned capturedTiles(BoardMask::Mask stolen, unsigned& groups) const {
        const BoardMask::Mask remaining = opponentTiles_ & ~stolen;
        BoardMask::Mask beside = BoardMask::neighbours(stolen, side_) & remaining;
        unsigned tiles = 0;
        while (beside != 0) {
            const BoardMask::Mask group = BoardMask::connected(beside & (~beside + 1), remaining, side_);
            beside &= ~group;
            if ((group & besideKing_) != 0) continue;
            ++groups;
            tiles += static_cast<unsigned>(__builtin_popcount(group));
        }
        return tiles;
    }

    unsigned playerTurn_;
    unsigned side_;
    BoardMask::Mask repeated_;
    BoardMask::Mask open_ = 0;
    BoardMask::Mask opponentTiles_ = 0;
    BoardMask::Mask opponentKing_ = 0;
    BoardMask::Mask besideKing_ = 0;
};

} // namespace velmora
