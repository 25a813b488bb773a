#pragma once

#include "core/board/TilePosition.h"

#include <cstdint>
#include <memory>

namespace velmora {

class Player;

/// What a tile asks of its board: whose turn it is, whether a play is allowed, and where to send it.
class TileModelDelegate {
public:
    virtual ~TileModelDelegate() = default;

    virtual std::shared_ptr<Player> currentPlayer() const = 0;
    virtual unsigned canRegularPlayAtPosition(TilePosition position) const = 0;
    virtual void regularPlayAtPosition(TilePosition position) = 0;
    virtual unsigned canSpecialPlayAtPosition(TilePosition position) const = 0;
    virtual void specialPlayAtPositionToSubState(TilePosition position, std::uint8_t subState) = 0;
    virtual void setStateAtPosition(std::uint8_t state, TilePosition position) = 0;
    virtual void setSubStateAtPosition(std::uint8_t subState, TilePosition position) = 0;
};

} // namespace velmora
