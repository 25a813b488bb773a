#pragma once

#include "core/board/BoardValues.h"
#include "core/board/GameboardState.h"
#include "core/board/Node.h"
#include "core/board/Play.h"
#include "core/board/TileChange.h"
#include "core/rules/BoardArea.h"
#include "core/rules/BoardMask.h"
#include "core/rules/CaptureInfo.h"
#include "core/rules/PlayCheck.h"
#include "core/rules/PlayOutcome.h"
#include "core/rules/RulesCallback.h"

#include <cstdint>
#include <new>

// The rules of play: stateless tests and effects over a board record. Callbacks are any callable or
// nullptr for none; they run synchronously on the caller's thread. Nothing here allocates, so the
// search may call everything on its own copies of the board from any thread.
namespace velmora {

class Rules {
public:
    Rules() = delete;

    // ---- Legality

    static RegularPlayCheck
    canRegularPlayAtPositionPlayerTurnGameboardState(TilePosition position, unsigned playerTurn,
                                                     const GameboardState& gameboardState);

    static SpecialPlayCheck
    canSpecialPlayAtPositionPlayerTurnGameboardState(TilePosition position, unsigned playerTurn,
                                                     const GameboardState& gameboardState);

    // The squares open to a tile, as bits, on boards that BoardMask fits: the squares of the regular
    // plays the enumeration offers, without a play list.
    [[gnu::always_inline]] static BoardMask::Mask regularPlaySquares(unsigned playerTurn,
                                                                     const GameboardState& gameboardState);
    // The same from the bit sets of the player's pieces (tiles and king) and the opponent's tiles, read
    // from this board by the caller.
    [[gnu::always_inline]] static BoardMask::Mask
    regularPlaySquaresOfMasks(BoardMask::Mask own, BoardMask::Mask opponentTiles,
                              const GameboardState& gameboardState);
    // The opponent tiles a tile placed on the opponent tile at position would capture, and their
    // groups, on boards that BoardMask fits.
    static BoardMask::Mask capturedBySteal(TilePosition position, unsigned playerTurn,
                                           const GameboardState& gameboardState, unsigned& groupCount);
    // The same from the board's bit sets: the stolen square, the opponent's tiles (the stolen one may
    // be among them) and the opponent's king, on boards of this side.
    [[gnu::always_inline]] static BoardMask::Mask capturedByStealOfMasks(BoardMask::Mask stolen,
                                                                         BoardMask::Mask opponentTiles,
                                                                         BoardMask::Mask opponentKing,
                                                                         unsigned side, unsigned& groupCount);
    // Opponent tiles whose steal surely captures nothing, worked out for the whole board at once from
    // the same bit sets: a steal of any other tile needs capturedByStealOfMasks.
    [[gnu::always_inline]] static BoardMask::Mask
    stealsCapturingNothing(BoardMask::Mask opponentTiles, BoardMask::Mask opponentKing, unsigned side);
    // The same, told which opponent tiles reach their king (a subset will do): a caller that knows
    // every tile does spares the fill from the king.
    [[gnu::always_inline]] static BoardMask::Mask
    stealsCapturingNothingOfJoined(BoardMask::Mask opponentTiles, BoardMask::Mask opponentKing,
                                   BoardMask::Mask joinedToKing, unsigned side);
    // Whether the opponent has one king and every opponent tile reaches it. Until that king is taken,
    // no play of this player changes that: a steal captures exactly the tiles it cuts off.
    static bool opponentTilesAllJoinedPlayerTurnGameboardState(unsigned playerTurn,
                                                               const GameboardState& gameboardState);
    // The same captures found one neighbour group at a time: the reference of capturedBySteal.
    static BoardMask::Mask capturedByStealGroupByGroup(TilePosition position, unsigned playerTurn,
                                                       const GameboardState& gameboardState,
                                                       unsigned& groupCount);

    // Calls block(TilePosition, bool& stop) for each neighbour on the board in the order left, up,
    // right, down; setting stop ends the walk at once.
    template <class Block>
    static void adjacentPositionsToPositionTileNumberBySideBlock(TilePosition position, unsigned side,
                                                                 Block&& block);

