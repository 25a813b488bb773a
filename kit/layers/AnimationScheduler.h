#pragma once

#include "kit/foundation/Observation.h"

#include <memory>
#include <vector>

namespace kit {

class Layer;

/// Ties layers to the main run loop: a frame observer reports the loop busy while any layer has a
/// running animation (so hosts draw frames and tests step them), and newly attached layers become
/// eligible for implicit animations once the pass in which they were attached is over.
class AnimationScheduler {
public:
    static AnimationScheduler& shared();

    /// The layer has a new running animation.
    void watch(const std::shared_ptr<Layer>& layer);
    /// Whether a watched layer still animates at the media time (drops the others).
    bool anyAnimatingAt(double mediaTime);
    /// The layer becomes live on the next pass of the run loop if it still has a superlayer then.
    void scheduleCommit(const std::shared_ptr<Layer>& layer);

private:
    AnimationScheduler();

    std::vector<std::weak_ptr<Layer>> watched_;
    Observation frameObservation_;
};

} // namespace kit
