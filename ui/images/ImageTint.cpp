/*
 * Recolours images by drawing them into a new context at the screen's scale; tint takes its colour
 * from the style sheet.
 */
#include "ui/images/ImageTint.h"

#include "core/services/Services.h"
#include "kit/graphics/Context.h"
#include "ui/style/ScreenTraits.h"
#include "ui/style/StyleSheet.h"

namespace velmora::ImageTint {

kit::ImagePtr tintWithColor(const kit::ImagePtr& image, const std::optional<kit::Color>& color) {
    if (!image || !color) return image;
    kit::Size size = image->size();
    kit::Rect all{{0, 0}, size};
    return kit::Image::render(size, ScreenTraits::scale(), [&](kit::Context& c) {
        // White under the image, then a multiply by the colour, keeps dark pixels dark.
        // DestinationIn with the image again restores the image's transparency.
        c.setFillColor(kit::Color::white());
        c.fillRect(all);
        c.drawImage(*image, all);
        c.setBlendMode(kit::BlendMode::Multiply);
        c.setFillColor(*color);
        c.fillRect(all);
        c.setBlendMode(kit::BlendMode::DestinationIn);
        c.drawImage(*image, all);
    });
}

kit::ImagePtr tint(const kit::ImagePtr& image) { return tintWithColor(image, StyleSheet::sharedInstance()->player1Color()); }

} // namespace velmora::ImageTint
