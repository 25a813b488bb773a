/*
 * Wraps a Cairo context, keeping colours, line style, alpha, blend mode, shadow and interpolation
 * in its own State, which is pushed into Cairo only while drawing. `save` pairs a Cairo save,
 * which holds the transform and clip, with a copy of the State. Each drawing call builds its Cairo
 * work as a lambda and hands it to `composite`. When the context is opaque and has no shadow,
 * `composite` draws directly. Otherwise it draws into an offscreen group, paints the blurred
 * shadow of that group, and then paints the group with the alpha. Transparency layers nest Cairo
 * groups with a second State stack.
 */
#include "kit/graphics/Context.h"

#include "kit/graphics/AlphaBlur.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>

namespace kit {
namespace {

cairo_operator_t cairoOperator(BlendMode mode) {
    switch (mode) {
    case BlendMode::Normal:
        return CAIRO_OPERATOR_OVER;
    case BlendMode::Multiply:
        return CAIRO_OPERATOR_MULTIPLY;
    case BlendMode::Screen:
        return CAIRO_OPERATOR_SCREEN;
    case BlendMode::Overlay:
        return CAIRO_OPERATOR_OVERLAY;
    case BlendMode::Darken:
        return CAIRO_OPERATOR_DARKEN;
    case BlendMode::Lighten:
        return CAIRO_OPERATOR_LIGHTEN;
    case BlendMode::Clear:
        return CAIRO_OPERATOR_CLEAR;
    case BlendMode::Copy:
        return CAIRO_OPERATOR_SOURCE;
    case BlendMode::SourceIn:
        return CAIRO_OPERATOR_IN;
    case BlendMode::SourceOut:
        return CAIRO_OPERATOR_OUT;
    case BlendMode::SourceAtop:
        return CAIRO_OPERATOR_ATOP;
    case BlendMode::DestinationOver:
        return CAIRO_OPERATOR_DEST_OVER;
    case BlendMode::DestinationIn:
        return CAIRO_OPERATOR_DEST_IN;
    case BlendMode::DestinationOut:
        return CAIRO_OPERATOR_DEST_OUT;
    case BlendMode::DestinationAtop:
        return CAIRO_OPERATOR_DEST_ATOP;
    case BlendMode::Xor:
        return CAIRO_OPERATOR_XOR;
    case BlendMode::PlusLighter:
        return CAIRO_OPERATOR_ADD;
    }
    // Reached only for values outside the enumeration.
    return CAIRO_OPERATOR_OVER;
}

AffineTransform toTransform(const cairo_matrix_t& m) {
    // Cairo's xx, yx, xy, yy, x0, y0 apply in the same way as a, b, c, d, tx, ty.
    return {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0};
}

cairo_matrix_t toMatrix(const AffineTransform& t) {
    return {t.a, t.b, t.c, t.d, t.tx, t.ty};
}

void setSourceColor(cairo_t* cr, const Color& c) {
    cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha);
}

void addStops(cairo_pattern_t* pattern, const Gradient& g) {
    for (const Gradient::Stop& s : g.stops)
        cairo_pattern_add_color_stop_rgba(pattern, s.location, s.color.red, s.color.green, s.color.blue,
                                          s.color.alpha);
}

void clipDeviceRect(cairo_t* cr, const Rect& r) {
    cairo_save(cr);
    // The rectangle is built under the identity matrix so it is in device pixels. Cairo's path
    // outlives the restore, so the clip that follows uses it with the user transform back in
    // place.
    cairo_identity_matrix(cr);
    cairo_rectangle(cr, r.x(), r.y(), r.width(), r.height());
    cairo_restore(cr);
    cairo_clip(cr);
}

} // namespace

Context::Context(Image& target)
    : Context(target.surface(), target.scale()) {}

Context::Context(cairo_surface_t* target, double scale)
    : cr_(cairo_create(target))
    , scale_(scale) {
    // Scaling first makes user units points.
    cairo_scale(cr_, scale, scale);
    setUpBase();
}

Context::Context(cairo_t* cr, double scale)
    : cr_(cairo_reference(cr))
    , scale_(scale) {
    setUpBase();
}

void Context::setUpBase() {
    // This outer save is undone by the destructor's final restore, and the matrix at this moment
    // becomes the base for `transform()`.
    cairo_save(cr_);
    cairo_matrix_t m;
    cairo_get_matrix(cr_, &m);
    base_ = toTransform(m);
}

