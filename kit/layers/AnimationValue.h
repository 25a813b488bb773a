#pragma once

#include "kit/graphics/AffineTransform.h"
#include "kit/graphics/Color.h"
#include "kit/graphics/Image.h"
#include "kit/graphics/Point.h"
#include "kit/graphics/Rect.h"
#include "kit/graphics/Size.h"

#include <memory>
#include <variant>

namespace kit {

/// One value an animation moves a layer property through: a number, a point, a size, a rectangle,
/// a colour, a transform or an image (contents). Empty means "not given".
class AnimationValue {
public:
    using Storage = std::variant<std::monostate, double, Point, Size, Rect, Color, AffineTransform, ImagePtr>;

    AnimationValue() = default;
    AnimationValue(double v)
        : storage_(v) {}
    AnimationValue(float v)
        : storage_(static_cast<double>(v)) {}
    AnimationValue(int v)
        : storage_(static_cast<double>(v)) {}
    AnimationValue(Point v)
        : storage_(v) {}
    AnimationValue(Size v)
        : storage_(v) {}
    AnimationValue(Rect v)
        : storage_(v) {}
    AnimationValue(Color v)
        : storage_(v) {}
    AnimationValue(AffineTransform v)
        : storage_(v) {}
    AnimationValue(ImagePtr v)
        : storage_(std::move(v)) {}

    bool isEmpty() const { return std::holds_alternative<std::monostate>(storage_); }
    bool isNumber() const { return std::holds_alternative<double>(storage_); }
    bool isPoint() const { return std::holds_alternative<Point>(storage_); }
    bool isImage() const { return std::holds_alternative<ImagePtr>(storage_); }

    /// The value as the given kind, or the kind's zero (a null image) when it holds another.
    double asNumber() const;
    Point asPoint() const;
    Size asSize() const;
    Rect asRect() const;
    Color asColor() const;
    AffineTransform asTransform() const;
    ImagePtr asImage() const;

    const Storage& storage() const { return storage_; }
    bool operator==(const AnimationValue&) const = default;

private:
    Storage storage_;
};

} // namespace kit
