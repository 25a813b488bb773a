#include "kit/layers/LayerPainter.h"

#include "kit/graphics/Context.h"
#include "kit/graphics/Path.h"
#include "kit/layers/ContentCache.h"
#include "kit/layers/FrameGeometry.h"
#include "kit/layers/PictureBlend.h"
#include "kit/layers/PreparedTree.h"
#include "kit/layers/ShadowCache.h"
#include "kit/layers/TransitionCache.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <cstdint>
#include <vector>

namespace kit {
namespace {

// Scales closer to 1 than this copy pixels one to one.
constexpr double kUnscaledTolerance = 1e-9;
// A cross-fade mixes in fixed point: fractions of this many steps.
constexpr unsigned kMixSteps = 256;
constexpr int kMixShift = 8;
static_assert(1u << kMixShift == kMixSteps);

void setMatrix(cairo_t* cr, const AffineTransform& t) {
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    cairo_set_matrix(cr, &m);
}

// Where contents of `imageSize` points sit in `bounds` for a gravity.
Rect gravityRect(ContentsGravity g, const Rect& bounds, Size imageSize) {
    double w = imageSize.width, h = imageSize.height;
    double bx = bounds.origin.x, by = bounds.origin.y, bw = bounds.size.width, bh = bounds.size.height;
    switch (g) {
    case ContentsGravity::Resize:
        return bounds;
    case ContentsGravity::ResizeAspect:
    case ContentsGravity::ResizeAspectFill: {
        if (w <= 0 || h <= 0) return bounds;
        double k = g == ContentsGravity::ResizeAspect ? std::min(bw / w, bh / h) : std::max(bw / w, bh / h);
        return {bx + (bw - w * k) / 2, by + (bh - h * k) / 2, w * k, h * k};
    }
    case ContentsGravity::Center:
        return {bx + (bw - w) / 2, by + (bh - h) / 2, w, h};
    case ContentsGravity::Top:
        return {bx + (bw - w) / 2, by, w, h};
    case ContentsGravity::Bottom:
        return {bx + (bw - w) / 2, by + bh - h, w, h};
    case ContentsGravity::Left:
        return {bx, by + (bh - h) / 2, w, h};
    case ContentsGravity::Right:
        return {bx + bw - w, by + (bh - h) / 2, w, h};
    case ContentsGravity::TopLeft:
        return {bx, by, w, h};
    case ContentsGravity::TopRight:
        return {bx + bw - w, by, w, h};
    case ContentsGravity::BottomLeft:
        return {bx, by + bh - h, w, h};
    case ContentsGravity::BottomRight:
        return {bx + bw - w, by + bh - h, w, h};
    }
    return bounds;
}

void paintImage(Context& context, const Image& image, const Rect& dest, double alpha) {
    if (dest.isEmpty() || image.pixelWidth() <= 0 || image.pixelHeight() <= 0 || alpha <= 0) return;
    ContextStateGuard guard(context);
    cairo_t* cr = context.cairo();
    cairo_translate(cr, dest.origin.x, dest.origin.y);
    cairo_scale(cr, dest.size.width / image.pixelWidth(), dest.size.height / image.pixelHeight());
    cairo_set_source_surface(cr, image.surface(), 0, 0);
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    bool unscaled = std::fabs(m.xx - 1) < kUnscaledTolerance && std::fabs(m.yy - 1) < kUnscaledTolerance &&
                    m.xy == 0 && m.yx == 0;
    if (unscaled) {
        // Pixels map one to one: snap to whole pixels and copy instead of filtering (a moving
        // layer then steps by whole device pixels, half a point at scale 2).
        m.xx = m.yy = 1;
        m.x0 = std::round(m.x0);
        m.y0 = std::round(m.y0);
        cairo_set_matrix(cr, &m);
        cairo_set_source_surface(cr, image.surface(), 0, 0);
    }
    cairo_pattern_set_filter(cairo_get_source(cr), unscaled ? CAIRO_FILTER_FAST : CAIRO_FILTER_BILINEAR);
    // A paint, not a filled rectangle: outside the image the source is empty (so the work stays
    // within it), and no edge coverage mask keeps Pixman off its fast scaling paths.
    if (alpha >= 1)
        cairo_paint(cr);
    else
        cairo_paint_with_alpha(cr, alpha);
}

void addRoundedRect(cairo_t* cr, const Rect& r, double radius) {
    if (radius <= 0) {
        cairo_rectangle(cr, r.origin.x, r.origin.y, r.size.width, r.size.height);
        return;
    }
    Path::roundedRect(r, radius).addTo(cr);
}

void clipToRoundedRect(cairo_t* cr, const Rect& r, double radius) {
    addRoundedRect(cr, r, radius);
    cairo_clip(cr);
}

double area(const Rect& r) {
    return r.isEmpty() ? 0 : r.size.width * r.size.height;
}

// Cuts the clip to the frame pixels of `box` outside `hole` (whole pixels, so that nothing drawn
// changes where it still shows) and returns the box around what is left; empty when nothing is.
Rect clipAround(cairo_t* cr, const Rect& box, const Rect& hole) {
    cairo_matrix_t matrix;
    cairo_get_matrix(cr, &matrix);
    cairo_identity_matrix(cr);
    double x0, y0, x1, y1;
    cairo_clip_extents(cr, &x0, &y0, &x1, &y1);
    const Rect a = box.intersection({x0, y0, x1 - x0, y1 - y0}).integral();
    const Rect h = meets(hole, a) ? hole.intersection(a) : Rect{};
    Rect left;
    if (!h.isEmpty()) {
        const Rect parts[] = {{a.minX(), a.minY(), a.size.width, h.minY() - a.minY()},
                              {a.minX(), h.maxY(), a.size.width, a.maxY() - h.maxY()},
                              {a.minX(), h.minY(), h.minX() - a.minX(), h.size.height},
                              {h.maxX(), h.minY(), a.maxX() - h.maxX(), h.size.height}};
        for (const Rect& part : parts) {
            if (part.isEmpty()) continue;
            cairo_rectangle(cr, part.origin.x, part.origin.y, part.size.width, part.size.height);
            left = unite(left, part);
        }
        if (!left.isEmpty()) cairo_clip(cr);
    } else {
        left = a;
    }
    cairo_set_matrix(cr, &matrix);
    return left;
}

// One pixel's four channels mixed at once, two in each half: a channel times at most kMixSteps
// stays within its 16 bits, so the sums never spill into the next channel.
inline uint32_t mixPixel(uint32_t a, uint32_t b, uint32_t keepA, uint32_t takeB) {
    constexpr uint32_t kEven = 0x00FF00FF;
    const uint32_t even = ((a & kEven) * keepA + (b & kEven) * takeB) >> kMixShift & kEven;
    const uint32_t odd = ((a >> 8 & kEven) * keepA + (b >> 8 & kEven) * takeB) & ~kEven;
    return even | odd;
}

// out = from × (1 − f) + to × f on premultiplied pixels of one size.
void mixImages(const Image& from, const Image& to, double f, Image& out) {
    cairo_surface_flush(from.surface());
    cairo_surface_flush(to.surface());
    const unsigned char* a = cairo_image_surface_get_data(from.surface());
    const unsigned char* b = cairo_image_surface_get_data(to.surface());
    unsigned char* o = cairo_image_surface_get_data(out.surface());
    if (!a || !b || !o) return;
    int strideA = cairo_image_surface_get_stride(from.surface());
    int strideB = cairo_image_surface_get_stride(to.surface());
    int strideO = cairo_image_surface_get_stride(out.surface());
    const auto k = static_cast<uint32_t>(std::lround(std::clamp(f, 0.0, 1.0) * kMixSteps));
    const int width = out.pixelWidth();
    // Cairo's rows are 4-byte aligned, so each row is read and written as whole pixels.
    for (int y = 0; y < out.pixelHeight(); ++y) {
        const auto* ra = reinterpret_cast<const uint32_t*>(a + y * strideA);
        const auto* rb = reinterpret_cast<const uint32_t*>(b + y * strideB);
        auto* ro = reinterpret_cast<uint32_t*>(o + y * strideO);
        for (int x = 0; x < width; ++x)
            ro[x] = mixPixel(ra[x], rb[x], kMixSteps - k, k);
    }
    cairo_surface_mark_dirty(out.surface());
}

// Pixels of `image` from `origin` (whole frame pixels, under an identity matrix) over the target.
void placeWithAlpha(cairo_t* cr, cairo_surface_t* image, Point origin, double opacity) {
    const bool whole = origin.x == std::floor(origin.x) && origin.y == std::floor(origin.y);
    if (whole && PictureBlend::paintWithAlpha(cr, image, static_cast<int>(origin.x),
                                              static_cast<int>(origin.y), opacity))
        return;
    cairo_set_source_surface(cr, image, origin.x, origin.y);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_FAST);
    cairo_paint_with_alpha(cr, opacity);
    // The source holds the image until the context lets go of it.
    cairo_set_source_rgba(cr, 0, 0, 0, 0);
}

bool sameSize(const Image& a, const Image& b) {
    return a.pixelWidth() == b.pixelWidth() && a.pixelHeight() == b.pixelHeight() && a.scale() == b.scale();
}

} // namespace