Context::~Context() {
    // Open layers are closed first and unmatched saves undone next, so everything drawn reaches
    // the target before it is flushed.
    while (!layers_.empty())
        endTransparencyLayer();
    while (!saved_.empty())
        restore();
    cairo_restore(cr_);
    cairo_surface_flush(cairo_get_target(cr_));
    cairo_destroy(cr_);
}

void Context::save() {
    cairo_save(cr_);
    saved_.push_back(state_);
}

void Context::restore() {
    // A restore without a matching save is ignored.
    if (saved_.empty()) return;
    cairo_restore(cr_);
    state_ = std::move(saved_.back());
    saved_.pop_back();
}

void Context::translate(double dx, double dy) {
    cairo_translate(cr_, dx, dy);
}
void Context::scaleBy(double sx, double sy) {
    cairo_scale(cr_, sx, sy);
}
void Context::rotate(double angle) {
    cairo_rotate(cr_, angle);
}

void Context::concat(const AffineTransform& t) {
    cairo_matrix_t m = toMatrix(t);
    cairo_transform(cr_, &m);
}

AffineTransform Context::transform() const {
    cairo_matrix_t m;
    cairo_get_matrix(cr_, &m);
    auto inverseBase = base_.inverted();
    // The Cairo matrix maps user space to device space, and concatenating the inverse base turns
    // that into user space to base space. If the base cannot be inverted, the result is identity.
    return inverseBase ? toTransform(m).concat(*inverseBase) : AffineTransform{};
}

void Context::setLineDash(double phase, std::vector<double> lengths) {
    state_.dashPhase = phase;
    state_.dashes = std::move(lengths);
}

void Context::applyLineStyle() const {
    cairo_set_line_width(cr_, state_.lineWidth);
    // These arrays are indexed by the enumerators' order, so they must follow LineCap and
    // LineJoin.
    static constexpr cairo_line_cap_t caps[] = {CAIRO_LINE_CAP_BUTT, CAIRO_LINE_CAP_ROUND,
                                                CAIRO_LINE_CAP_SQUARE};
    static constexpr cairo_line_join_t joins[] = {CAIRO_LINE_JOIN_MITER, CAIRO_LINE_JOIN_ROUND,
                                                  CAIRO_LINE_JOIN_BEVEL};
    cairo_set_line_cap(cr_, caps[static_cast<int>(state_.cap)]);
    cairo_set_line_join(cr_, joins[static_cast<int>(state_.join)]);
    cairo_set_miter_limit(cr_, state_.miterLimit);
    // An empty dash list passes count 0, which Cairo draws as a solid line.
    cairo_set_dash(cr_, state_.dashes.data(), static_cast<int>(state_.dashes.size()), state_.dashPhase);
}

std::optional<Rect> Context::deviceBoundsOf(const Rect& userRect) const {
    cairo_matrix_t m;
    cairo_get_matrix(cr_, &m);
    return toTransform(m).apply(userRect).integral();
}

void Context::fillPath(const Path& path) {
    if (path.isEmpty()) return;
    composite(
        [&] {
            cairo_new_path(cr_);
            path.addTo(cr_);
            // The fill rule is set on every fill because the State holds it until drawing.
            cairo_set_fill_rule(cr_, state_.fillRule == FillRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD
                                                                          : CAIRO_FILL_RULE_WINDING);
            setSourceColor(cr_, state_.fill);
            cairo_fill(cr_);
        },
        deviceBoundsOf(path.bounds()));
}

void Context::strokePath(const Path& path) {
    if (path.isEmpty()) return;
    // The stroke's reach beyond the path is half the width, times the miter limit for miter joins,
    // or 1.5 otherwise. Width 4 with limit 10 gives 20; with a round join it gives 3.
    double reach =
        state_.lineWidth / 2 * (state_.join == LineJoin::Miter ? std::max(1.0, state_.miterLimit) : 1.5);
    composite(
        [&] {
            cairo_new_path(cr_);
            path.addTo(cr_);
            applyLineStyle();
            setSourceColor(cr_, state_.stroke);
            cairo_stroke(cr_);
        },
        deviceBoundsOf(path.bounds().insetBy(-reach, -reach)));
}

