#pragma once

#include "kit/layers/LayerAction.h"

#include <string_view>

namespace kit {

class Context;
class Layer;

/// The owner of a layer (a view) that draws it, lays out its sublayers and decides how its property
/// changes animate.
class LayerDelegate {
public:
    virtual ~LayerDelegate() = default;
    /// Draws the layer's content in its bounds' coordinates (after `Layer::setNeedsDisplay`).
    virtual void drawLayer(Layer&, Context&) {}
    virtual void layoutSublayersOfLayer(Layer&) {}
    /// Called before the property named `key` changes, while actions are enabled.
    virtual LayerAction actionForLayer(Layer&, std::string_view /*key*/) { return LayerAction::standard(); }
};

} // namespace kit