LayerPainter::LayerPainter(const PreparedTree& tree, ContentCache& contents, ShadowCache& shadows,
                           TransitionCache& transitions, SurfacePool& buffers, double scale)
    : tree_(tree)
    , contents_(contents)
    , shadows_(shadows)
    , transitions_(transitions)
    , buffers_(buffers)
    , scale_(scale) {}

int LayerPainter::takeDrawnCount() {
    int count = drawn_;
    drawn_ = 0;
    return count;
}

void LayerPainter::paint(Context& frame, Layer& root, const AffineTransform& rootToDevice,
                         const std::vector<Rect>& clip) {
    Pass pass;
    ContextStateGuard guard(frame);
    cairo_t* cr = frame.cairo();
    cairo_surface_t* target = cairo_get_target(cr);
    if (cairo_surface_get_type(target) == CAIRO_SURFACE_TYPE_IMAGE)
        pass.frameArea = {0, 0, static_cast<double>(cairo_image_surface_get_width(target)),
                          static_cast<double>(cairo_image_surface_get_height(target))};
    if (!clip.empty()) {
        Rect bounds;
        for (const auto& r : clip) {
            cairo_rectangle(cr, r.origin.x, r.origin.y, r.size.width, r.size.height);
            bounds = unite(bounds, r);
        }
        cairo_clip(cr);
        pass.cull = bounds;
    }
    // An opaque root paints every pixel itself: no need to clear first.
    const PreparedLayer& prepared = tree_[root];
    const LayerProperties& shown = prepared.shown;
    bool opaqueRoot =
        prepared.visible && shown.opacity >= 1 && shown.backgroundColor.alpha >= 1 && shown.cornerRadius <= 0;
    if (!opaqueRoot) {
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    }
    draw(frame, root, rootToDevice, pass);
}

