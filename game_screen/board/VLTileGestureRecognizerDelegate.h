#pragma once

#include "kit/graphics/Point.h"

namespace velmora {

/// What a tile's recogniser tells its tile view about one touch sequence.
class VLTileGestureRecognizerDelegate {
public:
    virtual ~VLTileGestureRecognizerDelegate() = default;
    virtual void gestureBegan() = 0;
    /// The finger's offset from where it went down, once it has moved far enough to be a drag.
    virtual void gesturePannedWithOffset(kit::Point offset) = 0;
    virtual void gestureReleasedTap() = 0;
    virtual void gestureReleasedPan() = 0;
    /// Once per sequence, when the finger leaves the drag limit (or the system takes the touch away).
    virtual void gestureCanceledPan() = 0;
};

} // namespace velmora
