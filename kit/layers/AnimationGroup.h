#pragma once

#include "kit/layers/Animation.h"

#include <memory>
#include <vector>

namespace kit {

/// Runs its members together on one layer. A member's begin time counts from the group's start, a
/// member without a duration takes the group's, and nothing of a member shows outside the group's
/// active time (after it only when the group fills forwards, then as each member's own fill says).
class AnimationGroup : public Animation {
public:
    static std::shared_ptr<AnimationGroup> make(std::vector<AnimationPtr> animations, double duration = 0);

    const std::vector<AnimationPtr>& animations() const { return animations_; }
    void setAnimations(std::vector<AnimationPtr> animations) { animations_ = std::move(animations); }

    void resolve(const LayerProperties& current, ResolvedValues& resolved) const override;

protected:
    void applyProgress(LayerProperties& properties, double localTime, double duration, double progress,
                       const ResolvedValues& resolved) const override;

private:
    std::vector<AnimationPtr> animations_;
};

} // namespace kit