bool LayerPainter::hasVisibleSublayers(const Layer& layer) const {
    return std::any_of(layer.sublayers().begin(), layer.sublayers().end(),
                       [&](const LayerPtr& sub) { return tree_[*sub].visible; });
}

void LayerPainter::draw(Context& context, Layer& layer, const AffineTransform& toDevice, const Pass& pass) {
    const PreparedLayer& prepared = tree_[layer];
    if (!prepared.visible) return;
    if (!pass.silhouette && !pass.cull.isEmpty() && !meets(prepared.subtreeBox, pass.cull)) return;
    const LayerProperties& p = prepared.shown;
    ++drawn_;

    double opacity = pass.opaqueRoot == &layer ? 1.0 : p.opacity;
    bool shadow = !pass.silhouette && shadowShows(p);
    int parts = (p.backgroundColor.alpha > 0) + (p.contents != nullptr) + layer.drawsContent() +
                (p.borderWidth > 0) + shadow;
    // Overlapping parts of a translucent layer are composited once, as one picture.
    bool group = opacity < 1 && (hasVisibleSublayers(layer) || parts > 1);
    double alpha = group ? 1 : opacity;

    ContextStateGuard guard(context);
    cairo_t* cr = context.cairo();
    if (group) {
        if (!pass.silhouette) {
            // Clip first: a group without a clip allocates the whole frame.
            cairo_identity_matrix(cr);
            Rect box = prepared.subtreeBox.integral();
            cairo_rectangle(cr, box.origin.x, box.origin.y, box.size.width, box.size.height);
            cairo_clip(cr);
            if (drawPicture(context, layer, prepared, toDevice, pass, opacity)) return;
        }
        if (drawPooledGroup(context, layer, prepared, toDevice, pass, shadow, opacity)) return;
        cairo_push_group(cr);
    }
    drawLayer(context, layer, prepared, toDevice, pass, shadow, alpha);
    if (group) {
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, opacity);
    }
}

