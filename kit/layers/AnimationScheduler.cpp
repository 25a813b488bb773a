#include "kit/layers/AnimationScheduler.h"

#include "kit/foundation/RunLoop.h"
#include "kit/layers/Layer.h"

#include <algorithm>

namespace kit {

AnimationScheduler& AnimationScheduler::shared() {
    // Never destroyed: layers may still be released during static destruction at exit.
    static AnimationScheduler* scheduler = new AnimationScheduler();
    return *scheduler;
}

AnimationScheduler::AnimationScheduler() {
    frameObservation_ = RunLoop::main().addFrameObserver([this](double now) { return anyAnimatingAt(now); });
}

void AnimationScheduler::watch(const std::shared_ptr<Layer>& layer) {
    for (const auto& w : watched_)
        if (w.lock() == layer) return;
    watched_.push_back(layer);
}

bool AnimationScheduler::anyAnimatingAt(double mediaTime) {
    std::erase_if(watched_, [mediaTime](const std::weak_ptr<Layer>& w) {
        auto layer = w.lock();
        return !layer || !layer->isAnimatingAt(mediaTime);
    });
    return !watched_.empty();
}

void AnimationScheduler::scheduleCommit(const std::shared_ptr<Layer>& layer) {
    dispatchMain([weak = std::weak_ptr<Layer>(layer)] {
        if (auto l = weak.lock()) l->becomeLiveIfAttached();
    });
}

} // namespace kit
