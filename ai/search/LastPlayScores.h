#pragma once

#include "ai/search/Evals.h"
#include "core/board/BoardValues.h"
#include "core/board/GameboardState.h"
#include "core/board/Node.h"
#include "core/rules/BoardMask.h"
#include "core/rules/Rules.h"

// The scores of a reply's last tile, read from bit sets: the reply's last layer is most of the
// search's plays and none of them is searched further, so each is only scored, never played on a
// board. The repeat test's squares are worked out once per reply search, the board's once per parent,
// and the capture fill runs only for a steal that may cut a group off.
namespace velmora {

class LastPlayScores {
public:
    // The replies of playerTurn to the answered turn on boards of this side (one that BoardMask fits);
    // opponentTilesAllJoined when every opponent tile reaches its king on every board read that
    // still has it.
    LastPlayScores(unsigned playerTurn, const Node* answeredTurn, unsigned side, bool opponentTilesAllJoined)
        : playerTurn_(playerTurn)
        , repeated_(repeatedSquares(answeredTurn, side))
        , opponentTilesAllJoined_(opponentTilesAllJoined) {}

    // Reads the board the last tiles are placed on.
    [[gnu::always_inline]] void readBoard(const GameboardState& board) {
        side_ = board.tileNumberBySide;
        opponentTiles_ = BoardMask::ofState(board, opponentTileForPlayerTurn(playerTurn_));
        opponentKing_ = BoardMask::ofState(board, opponentKingForPlayerTurn(playerTurn_));
        const BoardMask::Mask own = BoardMask::ofState(board, ownTileForPlayerTurn(playerTurn_)) |
                                    BoardMask::ofState(board, ownKingForPlayerTurn(playerTurn_));
        open_ = Rules::regularPlaySquaresOfMasks(own, opponentTiles_, board);
        fillsSteals_ = 0;
        if (const BoardMask::Mask steals = open_ & opponentTiles_; steals != 0)
            fillsSteals_ = steals & ~quietSteals();
    }

    // The squares of the answered turn's tiles.
    const BoardMask::Mask& repeatedSquares() const { return repeated_; }

    // The squares open to the last tile.
    BoardMask::Mask openSquares() const { return open_; }

    // Adds what a tile on the square earns, as the search scores a play at the reply's index.
    [[gnu::always_inline]] void addScoresOfSquare(BoardMask::Mask square, Evals& evals) const {
        const unsigned repeats = (square & repeated_) != 0 ? 1u : 0u;
        if ((square & (opponentKing_ | fillsSteals_)) == 0) {
            evals.b[1] = saturatingAdd(evals.b[1], repeats);
            return;
        }
        if ((square & opponentKing_) != 0) {
            evals.a[1] = kWinningEval;
            return;
        }
        unsigned groups = 0;
        unsigned tiles = 0;
        for (BoardMask::Mask captured =
                 Rules::capturedByStealOfMasks(square, opponentTiles_, opponentKing_, side_, groups);
             captured != 0; captured &= captured - 1)
            ++tiles;
        evals.a[1] = saturatingAdd(evals.a[1], groups);
        evals.b[1] = saturatingAdd(evals.b[1], repeats);
        evals.c[1] = wrappingAdd(evals.c[1], tiles);
    }

    // The scores of a tile on a square that neither takes the king nor cuts a group off, from the
    // parent's: quiet[1] for a repeated square (one more extra play handed over), quiet[0] else.
    static void quietScores(const Evals& parentEvals, Evals (&quiet)[2]) {
        quiet[0] = parentEvals;
        quiet[1] = parentEvals;
        quiet[1].b[1] = saturatingAdd(parentEvals.b[1], 1);
    }

    // What a tile on the square earns on top of the parent's scores, with the parent's quiet scores
    // worked out once for all its squares.
    [[gnu::always_inline]] Evals scoresOfSquare(BoardMask::Mask square, const Evals& parentEvals,
                                                const Evals (&quiet)[2]) const {
        if ((square & (opponentKing_ | fillsSteals_)) == 0) return quiet[(square & repeated_) != 0 ? 1 : 0];
        Evals evals = parentEvals;
        addScoresOfSquare(square, evals);
        return evals;
    }

private:
    [[gnu::always_inline]] BoardMask::Mask quietSteals() const {
        if (opponentTilesAllJoined_ && opponentKing_ != 0)
            return Rules::stealsCapturingNothingOfJoined(opponentTiles_, opponentKing_, opponentTiles_,
                                                         side_);
        return Rules::stealsCapturingNothing(opponentTiles_, opponentKing_, side_);
    }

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

    unsigned playerTurn_;
    BoardMask::Mask repeated_;
    bool opponentTilesAllJoined_;
    unsigned side_ = 0;
    BoardMask::Mask open_ = 0;
    BoardMask::Mask opponentTiles_ = 0;
    BoardMask::Mask opponentKing_ = 0;
    // The open squares whose steal may cut a group off: most steals cannot, and skip the fill.
    BoardMask::Mask fillsSteals_ = 0;
};

} // namespace velmora