void LayerPainter::drawLayer(Context& context, Layer& layer, const PreparedLayer& prepared,
                             const AffineTransform& toDevice, const Pass& pass, bool shadow, double alpha) {
    if (shadow) drawShadow(context, layer, prepared, toDevice, alpha);
    setMatrix(context.cairo(), toDevice);
    drawBody(context, layer, prepared, toDevice, pass, alpha);
}

bool LayerPainter::drawPooledGroup(Context& context, Layer& layer, const PreparedLayer& prepared,
                                   const AffineTransform& toDevice, const Pass& pass, bool shadow,
                                   double opacity) {
    // The group's own buffer, kept warm between frames, clipped as the frame is. A clip that is
    // not whole pixels (a rounded ancestor) is left to Cairo's group, which carries it exactly.
    cairo_t* cr = context.cairo();
    cairo_identity_matrix(cr);
    cairo_rectangle_list_t* clip = cairo_copy_clip_rectangle_list(cr);
    const bool pixelClip = clip->status == CAIRO_STATUS_SUCCESS && clip->num_rectangles > 0;
    Rect extents;
    for (int i = 0; pixelClip && i < clip->num_rectangles; ++i) {
        const cairo_rectangle_t& r = clip->rectangles[i];
        extents = unite(extents, {r.x, r.y, r.width, r.height});
    }
    ImagePtr buffer;
    if (pixelClip)
        buffer =
            buffers_.acquire(static_cast<int>(extents.size.width), static_cast<int>(extents.size.height));
    if (!buffer) {
        cairo_rectangle_list_destroy(clip);
        return false;
    }
    cairo_surface_t* surface = buffer->surface();
    cairo_surface_set_device_offset(surface, -extents.origin.x, -extents.origin.y);
    {
        Context group(surface, 1);
        cairo_t* g = group.cairo();
        // The buffer holds an older drawing: cleared unless the layer paints over all of it.
        if (!prepared.opaqueCover.contains(extents)) {
            cairo_rectangle(g, extents.origin.x, extents.origin.y, extents.size.width, extents.size.height);
            cairo_set_operator(g, CAIRO_OPERATOR_CLEAR);
            cairo_fill(g);
            cairo_set_operator(g, CAIRO_OPERATOR_OVER);
        }
        for (int i = 0; i < clip->num_rectangles; ++i) {
            const cairo_rectangle_t& r = clip->rectangles[i];
            cairo_rectangle(g, r.x, r.y, r.width, r.height);
        }
        cairo_clip(g);
        drawLayer(group, layer, prepared, toDevice, pass, shadow, 1);
    }
    cairo_rectangle_list_destroy(clip);
    cairo_surface_flush(surface);
    cairo_surface_set_device_offset(surface, 0, 0);
    placeWithAlpha(cr, surface, extents.origin, opacity);
    return true;
}

bool LayerPainter::drawPicture(Context& context, Layer& layer, const PreparedLayer& prepared,
                               const AffineTransform& toDevice, const Pass& pass, double opacity) {
    if (pass.frameArea.isEmpty()) return false;
    const TransitionCache::Picture* picture = transitions_.pictureFor(
        layer, tree_, pass.frameArea, pass.cull, [&](Context& whole, const Rect& cull) {
            // The layer as a whole, not cut to the frame's damage. The picture holds frame pixels, so
            // layers in transitions of their own within it are placed from their pictures too.
            Pass inner;
            inner.cull = cull;
            inner.frameArea = pass.frameArea;
            cairo_t* cr = whole.cairo();
            if (shadowShows(prepared.shown)) drawShadow(whole, layer, prepared, toDevice, 1);
            setMatrix(cr, toDevice);
            drawBody(whole, layer, prepared, toDevice, inner, 1);
        });
    if (!picture) return false;
    cairo_t* cr = context.cairo();
    cairo_identity_matrix(cr);
    const Rect& area = picture->area;
    cairo_rectangle(cr, area.origin.x, area.origin.y, area.size.width, area.size.height);
    cairo_clip(cr);
    placeWithAlpha(cr, picture->image->surface(), area.origin, opacity);
    return true;
}

