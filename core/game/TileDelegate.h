#pragma once

#include "core/board/TilePosition.h"

#include <cstdint>

namespace velmora {

/// What a square's view hears from its tile: every change, and refused taps.
class TileDelegate {
public:
    virtual ~TileDelegate() = default;

    virtual void positionChanged(TilePosition position) = 0;
    virtual void typeChanged(std::uint8_t type) = 0;
    virtual void justPlayedChanged(bool justPlayed) = 0;
    /// Sent before the tile stores the new state.
    virtual void stateWillChangeAnimatedDelay(std::uint8_t state, bool animated, double delay) = 0;
    virtual void subStateChangedAnimatedDelay(std::uint8_t subState, bool animated, double delay) = 0;
    virtual void illegalTap() = 0;
};

} // namespace velmora
