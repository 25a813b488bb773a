#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "kit/layers/LayerAction.h"
#include "kit/views/ViewAnimationOptions.h"

namespace kit {

class Layer;

/// The open view-animation blocks: turns the property changes made inside the innermost one into
/// layer animations, and runs the block's completion once all of them have stopped.
class ViewAnimationContext {
public:
    /// Runs `changes` inside a block; `animated` false runs them without animation.
    static void run(const ViewAnimationOptions& options, bool animated, const std::function<void()>& changes,
                    std::function<void(bool finished)> completion);

    /// The action for a change of `key` on a view's layer: an animation inside an animated block,
    /// nothing otherwise (view layers never animate implicitly).
    static LayerAction actionFor(Layer& layer, std::string_view key);
};

} // namespace kit