void LayerPainter::drawBody(Context& context, Layer& layer, const PreparedLayer& prepared,
                            const AffineTransform& toDevice, const Pass& pass, double alpha) {
    const LayerProperties& p = prepared.shown;
    const Rect& b = p.bounds;
    cairo_t* cr = context.cairo();
    const std::vector<Rect> covered = coveredBySublayers(layer, prepared, pass);
    {
        // What the sublayers paint over entirely is left out of the layer's own drawing.
        ContextStateGuard own(context);
        if (covered.front().isEmpty() || !clipAround(cr, prepared.subtreeBox, covered.front()).isEmpty())
            drawOwn(context, layer, prepared, alpha);
    }
    {
        ContextStateGuard masked(context);
        if (p.masksToBounds) clipToRoundedRect(cr, b, p.cornerRadius);
        std::size_t index = 0;
        for (auto& sub : layer.sublayers()) {
            const PreparedLayer& s = tree_[*sub];
            const Rect& hidden = covered[++index];
            if (!s.visible) continue;
            const AffineTransform subToDevice = s.shown.toSuperlayer().concat(toDevice);
            if (hidden.isEmpty()) {
                draw(context, *sub, subToDevice, pass);
                continue;
            }
            ContextStateGuard uncovered(context);
            Pass within = pass;
            within.cull = clipAround(cr, s.subtreeBox, hidden);
            if (!within.cull.isEmpty()) draw(context, *sub, subToDevice, within);
        }
    }
    if (p.borderWidth > 0 && p.borderColor.alpha > 0) drawBorder(context, p, toDevice, alpha);
}

void LayerPainter::drawOwn(Context& context, Layer& layer, const PreparedLayer& prepared, double alpha) {
    const LayerProperties& p = prepared.shown;
    const Rect& b = p.bounds;
    cairo_t* cr = context.cairo();
    if (p.backgroundColor.alpha > 0) {
        const Color& k = p.backgroundColor;
        cairo_set_source_rgba(cr, k.red, k.green, k.blue, k.alpha * alpha);
        addRoundedRect(cr, b, p.cornerRadius);
        cairo_fill(cr);
    }
    if (p.masksToBounds) clipToRoundedRect(cr, b, p.cornerRadius);
    if (p.contents && p.cornerRadius > 0 && !p.masksToBounds) {
        // Rounded corners cut the contents image too (a round photo), not the sublayers.
        ContextStateGuard rounded(context);
        clipToRoundedRect(cr, b, p.cornerRadius);
        drawContents(context, layer, p, alpha);
    } else {
        drawContents(context, layer, p, alpha);
    }
    drawContent(context, layer, prepared, alpha);
}

std::vector<Rect> LayerPainter::coveredBySublayers(const Layer& layer, const PreparedLayer& prepared,
                                                   const Pass& pass) const {
    // covered[i]: the largest area painted over entirely by the sublayers from the i-th on, which
    // are drawn over everything before them. A silhouette is drawn in other pixels than the frame's.
    const auto& subs = layer.sublayers();
    std::vector<Rect> covered(subs.size() + 1);
    const LayerProperties& p = prepared.shown;
    // Sublayers cut by rounded corners do not cover their edge pixels.
    if (pass.silhouette || (p.masksToBounds && p.cornerRadius > 0)) return covered;
    const Rect within = p.masksToBounds ? innerPixels(prepared.toDevice.apply(p.bounds)) : Rect{};
    for (std::size_t i = subs.size(); i-- > 0;) {
        const PreparedLayer& sub = tree_[*subs[i]];
        const Rect& own = sub.shown.opacity >= 1 ? sub.opaqueCover : Rect{};
        const Rect cover = p.masksToBounds ? own.intersection(within) : own;
        const Rect& above = covered[i + 1];
        covered[i] = area(cover) > area(above) ? cover : above;
    }
    return covered;
}

