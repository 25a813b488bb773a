/*
 * Draws a square's rounded background once and reuses it from the image cache. The key joins the
 * margin and radius, rounded to whole points, with the size's text, and the colour goes in
 * separately as its hex tint string. The render block runs only when the cache has nothing for
 * that key and tint.
 */
#include "game_screen/board/TileImage.h"

#include "kit/graphics/Context.h"
#include "ui/images/ImageCache.h"
#include "ui/style/Hexa.h"
#include "ui/style/ScreenTraits.h"

#include <cstdio>
#include <string>

namespace velmora::TileImage {

namespace {

// The platform's text of a size: "{width, height}" with the shortest decimal form of each.
std::string sizeText(kit::Size size) {
    char text[64];
    std::snprintf(text, sizeof text, "{%g, %g}", size.width, size.height);
    return text;
}

} // namespace

kit::ImagePtr tileBackgroundImage(kit::Size size, double margin, double cornerRadius,
                                  const kit::Color& color) {
    char key[128];
    std::snprintf(key, sizeof key, "tile_%.0f_%.0f_%s", margin, cornerRadius, sizeText(size).c_str());
    return ImageCache::cachedImageWithKeyTintColorCreateBlock(key, Hexa::hexaString(color), [&] {
        return kit::Image::render(size, ScreenTraits::scale(), [&](kit::Context& context) {
            context.setFillColor(color);
            // The rect is inset by the margin on every side: a 70-point image with a 3.5 margin
            // gives a 63-point square at 3.5, 3.5.
            context.fillRoundedRect({margin, margin, size.width - 2 * margin, size.height - 2 * margin},
                                    kit::CornerRadii::all(cornerRadius));
        });
    });
}

} // namespace velmora::TileImage
