#pragma once

namespace kit {
class Layer;
}

namespace velmora::LayerShadow {

/// The soft shadow of popups, tiles and the hint bubble: black, no offset, opacity 0.2, radius 6 on the
/// tablet and 4 otherwise.
void setupShadow(kit::Layer& layer);

} // namespace velmora::LayerShadow
