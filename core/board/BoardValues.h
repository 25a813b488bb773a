#pragma once

#include <cstdint>

// The value sets stored in the board record's bytes.
namespace velmora {

enum TileType : std::uint8_t {
    TileTypeNormal = 0,
    TileTypeUnfortifiable = 1,
};

enum TileState : std::uint8_t {
    TileStateEmpty = 0,
    TileStateKingPlayer1 = 1,
    TileStateKingPlayer2 = 2,
    TileStatePlayer1 = 3,
    TileStatePlayer2 = 4,
};

enum TileSubState : std::uint8_t {
    TileSubStateNone = 0,
    TileSubStateDragUp = 1,
    TileSubStateDragDown = 2,
    TileSubStateDragLeft = 3,
    TileSubStateDragRight = 4,
    TileSubStateRampartUp = 10,
    TileSubStateRampartDown = 11,
    TileSubStateRampartLeft = 12,
    TileSubStateRampartRight = 13,
    TileSubStateRampartNoSide = 20,
};

enum PlayKind : std::uint8_t {
    PlayKindRegular = 0,
    PlayKindSpecial = 1,
};

// Anything from 10 up is a rampart, the side-less one included.
constexpr bool isRampart(std::uint8_t subState) {
    return subState >= TileSubStateRampartUp;
}

// A rampart being dragged: a preview of the side it would face, not yet played.
constexpr bool isRampartDrag(std::uint8_t subState) {
    return subState >= TileSubStateDragUp && subState <= TileSubStateDragRight;
}

constexpr std::uint8_t ownTileForPlayerTurn(unsigned playerTurn) {
    return playerTurn == 0 ? TileStatePlayer1 : TileStatePlayer2;
}
constexpr std::uint8_t ownKingForPlayerTurn(unsigned playerTurn) {
    return playerTurn == 0 ? TileStateKingPlayer1 : TileStateKingPlayer2;
}
constexpr std::uint8_t opponentTileForPlayerTurn(unsigned playerTurn) {
    return playerTurn == 1 ? TileStatePlayer1 : TileStatePlayer2;
}
constexpr std::uint8_t opponentKingForPlayerTurn(unsigned playerTurn) {
    return playerTurn == 1 ? TileStateKingPlayer1 : TileStateKingPlayer2;
}

} // namespace velmora