    // Calls block(const Play&) for every play offered to the player, column by column; the play is
    // valid only during the call. Plays left and whose turn it is are the caller's concern.
    // aiPlayer keeps only the two rampart sides facing the opponent's corner, not on the edge and not
    // on a square that lastNode already fortified; onlyUsefulSpecialPlays further keeps a side only
    // when an opponent tile lies ahead on that side.
    template <class Block>
    static void possiblePlays(unsigned playerTurn, const GameboardState& gameboardState, bool aiPlayer,
                              const Node* lastNode, bool onlyRegularPlays, bool onlyUsefulSpecialPlays,
                              BoardArea boardArea, Block&& block);

    template <class Block>
    static void possiblePlaysForPlayerTurnGameboardStateBlock(unsigned playerTurn,
                                                              const GameboardState& gameboardState,
                                                              Block&& block) {
        possiblePlays(playerTurn, gameboardState, false, nullptr, false, false, BoardAreaAll, block);
    }

    // ---- Applying a play

    // Applies one legal play. The board is only read: it changes through what the caller does with
    // changes(const TileChanges&). In this order: the play is appended to currentNode (when given and
    // not full); for a regular play captureKing() when it takes the king, then changes; for a special
    // play changes, then blockingSituation() when it closes a wall; then always
    // bonusMoves(groupCount, maxDistance, repeatsOpponentPlay, capturedCount) and finishedPlay(const
    // Play&). Without a changes callback nothing is applied and the bonus is all zero.
    // lastPlay and maxBonusMovesForCurrentTurn are informative: the caller applies the caps.
    template <class Changes, class BonusMoves, class FinishedPlay, class CaptureKing, class BlockingSituation>
    static void apply(const Play& play, bool lastPlay, Node* currentNode, const Node* lastOpponentNode,
                      unsigned playerTurn, const GameboardState& gameboardState,
                      unsigned maxBonusMovesForCurrentTurn, Changes&& changes, BonusMoves&& bonusMoves,
                      FinishedPlay&& finishedPlay, CaptureKing&& captureKing,
                      BlockingSituation&& blockingSituation);

    // The board and counts of applyPlay... with every callback given, without building the change
    // list: the computer player's search applies millions of plays and never shows one. The node
    // and the repeat test are the caller's.
    // Both are always inlined, as is the outcome they return: passed back through memory, its bytes
    // stall the processor on every play of the search. Debug builds check the board after each play
    // applied in place (BoardConsistency) and abort on a fault; release builds check nothing.
    [[gnu::always_inline]] static PlayOutcome
    applyPlayInPlacePlayerTurnGameboardState(const Play& play, unsigned playerTurn,
                                             GameboardState& gameboardState);
    // The same, told which steals capture nothing (a subset of stealsCapturingNothing on this board):
    // the search works that out once for all the plays offered on a board, and skips their fills.
    [[gnu::always_inline]] static PlayOutcome applyInPlace(const Play& play, unsigned playerTurn,
                                                           GameboardState& gameboardState,
                                                           BoardMask::Mask stealsCapturingNothing);
    // The same counts, the board left alone.
    [[gnu::always_inline]] static PlayOutcome
    outcomeOfPlayPlayerTurnGameboardState(const Play& play, unsigned playerTurn,
                                          const GameboardState& gameboardState);

    // A tile on the square: one change, or for a steal the captured groups' changes and the loss of
    // the stolen tile's rampart. bonusMoves(groupCount, maxDistance, capturedCount) only when a group
    // was captured; captureKing() before changes when the square holds the opponent's king.
    template <class Changes, class BonusMoves, class CaptureKing>
    static void applyRegularPlay(TilePosition position, unsigned playerTurn,
                                 const GameboardState& gameboardState, unsigned maxBonusMovesForCurrentTurn,
                                 Changes&& changes, BonusMoves&& bonusMoves, CaptureKing&& captureKing);

    // One sub-state change for a rampart (10 and up); nothing for any other sub-state.
    template <class Changes>
    static void specialPlayAtPositionToSubStateChanges(TilePosition position, std::uint8_t subState,
                                                       Changes&& changes);

    // The captures of a steal, worked out on a copy of the board that holds the new tile.
    template <class BonusMoves, class TileChangeBlock>
    static void stealTile(TilePosition position, unsigned playerTurn, const GameboardState& gameboardState,
                          unsigned maxBonusMovesForCurrentTurn, BonusMoves&& bonusMoves,
                          TileChangeBlock&& tileChange);

