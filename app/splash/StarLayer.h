#pragma once

#include "kit/layers/Layer.h"

#include <memory>

namespace velmora {

/// One twinkling star of the splash logo.
class StarLayer : public kit::Layer {
public:
    /// The star image, fitted into the layer's square at the screen's scale.
    static std::shared_ptr<StarLayer> make();

    /// Starts the endless twinkle at a phase of its own.
    void shine();
    /// Stops the twinkle: the star stays at full brightness.
    void stopShining();
};

} // namespace velmora
