#pragma once

#include "kit/graphics/Point.h"

namespace velmora {

class TileView;

/// Hears what the touches on a tile view amount to and decides what they do on the board. The view
/// has already played its own press, release and spring-back when it tells.
class TileInputDelegate {
public:
    virtual ~TileInputDelegate() = default;
    /// The finger is dragged `offset` points from where it went down, within the drag limit.
    virtual void tileViewPannedWithOffset(TileView& view, kit::Point offset) = 0;
    virtual void tileViewReleasedTap(TileView& view) = 0;
    /// A drag ended: lifted within the limit, or given up beyond it (`cancelled`).
    virtual void tileViewReleasedPan(TileView& view, bool cancelled) = 0;
};

} // namespace velmora
