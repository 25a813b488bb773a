/*
 * Passes resolving and applying on to each member in list order, skipping null entries, so a later
 * member writes after an earlier one.
 */
#include "kit/layers/AnimationGroup.h"

namespace kit {

std::shared_ptr<AnimationGroup> AnimationGroup::make(std::vector<AnimationPtr> animations, double duration) {
    auto g = std::make_shared<AnimationGroup>();
    g->setAnimations(std::move(animations));
    g->setDuration(duration);
    return g;
}

void AnimationGroup::resolve(const LayerProperties& current, ResolvedValues& resolved) const {
    for (const auto& a : animations_)
        if (a) a->resolve(current, resolved);
}

void AnimationGroup::applyProgress(LayerProperties& properties, double localTime, double duration, double,
                                   const ResolvedValues& resolved) const {
    // The group's own progress goes unused: each member's apply gets the group's local time and
    // duration instead.
    for (const auto& a : animations_)
        if (a) a->apply(properties, localTime, duration, resolved);
}

} // namespace kit