void Context::fillRect(const Rect& r) {
    fillPath(Path::rect(r));
}
void Context::strokeRect(const Rect& r) {
    strokePath(Path::rect(r));
}
void Context::fillRoundedRect(const Rect& r, const CornerRadii& radii) {
    fillPath(Path::roundedRect(r, radii));
}
void Context::fillEllipse(const Rect& r) {
    fillPath(Path::ellipse(r));
}
void Context::strokeEllipse(const Rect& r) {
    strokePath(Path::ellipse(r));
}

void Context::clearRect(const Rect& r) {
    // This bypasses `composite`, so alpha, blend mode and shadow have no effect, and the save and
    // restore put the operator back.
    cairo_save(cr_);
    cairo_new_path(cr_);
    cairo_rectangle(cr_, r.x(), r.y(), r.width(), r.height());
    cairo_set_operator(cr_, CAIRO_OPERATOR_CLEAR);
    cairo_fill(cr_);
    cairo_restore(cr_);
}

void Context::drawImage(const Image& image, const Rect& dest) {
    Size size = image.size();
    // An empty size would otherwise divide by zero in the scale below.
    if (size.isEmpty() || dest.isEmpty()) return;
    composite(
        [&] {
            cairo_save(cr_);
            cairo_new_path(cr_);
            cairo_rectangle(cr_, dest.x(), dest.y(), dest.width(), dest.height());
            cairo_clip(cr_);
            cairo_translate(cr_, dest.x(), dest.y());
            // A source width of size.width × image.scale surface pixels is scaled to dest.width.
            // For size 100 at scale 2 into width 50, the factor is 50/100/2 = 0.25.
            cairo_scale(cr_, dest.width() / size.width / image.scale(),
                        dest.height() / size.height / image.scale());
            cairo_set_source_surface(cr_, image.surface(), 0, 0);
            cairo_pattern_t* pattern = cairo_get_source(cr_);
            // Padding keeps stretched edges from fading into transparency.
            cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
            static constexpr cairo_filter_t filters[] = {CAIRO_FILTER_NEAREST, CAIRO_FILTER_BILINEAR,
                                                         CAIRO_FILTER_GOOD};
            // Indexed by ImageInterpolation's order: None, Low, High.
            cairo_pattern_set_filter(pattern, filters[static_cast<int>(state_.interpolation)]);
            cairo_paint(cr_);
            cairo_restore(cr_);
        },
        deviceBoundsOf(dest));
}

void Context::drawImage(const Image& image, Point origin) {
    drawImage(image, Rect{origin, image.size()});
}

void Context::drawLinearGradient(const Gradient& g, Point start, Point end) {
    paintGradient(cairo_pattern_create_linear(start.x, start.y, end.x, end.y), g);
}

void Context::drawRadialGradient(const Gradient& g, Point c0, double r0, Point c1, double r1) {
    paintGradient(cairo_pattern_create_radial(c0.x, c0.y, r0, c1.x, c1.y, r1), g);
}

void Context::paintGradient(cairo_pattern_t* pattern, const Gradient& g) {
    addStops(pattern, g);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    composite(
        [&] {
            cairo_set_source(cr_, pattern);
            cairo_paint(cr_);
        },
        std::nullopt);
    // paintGradient owns the pattern that the callers create and destroys it here.
    cairo_pattern_destroy(pattern);
}

void Context::drawCustom(const std::function<void(cairo_t*)>& draw, std::optional<Rect> userBounds) {
    composite(
        [&] {
            cairo_save(cr_);
            draw(cr_);
            cairo_restore(cr_);
        },
        userBounds ? deviceBoundsOf(*userBounds) : std::nullopt);
}

void Context::clip(const Path& path) {
    cairo_new_path(cr_);
    path.addTo(cr_);
    cairo_set_fill_rule(cr_, state_.fillRule == FillRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD
                                                                  : CAIRO_FILL_RULE_WINDING);
    // The clip intersects the current one, and only `restore` widens it again.
    cairo_clip(cr_);
}

void Context::clipToRect(const Rect& r) {
    clip(Path::rect(r));
}

Rect Context::clipBoundingBox() const {
    double x0, y0, x1, y1;
    cairo_clip_extents(cr_, &x0, &y0, &x1, &y1);
    return {x0, y0, x1 - x0, y1 - y0};
}

