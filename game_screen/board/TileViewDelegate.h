#pragma once

#include "core/board/TilePosition.h"

#include <cstdint>

namespace velmora {

/// Narrows the rampart sides a drag may preview on a tile (the tutorial allows only its step's side).
class TileViewDelegate {
public:
    virtual ~TileViewDelegate() = default;
    /// `subState` is a drag side, 1 to 4.
    virtual bool isSubStateAllowedAtPosition(std::uint8_t subState, TilePosition position) = 0;
};

} // namespace velmora
