#pragma once

#include "kit/layers/Animation.h"

#include <memory>

namespace kit {

/// A layer delegate's answer to a property change: the layer's standard behaviour, nothing, or an
/// animation to add under the property's name.
struct LayerAction {
    enum class Kind { Standard, None, Animate };

    Kind kind = Kind::Standard;
    AnimationPtr animation;

    static LayerAction standard() { return {}; }
    static LayerAction none() { return {Kind::None, nullptr}; }
    /// A basic animation without a from value starts at the value shown before the change.
    static LayerAction animate(AnimationPtr a) { return {Kind::Animate, std::move(a)}; }
};

} // namespace kit
