#pragma once


#include "kit/graphics/Color.h"
#include "kit/views/View.h"

namespace velmora {

/// A theme shown as two overlapping rounded squares: the main colour at the top left over the
/// secondary colour at the bottom right. Transparent and not touchable.
class ThemeIconView : public kit::View {
public:
    explicit ThemeIconView(const kit::Rect& frame = {});

    const kit::Color& mainColor() const { return mainColor_; }
    /// Does not redraw: the owner asks for it after changing the colours.
    void setMainColor(const kit::Color& color) { mainColor_ = color; }
    const kit::Color& secondaryColor() const { return secondaryColor_; }
    void setSecondaryColor(const kit::Color& color) { secondaryColor_ = color; }

    void drawRect(kit::Context& context, const kit::Rect& rect) override;

    /// The drawing itself, in a box of the given size at the context's origin.
    static void drawIcon(kit::Context& context, kit::Size box, const kit::Color& main, const kit::Color& secondary);

private:
    kit::Color mainColor_ = kit::Color::clear();
    kit::Color secondaryColor_ = kit::Color::clear();
};

} // namespace velmora

