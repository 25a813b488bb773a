/*
 * Paints a theme's two colours as two rounded squares, each two thirds of the box, anchored at
 * opposite corners. drawIcon is static so it can paint into any context without a view.
 */
#include "ui/style/ThemeIconView.h"


#include <cmath>

#include "kit/graphics/Context.h"

namespace velmora {

ThemeIconView::ThemeIconView(const kit::Rect& frame) : kit::View(frame) {
    setBackgroundColor(kit::Color::clear());
    setUserInteractionEnabled(false);
}

void ThemeIconView::drawRect(kit::Context& context, const kit::Rect&) {
    drawIcon(context, bounds().size, mainColor_, secondaryColor_);
}

void ThemeIconView::drawIcon(kit::Context& context, kit::Size box, const kit::Color& main, const kit::Color& secondary) {
    constexpr double kCornerRadius = 2;
    // Rounded in single precision, halves away from zero.
    double w = std::round(static_cast<float>(box.width) / 1.5f);
    double h = std::round(static_cast<float>(box.height) / 1.5f);
    context.setFillColor(secondary);
    // The secondary square goes first, so the main one painted after covers the overlap; a
    // 24-point box gives squares of 16 at (0, 0) and (8, 8).
    context.fillRoundedRect({box.width - w, box.height - h, w, h}, kit::CornerRadii::all(kCornerRadius));
    context.setFillColor(main);
    context.fillRoundedRect({0, 0, w, h}, kit::CornerRadii::all(kCornerRadius));
}

} // namespace velmora

