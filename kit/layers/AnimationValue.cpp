/*
 * Reads the held kind back out without converting: a value holding a number, asked for asPoint,
 * gives Point{}.
 */
#include "kit/layers/AnimationValue.h"

namespace kit {
namespace {

// get_if yields null for any other alternative, including the empty monostate.
template <typename T> T valueOr(const AnimationValue::Storage& s, T fallback) {
    if (auto p = std::get_if<T>(&s)) return *p;
    return fallback;
}

} // namespace

double AnimationValue::asNumber() const {
    return valueOr<double>(storage_, 0.0);
}
Point AnimationValue::asPoint() const {
    return valueOr<Point>(storage_, Point{});
}
Size AnimationValue::asSize() const {
    return valueOr<Size>(storage_, Size{});
}
Rect AnimationValue::asRect() const {
    return valueOr<Rect>(storage_, Rect{});
}
// Each kind has its own fallback: clear colour, identity transform, null image.
Color AnimationValue::asColor() const {
    return valueOr<Color>(storage_, Color::clear());
}
AffineTransform AnimationValue::asTransform() const {
    return valueOr<AffineTransform>(storage_, AffineTransform::identity());
}
ImagePtr AnimationValue::asImage() const {
    return valueOr<ImagePtr>(storage_, nullptr);
}

} // namespace kit
