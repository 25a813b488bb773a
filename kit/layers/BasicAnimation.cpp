/*
 * Snapshots a missing from value when the animation is resolved; each application then picks its
 * two endpoints and interpolates one key path.
 */
#include "kit/layers/BasicAnimation.h"

#include "kit/layers/LayerProperties.h"
#include "kit/layers/ResolvedValues.h"

namespace kit {

std::shared_ptr<BasicAnimation> BasicAnimation::make(std::string keyPath) {
    return std::make_shared<BasicAnimation>(std::move(keyPath));
}

std::shared_ptr<BasicAnimation> BasicAnimation::make(std::string keyPath, AnimationValue from,
                                                     AnimationValue to, double duration) {
    auto a = make(std::move(keyPath));
    a->setFromValue(std::move(from));
    a->setToValue(std::move(to));
    a->setDuration(duration);
    return a;
}

void BasicAnimation::resolve(const LayerProperties& current, ResolvedValues& resolved) const {
    auto path = parsedKeyPath();
    // Only an empty from needs the snapshot; a key path that does not parse records nothing.
    if (path && from_.isEmpty()) resolved.set(this, current.value(*path));
}

void BasicAnimation::applyProgress(LayerProperties& properties, double, double, double progress,
                                   const ResolvedValues& resolved) const {
    auto path = parsedKeyPath();
    if (!path) return;
    // From falls back in order: the explicit value, the snapshot, then what properties holds now.
    // For example, with from empty, snapshot 10 and to 50, it moves from 10 to 50.
    AnimationValue from = from_;
    if (from.isEmpty()) {
        if (auto r = resolved.find(this)) from = *r;
    }
    AnimationValue to = to_.isEmpty() ? properties.value(*path) : to_;
    if (from.isEmpty()) from = properties.value(*path);
    properties.setInterpolated(*path, from, to, progress);
}

} // namespace kit
