/*
 * Sets the four shadow properties on the given layer in place; only the radius depends on the
 * screen kind.
 */
#include "ui/text/LayerShadow.h"

#include "kit/layers/Layer.h"
#include "ui/style/ScreenTraits.h"

namespace velmora::LayerShadow {

void setupShadow(kit::Layer& layer) {
    layer.setShadowColor(kit::Color::black());
    layer.setShadowOffset({0, 0});
    layer.setShadowOpacity(0.2);
    layer.setShadowRadius(ScreenTraits::isTablet() ? 6 : 4);
}

} // namespace velmora::LayerShadow