// The Cairo save before the push is matched by the restore in `endTransparencyLayer`. Inside the
// layer, alpha, blend and shadow are reset so they are applied once, when the layer is composited.
void Context::beginTransparencyLayer() {
    cairo_save(cr_);
    cairo_push_group(cr_);
    layers_.push_back(state_);
    state_.alpha = 1;
    state_.blend = BlendMode::Normal;
    state_.shadow.reset();
}

void Context::endTransparencyLayer() {
    if (layers_.empty()) return;
    cairo_pattern_t* group = cairo_pop_group(cr_);
    // The outer State comes back before compositing, so the layer is painted with the alpha, blend
    // and shadow that were current at `beginTransparencyLayer`.
    state_ = std::move(layers_.back());
    layers_.pop_back();
    composite(
        [&] {
            cairo_set_source(cr_, group);
            cairo_paint(cr_);
        },
        std::nullopt);
    cairo_pattern_destroy(group);
    cairo_restore(cr_);
}

void Context::composite(const std::function<void()>& draw, std::optional<Rect> deviceBounds) {
    const bool hasShadow = state_.shadow && state_.shadow->color.alpha > 0;
    if (!hasShadow && state_.alpha >= 1) {
        cairo_set_operator(cr_, cairoOperator(state_.blend));
        draw();
        // The operator is set back to OVER so later direct Cairo drawing through `cairo()` is
        // unaffected.
        cairo_set_operator(cr_, CAIRO_OPERATOR_OVER);
        return;
    }
    // At zero alpha neither the drawing nor its shadow shows.
    if (state_.alpha <= 0) return;

    cairo_save(cr_);
    if (deviceBounds) {
        // Keep the offscreen group as small as the drawing and its shadow need.
        Rect area = *deviceBounds;
        if (hasShadow) {
            const Shadow& s = *state_.shadow;
            // blur 4 at scale 2 gives sigma 4 and a reach of 12 device pixels around the offset
            // bounds.
            double reach = blurPadding(s.blur / 2 * scale_);
            Rect shadowArea = deviceBounds->offsetBy(s.offset.width * scale_, s.offset.height * scale_)
                                  .insetBy(-reach, -reach);
            area = area.unionWith(shadowArea).integral();
        }
        clipDeviceRect(cr_, area);
    }
    cairo_push_group(cr_);
    // Inside the group the drawing uses plain OVER; the blend mode applies only when the group is
    // painted.
    cairo_set_operator(cr_, CAIRO_OPERATOR_OVER);
    draw();
    cairo_pattern_t* group = cairo_pop_group(cr_);
    cairo_set_operator(cr_, cairoOperator(state_.blend));
    if (hasShadow) {
        cairo_surface_t* surface = nullptr;
        // The blur reads pixel memory, so only groups backed by image surfaces get a shadow.
        if (cairo_pattern_get_surface(group, &surface) == CAIRO_STATUS_SUCCESS &&
            cairo_surface_get_type(surface) == CAIRO_SURFACE_TYPE_IMAGE)
            paintShadow(surface, *state_.shadow);
    }
    cairo_set_source(cr_, group);
    // The blend operator set above covers both the shadow and this paint.
    cairo_paint_with_alpha(cr_, state_.alpha);
    cairo_pattern_destroy(group);
    cairo_restore(cr_);
}

void Context::paintShadow(cairo_surface_t* group, const Shadow& shadow) {
    // blur 6 at scale 2 gives sigma 6 pixels and padding 18.
    double sigma = shadow.blur / 2 * scale_;
    int padding = blurPadding(sigma);
    cairo_surface_t* mask = blurredAlphaMask(group, sigma, padding);
    double dx = 0, dy = 0;
    // The device offset places pixel (0, 0) of the group at device (−dx, −dy), so the mask is
    // moved there, back by its padding, and over by the shadow offset in pixels.
    cairo_surface_get_device_offset(group, &dx, &dy);
    cairo_save(cr_);
    cairo_identity_matrix(cr_);
    // The shadow is painted apart from the group's alpha paint, so the context alpha is multiplied
    // into the shadow colour.
    Color c = shadow.color.withAlpha(shadow.color.alpha * state_.alpha);
    setSourceColor(cr_, c);
    cairo_mask_surface(cr_, mask, -dx - padding + shadow.offset.width * scale_,
                       -dy - padding + shadow.offset.height * scale_);
    cairo_restore(cr_);
    cairo_surface_destroy(mask);
}

} // namespace kit
