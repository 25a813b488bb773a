/*
 * Key-path reads, writes and animation mixing for a layer's drawn values. `value` reads one
 * property as an AnimationValue, `setValue` writes one back, and `setInterpolated` writes the mix
 * of two values at a fraction, storing through `setValue` except for contents mid-fade and the
 * whole transform. Scale and rotation paths go through TransformComponents: the transform is
 * decomposed, one component is changed and the transform is composed again. Translation paths
 * touch tx and ty directly. Contents can hold two images at once, the outgoing one beneath the
 * incoming one with a fade fraction, and a direct `setValue` of contents ends any such fade.
 */
#include "kit/layers/LayerProperties.h"

#include "kit/layers/TransformComponents.h"

namespace kit {
namespace {

// Straight-line mix: f = 0 gives a, f = 1 gives b, and f outside 0...1 extrapolates; mix(10, 20,
// 0.25) = 12.5.
double mix(double a, double b, double f) {
    return a + (b - a) * f;
}
Point mix(Point a, Point b, double f) {
    return {mix(a.x, b.x, f), mix(a.y, b.y, f)};
}
Size mix(Size a, Size b, double f) {
    return {mix(a.width, b.width, f), mix(a.height, b.height, f)};
}
Rect mix(const Rect& a, const Rect& b, double f) {
    return {mix(a.origin, b.origin, f), mix(a.size, b.size, f)};
}
Color mix(const Color& a, const Color& b, double f) {
    return {mix(a.red, b.red, f), mix(a.green, b.green, f), mix(a.blue, b.blue, f), mix(a.alpha, b.alpha, f)};
}

// Changes one transform component while keeping the others as decomposition reports them; the
// matrix is rebuilt from the components, so its entries are whatever compose gives back.
template <typename Edit> void editTransform(AffineTransform& t, Edit edit) {
    auto c = TransformComponents::decompose(t);
    edit(c);
    t = c.compose();
}

} // namespace

Rect LayerProperties::frame() const {
    return toSuperlayer().apply(bounds);
}

AffineTransform LayerProperties::toSuperlayer() const {
    // The anchor in bounds coordinates: bounds (0, 0, 100, 50) with anchor (0.5, 0.5) gives (50,
    // 25).
    Point anchor{bounds.origin.x + anchorPoint.x * bounds.size.width,
                 bounds.origin.y + anchorPoint.y * bounds.size.height};
    // The anchor moves to the origin, the transform applies around it, and the result moves to
    // `position`; with the identity transform and position (200, 100), the bounds point (50, 25)
    // lands at (200, 100), so frame() of those bounds is (150, 75, 100, 50).
    return AffineTransform::translation(-anchor.x, -anchor.y)
        .concat(transform)
        .concat(AffineTransform::translation(position.x, position.y));
}

AnimationValue LayerProperties::value(KeyPath path) const {
    switch (path) {
    case KeyPath::Position:
        return position;
    case KeyPath::PositionX:
        return position.x;
    case KeyPath::PositionY:
        return position.y;
    case KeyPath::Bounds:
        return bounds;
    case KeyPath::BoundsSize:
        return bounds.size;
    case KeyPath::BoundsWidth:
        return bounds.size.width;
    case KeyPath::BoundsHeight:
        return bounds.size.height;
    case KeyPath::AnchorPoint:
        return anchorPoint;
    case KeyPath::Transform:
        return transform;
    case KeyPath::TransformScale:
        // The uniform scale path reports the horizontal scale only, so a transform with unequal x
        // and y scales reads as its scaleX here.
        return TransformComponents::decompose(transform).scaleX;
    case KeyPath::TransformScaleX:
        return TransformComponents::decompose(transform).scaleX;
    case KeyPath::TransformScaleY:
        return TransformComponents::decompose(transform).scaleY;
    case KeyPath::TransformRotation:
        return TransformComponents::decompose(transform).rotation;
    // Translation paths read tx and ty as stored, without decomposing.
    case KeyPath::TransformTranslation:
        return Size{transform.tx, transform.ty};
    case KeyPath::TransformTranslationX:
        return transform.tx;
    case KeyPath::TransformTranslationY:
        return transform.ty;
    case KeyPath::Opacity:
        return opacity;
    case KeyPath::BackgroundColor:
        return backgroundColor;
    case KeyPath::CornerRadius:
        return cornerRadius;
    case KeyPath::BorderWidth:
        return borderWidth;
    case KeyPath::BorderColor:
        return borderColor;
    case KeyPath::ShadowColor:
        return shadowColor;
    case KeyPath::ShadowOffset:
        return shadowOffset;
    case KeyPath::ShadowOpacity:
        return shadowOpacity;
    case KeyPath::ShadowRadius:
        return shadowRadius;
    case KeyPath::Contents:
        return contents;
    case KeyPath::FillColor:
        return fillColor;
    case KeyPath::StrokeColor:
        return strokeColor;
    case KeyPath::LineWidth:
        return lineWidth;
    }
    // Reached only for a path value outside the listed ones; gives an empty value.
    return {};
}

void LayerProperties::setValue(KeyPath path, const AnimationValue& v) {
    switch (path) {
    case KeyPath::Position:
        position = v.asPoint();
        break;
    case KeyPath::PositionX:
        position.x = v.asNumber();
        break;
    case KeyPath::PositionY:
        position.y = v.asNumber();
        break;
    case KeyPath::Bounds:
        bounds = v.asRect();
        break;
    case KeyPath::BoundsSize:
        bounds.size = v.asSize();
        break;
    case KeyPath::BoundsWidth:
        bounds.size.width = v.asNumber();
        break;
    case KeyPath::BoundsHeight:
        bounds.size.height = v.asNumber();
        break;
    case KeyPath::AnchorPoint:
        anchorPoint = v.asPoint();
        break;
    case KeyPath::Transform:
        transform = v.asTransform();
        break;
    case KeyPath::TransformScale: {
        double s = v.asNumber();
        editTransform(transform, [s](TransformComponents& c) {
            c.scaleX = s;
            // Both scales take s, but a negative scaleY stays negative so a vertical flip
            // survives: scaleY -2 set to 3 becomes -3.
            c.scaleY = c.scaleY < 0 ? -s : s;
        });
        break;
    }
    case KeyPath::TransformScaleX: {
        double s = v.asNumber();
        editTransform(transform, [s](TransformComponents& c) { c.scaleX = s; });
        break;
    }
    case KeyPath::TransformScaleY: {
        double s = v.asNumber();
        editTransform(transform, [s](TransformComponents& c) { c.scaleY = s; });
        break;
    }
    case KeyPath::TransformRotation: {
        double r = v.asNumber();
        editTransform(transform, [r](TransformComponents& c) { c.rotation = r; });
        break;
    }
    // Written straight into tx and ty, leaving the matrix's other entries untouched.
    case KeyPath::TransformTranslation: {
        Size s = v.asSize();
        transform.tx = s.width;
        transform.ty = s.height;
        break;
    }
    case KeyPath::TransformTranslationX:
        transform.tx = v.asNumber();
        break;
    case KeyPath::TransformTranslationY:
        transform.ty = v.asNumber();
        break;
    case KeyPath::Opacity:
        opacity = v.asNumber();
        break;
    case KeyPath::BackgroundColor:
        backgroundColor = v.asColor();
        break;
    case KeyPath::CornerRadius:
        cornerRadius = v.asNumber();
        break;
    case KeyPath::BorderWidth:
        borderWidth = v.asNumber();
        break;
    case KeyPath::BorderColor:
        borderColor = v.asColor();
        break;
    case KeyPath::ShadowColor:
        shadowColor = v.asColor();
        break;
    case KeyPath::ShadowOffset:
        shadowOffset = v.asSize();
        break;
    case KeyPath::ShadowOpacity:
        shadowOpacity = v.asNumber();
        break;
    case KeyPath::ShadowRadius:
        shadowRadius = v.asNumber();
        break;
    case KeyPath::Contents:
        contents = v.asImage();
        // A direct set ends any cross-fade: the outgoing image is dropped and the new one shows
        // fully.
        fadingContents.reset();
        contentsFade = 1;
        break;
    case KeyPath::FillColor:
        fillColor = v.asColor();
        break;
    case KeyPath::StrokeColor:
        strokeColor = v.asColor();
        break;
    case KeyPath::LineWidth:
        lineWidth = v.asNumber();
        break;
    }
}

void LayerProperties::setInterpolated(KeyPath path, const AnimationValue& from, const AnimationValue& to,
                                      double f) {
    if (path == KeyPath::Contents) {
        ImagePtr a = from.asImage(), b = to.asImage();
        // At f <= 0 the start image is set; when both images are the same there is nothing to
        // fade, so the end image is set. Both go through setValue, which clears any fade.
        if (f <= 0 || a == b) {
            setValue(path, f <= 0 ? from : to);
            return;
        }
        if (f >= 1) {
            setValue(path, to);
            return;
        }
        // Mid-fade, e.g. f = 0.3: the end image is drawn at 0.3 over the start image.
        contents = b;
        fadingContents = a;
        contentsFade = f;
        return;
    }
    if (path == KeyPath::Transform) {
        // Transforms are mixed by their decomposed components, not by the six matrix entries, then
        // recomposed.
        auto a = TransformComponents::decompose(from.asTransform());
        auto b = TransformComponents::decompose(to.asTransform());
        transform = a.interpolated(b, f).compose();
        return;
    }
    // Every other property holds one kind of value; mixing follows that kind.
    auto mixed = std::visit(
        [&](const auto& a, const auto& b) -> AnimationValue {
            using A = std::decay_t<decltype(a)>;
            using B = std::decay_t<decltype(b)>;
            // Same-kind numbers, points, sizes, rects and colors mix linearly: opacity from 0.2 to
            // 1 at f = 0.5 gives 0.6. Values of differing kinds, or of kinds with no mix, hold
            // `from` until f reaches 1 and then switch to `to`.
            if constexpr (std::is_same_v<A, B> &&
                          (std::is_same_v<A, double> || std::is_same_v<A, Point> || std::is_same_v<A, Size> ||
                           std::is_same_v<A, Rect> || std::is_same_v<A, Color>))
                return mix(a, b, f);
            else if constexpr (std::is_same_v<A, B> && std::is_same_v<A, AffineTransform>)
                return TransformComponents::decompose(a)
                    .interpolated(TransformComponents::decompose(b), f)
                    .compose();
            else
                return f < 1 ? from : to;
        },
        from.storage(), to.storage());
    // An empty result, as when the chosen end is itself empty, leaves the property as it was.
    if (!mixed.isEmpty()) setValue(path, mixed);
}

} // namespace kit
