#pragma once

#include "kit/views/View.h"

namespace kit {

/// The spinner's size and default colour.
enum class ActivityIndicatorStyle { White, WhiteLarge, Gray };

/// A ring of spokes that turns while an operation runs; hidden while stopped unless told otherwise.
class ActivityIndicatorView : public View {
public:
    explicit ActivityIndicatorView(ActivityIndicatorStyle style = ActivityIndicatorStyle::White);

    ActivityIndicatorStyle style() const { return style_; }
    /// Also resizes the spinner (keeping its centre) and resets its colour to the style's.
    void setStyle(ActivityIndicatorStyle style);
    const Color& color() const { return color_; }
    void setColor(const Color& color);

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return animating_; }
    bool hidesWhenStopped() const { return hidesWhenStopped_; }
    void setHidesWhenStopped(bool hides);

    Size sizeThatFits(Size size) const override;
    void drawRect(Context& context, const Rect& rect) override;
    void didMoveToWindow() override;

    static Size sizeForStyle(ActivityIndicatorStyle style);

private:
    void addSpin();

    ActivityIndicatorStyle style_;
    Color color_;
    bool animating_ = false;
    bool hidesWhenStopped_ = true;
};

} // namespace kit
