#pragma once

#include "kit/foundation/Observation.h"

#include <memory>
#include <vector>

namespace kit {

class Layer;

/// Ties layers to the main run loop: a frame observer reports the loop busy while a layer on show
/// has a running animation (so hosts draw frames and tests step them), and newly attached layers
/// become eligible for implicit animations once the pass in which they were attached is over.
///
/// On show means in the tree the host draws and in no hidden layer: a screen that is gone or hidden
/// may keep its animations, but never keeps the loop awake.
class AnimationScheduler {
public:
    static AnimationScheduler& sharedInstance();

    /// The root of the tree the host draws (the key window's layer); none: nothing is on show.
    void setShownRoot(const std::shared_ptr<Layer>& root);
    /// The layer has a new running animation.
    void watch(const std::shared_ptr<Layer>& layer);
    /// Whether a watched layer on show still animates at the media time (drops those that stopped
    /// animating or went; keeps those off show, which may come back).
    bool anyAnimatingAt(double mediaTime);
    /// The layer becomes live on the next pass of the run loop if it still has a superlayer then.
    void scheduleCommit(const std::shared_ptr<Layer>& layer);

private:
    AnimationScheduler();

    bool isShown(const Layer& layer) const;

    std::vector<std::weak_ptr<Layer>> watched_;
    std::weak_ptr<Layer> shownRoot_;
    Observation frameObservation_;
};

} // namespace kit
