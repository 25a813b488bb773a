/*
 * Keeps the run loop's frame observer reporting busy while a watched, still-animating layer is on
 * show, and defers a new layer's going live to a later main-thread pass. Layers are held only
 * weakly, so the scheduler never keeps one alive.
 */
#include "kit/layers/AnimationScheduler.h"

#include "kit/foundation/RunLoop.h"
#include "kit/layers/Layer.h"

#include <algorithm>

namespace kit {

AnimationScheduler& AnimationScheduler::sharedInstance() {
    // Never destroyed: layers may still be released during static destruction at exit.
    static AnimationScheduler* scheduler = new AnimationScheduler();
    return *scheduler;
}

AnimationScheduler::AnimationScheduler() {
    // The observer captures this, which stays valid because the instance is never destroyed.
    frameObservation_ = RunLoop::sharedInstance().addFrameObserver([this](double now) { return anyAnimatingAt(now); });
}

void AnimationScheduler::watch(const std::shared_ptr<Layer>& layer) {
    // Linear scan for duplicates; an expired entry locks to null and never matches.
    for (const auto& w : watched_)
        if (w.lock() == layer) return;
    watched_.push_back(layer);
}

void AnimationScheduler::setShownRoot(const std::shared_ptr<Layer>& root) {
    shownRoot_ = root;
}

bool AnimationScheduler::anyAnimatingAt(double mediaTime) {
    // Pruning runs before the on-show test, so a finished layer leaves the list even while it is
    // off show.
    std::erase_if(watched_, [mediaTime](const std::weak_ptr<Layer>& w) {
        auto layer = w.lock();
        return !layer || !layer->isAnimatingAt(mediaTime);
    });
    return std::any_of(watched_.begin(), watched_.end(), [this](const std::weak_ptr<Layer>& w) {
        auto layer = w.lock();
        return layer && isShown(*layer);
    });
}

bool AnimationScheduler::isShown(const Layer& layer) const {
    const auto root = shownRoot_.lock();
    if (!root) return false;
    std::shared_ptr<Layer> parent;
    // Walks up through superlayers; parent keeps the current ancestor alive while l points at it.
    // Hiddenness is checked before the root match, so a hidden root also gives false.
    for (const Layer* l = &layer; l; l = parent.get()) {
        if (l->isHidden()) return false;
        if (l == root.get()) return true;
        parent = l->superlayer();
    }
    return false;
}

void AnimationScheduler::scheduleCommit(const std::shared_ptr<Layer>& layer) {
    dispatchMain([weak = std::weak_ptr<Layer>(layer)] {
        if (auto l = weak.lock()) l->becomeLiveIfAttached();
    });
}

} // namespace kit
