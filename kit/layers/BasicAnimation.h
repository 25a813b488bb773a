#pragma once

#include "kit/layers/AnimationValue.h"
#include "kit/layers/PropertyAnimation.h"

#include <memory>
#include <string>

namespace kit {

/// Moves one property from a value to another. Without a from value it starts where the layer is
/// drawn when the animation is added; without a to value it ends at the layer's own value.
class BasicAnimation : public PropertyAnimation {
public:
    static std::shared_ptr<BasicAnimation> make(std::string keyPath);
    static std::shared_ptr<BasicAnimation> make(std::string keyPath, AnimationValue from, AnimationValue to,
                                                double duration = 0);
    explicit BasicAnimation(std::string keyPath)
        : PropertyAnimation(std::move(keyPath)) {}

    const AnimationValue& fromValue() const { return from_; }
    void setFromValue(AnimationValue v) { from_ = std::move(v); }
    const AnimationValue& toValue() const { return to_; }
    void setToValue(AnimationValue v) { to_ = std::move(v); }

    void resolve(const LayerProperties& current, ResolvedValues& resolved) const override;

protected:
    void applyProgress(LayerProperties& properties, double localTime, double duration, double progress,
                       const ResolvedValues& resolved) const override;

private:
    AnimationValue from_;
    AnimationValue to_;
};

} // namespace kit
