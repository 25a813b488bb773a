/*
 * Draws one arrow as a shape-layer path: a triangle with a rounded tip, which refreshPath rebuilds
 * whenever the bounds or the type change. The anchor sits at the middle of the base, so the
 * layer's position places the base on the panel's edge.
 */
#include "tutorial/bubble/TutorialPopoverArrowLayer.h"

#include "core/services/Services.h"
#include "kit/graphics/AffineTransform.h"
#include "kit/layers/BasicAnimation.h"
#include "tutorial/bubble/TutorialPopoverView.h"

#include <cmath>
#include <numbers>

namespace velmora {

namespace {

constexpr double tipRadius = 2;

} // namespace

TutorialPopoverArrowLayer::TutorialPopoverArrowLayer() {
    setFillColor(TutorialPopoverView::panelColor());
    setBackgroundColor(kit::Color::clear());
    setAnchorPoint({0.5, 1});
}

void TutorialPopoverArrowLayer::setType(TutorialPopoverArrowType type) {
    type_ = type;
    setAnchorPoint({0.5, type == TutorialPopoverArrowTypeUp ? 1.0 : 0.0});
    refreshPath();
}

void TutorialPopoverArrowLayer::setBounds(const kit::Rect& bounds) {
    ShapeLayer::setBounds(bounds);
    refreshPath();
}

void TutorialPopoverArrowLayer::refreshPath() {
    const double w = bounds().size.width;
    const double h = bounds().size.height;
    // A layer without size keeps its old path; with no width, b would be zero and r a division by
    // zero.
    if (w == 0 || h == 0) return;
    using std::numbers::pi;
    const double half = w / 2;
    const double side = std::sqrt(h * h + half * half);
    const double a = std::acos(half / side); // between the base and a side
    const double b = pi / 2 - a;             // half the tip's angle
    const double r = tipRadius / std::sin(b);
    // For the 16 by 12 arrow: half 8, side about 14.42, a about 0.983 rad and r about 3.61. The
    // straight side therefore ends about 11.42 from the base corner, where an arc of tipRadius
    // centred on the axis r from the tip touches it.
    const double t = side - r * std::sin(a);
    kit::Path path;
    path.moveTo({0, 0});
    path.lineTo({t * std::cos(a), t * std::sin(a)});
    path.addArc({half, h - r}, tipRadius, a + pi / 2, pi / 2 - a, false);
    path.lineTo({w, 0});
    path.closePath();
    if (type_ == TutorialPopoverArrowTypeUp)
        path = path.applying(kit::AffineTransform::translation(w, h).rotated(pi));
    setPath(std::move(path));
}

void TutorialPopoverArrowLayer::hide() {
    auto fade = kit::BasicAnimation::make("opacity", opacity(), 0.0, 0.1);
    fade->setFillMode(kit::FillMode::Forwards);
    fade->setRemovedOnCompletion(false);
    std::weak_ptr<kit::Layer> weak = shared_from_this();
    fade->setCompletion([weak](bool) {
        if (auto arrow = weak.lock()) arrow->removeFromSuperlayer();
    });
    addAnimation(fade, "hide");
}

} // namespace velmora