void LayerPainter::drawBorder(Context& context, const LayerProperties& p, const AffineTransform& toDevice,
                              double alpha) {
    ContextStateGuard guard(context);
    cairo_t* cr = context.cairo();
    const Rect& b = p.bounds;
    setMatrix(cr, toDevice);
    const Color& k = p.borderColor;
    cairo_set_source_rgba(cr, k.red, k.green, k.blue, k.alpha * alpha);
    // The border lies inside the bounds, following the corners.
    double w = std::min(p.borderWidth, std::min(b.size.width, b.size.height) / 2);
    addRoundedRect(cr, b, p.cornerRadius);
    addRoundedRect(cr, b.insetBy(w, w), std::max(0.0, p.cornerRadius - w));
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_fill(cr);
}

void LayerPainter::drawShadow(Context& context, Layer& layer, const PreparedLayer& prepared,
                              const AffineTransform& toDevice, double alpha) {
    const LayerProperties& p = prepared.shown;
    ShadowMask* mask =
        shadows_.maskFor(layer, prepared, [&](Context& silhouette, const AffineTransform& toMask) {
            Pass pass;
            pass.silhouette = true;
            pass.opaqueRoot = &layer;
            draw(silhouette, layer, toMask, pass);
        });
    if (!mask) return;
    ContextStateGuard guard(context);
    cairo_t* cr = context.cairo();
    setMatrix(cr, toDevice);
    Point origin = mask->origin();
    cairo_translate(cr, origin.x + p.shadowOffset.width, origin.y + p.shadowOffset.height);
    cairo_scale(cr, 1 / scale_, 1 / scale_);
    const ImagePtr& tinted = mask->tinted(p.shadowColor, scale_);
    if (!tinted) return;
    cairo_set_source_surface(cr, tinted->surface(), 0, 0);
    // A blurred shadow is smooth: nearest sampling looks the same as filtering.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_FAST);
    cairo_paint_with_alpha(cr, p.shadowColor.alpha * p.shadowOpacity * alpha);
}

void LayerPainter::drawContents(Context& context, const Layer& layer, const LayerProperties& p,
                                double alpha) {
    if (!p.contents) return;
    Rect dest = gravityRect(p.contentsGravity, p.bounds, p.contents->size());
    if (!p.fadingContents || p.contentsFade >= 1) {
        contents_.endCrossFade(layer);
        paintImage(context, *p.contents, dest, alpha);
        return;
    }
    // A cross-dissolve: old × (1 − f) + new × f, summed apart from the frame so that overlaps do
    // not darken. Images of one size are mixed at their own pixels (fast, unfiltered) and then
    // placed once, which keeps scaled tiles cheap.
    const Image& from = *p.fadingContents;
    const Image& to = *p.contents;
    if (sameSize(from, to)) {
        if (Image* mix = contents_.crossFadeBufferFor(layer, to)) {
            mixImages(from, to, p.contentsFade, *mix);
            paintImage(context, *mix, dest, alpha);
            return;
        }
    }
    Rect fromRect = gravityRect(p.contentsGravity, p.bounds, from.size());
    // Images of other sizes are summed in a group, clipped to where they lie (rarely whole pixels,
    // which makes Cairo mask every image it scales). Fading from or to nothing (the blank square
    // of the board's wave) is one image at its share, drawn directly.
    if (from.isFullyTransparent()) {
        paintImage(context, to, dest, alpha * p.contentsFade);
        return;
    }
    if (to.isFullyTransparent()) {
        paintImage(context, from, fromRect, alpha * (1 - p.contentsFade));
        return;
    }
    Rect area = unite(dest, fromRect);
    ContextStateGuard guard(context);
    cairo_t* cr = context.cairo();
    cairo_rectangle(cr, area.origin.x, area.origin.y, area.size.width, area.size.height);
    cairo_clip(cr);
    cairo_push_group(cr);
    paintImage(context, from, fromRect, 1 - p.contentsFade);
    cairo_set_operator(cr, CAIRO_OPERATOR_ADD);
    paintImage(context, to, dest, p.contentsFade);
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, alpha);
}

void LayerPainter::drawContent(Context& context, Layer& layer, const PreparedLayer& prepared, double alpha) {
    if (!layer.drawsContent()) return;
    if (const ImagePtr& content = contents_.contentFor(layer, prepared.shown))
        paintImage(context, *content, prepared.shown.bounds, alpha);
}

} // namespace kit