    // Every opponent group next to the stolen square that no longer reaches its king changes sides,
    // spreading 0.1 s per step from the square; tileChange(const TileChange&) gets each change.
    template <class TileChangeBlock>
    static void captureTilesCutOffFromKing(TilePosition position, unsigned playerTurn,
                                           const GameboardState& gameboardState, TileChangeBlock&& tileChange,
                                           CaptureInfo& captureInfo);

    template <class BonusMoves>
    static void grantBonusMoves(const CaptureInfo& captureInfo, TilePosition position,
                                unsigned maxBonusMovesForCurrentTurn, BonusMoves&& bonusMoves);

    // Whether the play repeats one of the opponent's last plays: same square and kind, and for a
    // special play the same rampart.
    static bool repeatsOpponentPlay(const Play& play, const Node* lastOpponentNode);

    // ---- Whole turns

    // Whether the node is one of the complete turns of tiles that its player could make on the board,
    // its plays taken in any order, as the computer player's enumeration builds turns (each play
    // legal on the board the earlier ones left). A node of no plays always is.
    static bool isRegularNodePossibleGameboardState(const Node& node, const GameboardState& gameboardState);

private:
    // A change list whose items are written before they are read: only count starts at 0, so the
    // 50 items are not cleared for every play the search applies.
    using ChangeListStorage = unsigned char[sizeof(TileChanges)];
    static TileChanges& freshChangeList(ChangeListStorage& storage) {
        auto* list = std::launder(reinterpret_cast<TileChanges*>(storage));
        list->count = 0;
        return *list;
    }

    static constexpr int neighbourOffsets[4][2] = {{-1, 0}, {0, -1}, {1, 0}, {0, 1}}; // left, up, right, down

    // Enumeration (detail/RulesEnumeration.h). Reference: enumeratePlays square by square; fast:
    // enumeratePlaysWithMasks with regularPlaySquares.
    template <class Block>
    static void enumeratePlays(unsigned playerTurn, const GameboardState& gameboardState, bool aiPlayer,
                               const Node* lastNode, bool onlyRegularPlays, bool onlyUsefulSpecialPlays,
                               BoardArea boardArea, Block& block);
    template <class Block>
    static void enumeratePlaysWithMasks(unsigned playerTurn, const GameboardState& gameboardState,
                                        bool aiPlayer, const Node* lastNode, bool onlyRegularPlays,
                                        bool onlyUsefulSpecialPlays, BoardArea boardArea, Block& block);
    template <class Block>
    static void offerSpecialPlays(TilePosition position, unsigned playerTurn,
                                  const GameboardState& gameboardState, bool aiPlayer, const Node* lastNode,
                                  bool onlyUsefulSpecialPlays, Block& block);
    static BoardMask::Mask squaresInArea(BoardArea boardArea, unsigned playerTurn, unsigned side);
    static bool isUsefulRampartSide(TilePosition position, int dx, int dy, unsigned playerTurn,
                                    const GameboardState& gameboardState);
    static bool nodeFortifiesSquare(const Node* node, TilePosition position);

    // Plays applied in place (detail/RulesInPlace.h). Reference: outcomeWithChangeLists, the change
    // lists of applyPlay...; fast: outcomeWithMasks with capturedBySteal and takeOverSquares.
    [[gnu::always_inline]] static PlayOutcome
    applyPlayInPlaceUnchecked(const Play& play, unsigned playerTurn, GameboardState& gameboardState,
                              BoardMask::Mask stealsCapturingNothing);
    static bool suitsMasks(const Play& play, const GameboardState& gameboardState);
    static void takeOverSquares(BoardMask::Mask squares, std::uint8_t ownTile,
                                GameboardState& gameboardState);
    [[gnu::always_inline]] static PlayOutcome outcomeWithMasks(const Play& play, unsigned playerTurn,
                                                               const GameboardState& gameboardState,
                                                               GameboardState* after,
                                                               BoardMask::Mask stealsCapturingNothing);
    static PlayOutcome outcomeWithChangeLists(const Play& play, unsigned playerTurn,
                                              const GameboardState& gameboardState, GameboardState* after);
};

} // namespace velmora

// The bodies, by job. Each fast road has a reference road bound to it by a test; the notes at each
// pair name the test.
#include "core/rules/detail/RulesChangeLists.h"
#include "core/rules/detail/RulesEnumeration.h"
#include "core/rules/detail/RulesInPlace.h"
