#include "kit/layers/Compositor.h"

#include "kit/foundation/Clock.h"
#include "kit/graphics/Context.h"
#include "kit/graphics/Path.h"
#include "kit/layers/BoxBlur.h"
#include "kit/layers/LayerRenderCache.h"
#include "kit/layers/ShapeLayer.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <cstring>

namespace kit {
namespace {

// FNV-1a over the bytes of the values that decide how something looks.
class Hasher {
public:
    Hasher& add(const void* data, size_t size) {
        auto bytes = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) {
            value_ ^= bytes[i];
            value_ *= 1099511628211ull;
        }
        return *this;
    }
    Hasher& add(double v) { return add(&v, sizeof v); }
    Hasher& add(uint64_t v) { return add(&v, sizeof v); }
    Hasher& add(bool v) { return add(static_cast<uint64_t>(v)); }
    Hasher& add(const void* p) { return add(reinterpret_cast<uint64_t>(p)); }
    Hasher& add(const Rect& r) {
        return add(r.origin.x).add(r.origin.y).add(r.size.width).add(r.size.height);
    }
    Hasher& add(Size s) { return add(s.width).add(s.height); }
    Hasher& add(const Color& c) { return add(c.red).add(c.green).add(c.blue).add(c.alpha); }
    Hasher& add(const AffineTransform& t) { return add(t.a).add(t.b).add(t.c).add(t.d).add(t.tx).add(t.ty); }
    uint64_t value() const { return value_; }

private:
    uint64_t value_ = 1469598103934665603ull;
};

cairo_matrix_t toCairo(const AffineTransform& t) {
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    return m;
}

void setMatrix(cairo_t* cr, const AffineTransform& t) {
    cairo_matrix_t m = toCairo(t);
    cairo_set_matrix(cr, &m);
}

bool shadowShows(const LayerProperties& p) {
    return p.shadowOpacity * p.shadowColor.alpha > 0.001;
}

// Blur extent in points around a silhouette for a shadow radius.
double shadowExtent(double radius) {
    return radius > 0 ? std::ceil(1.5 * radius) + 1 : 1;
}

Rect outset(const Rect& r, double d) {
    return {r.origin.x - d, r.origin.y - d, r.size.width + 2 * d, r.size.height + 2 * d};
}

Rect unite(const Rect& a, const Rect& b) {
    if (a.isEmpty()) return b;
    if (b.isEmpty()) return a;
    return a.unionWith(b);
}

bool meets(const Rect& a, const Rect& b) {
    return !a.isEmpty() && !b.isEmpty() && a.intersects(b);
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

void paintImage(cairo_t* cr, const Image& image, const Rect& dest, double alpha) {
    if (dest.isEmpty() || image.pixelWidth() <= 0 || image.pixelHeight() <= 0 || alpha <= 0) return;
    cairo_save(cr);
    cairo_translate(cr, dest.origin.x, dest.origin.y);
    cairo_scale(cr, dest.size.width / image.pixelWidth(), dest.size.height / image.pixelHeight());
    cairo_set_source_surface(cr, image.surface(), 0, 0);
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    bool unscaled = std::fabs(m.xx - 1) < 1e-9 && std::fabs(m.yy - 1) < 1e-9 && m.xy == 0 && m.yx == 0;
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
    cairo_restore(cr);
}

void addRoundedRect(cairo_t* cr, const Rect& r, double radius) {
    if (radius <= 0) {
        cairo_rectangle(cr, r.origin.x, r.origin.y, r.size.width, r.size.height);
        return;
    }
    Path::roundedRect(r, radius).addTo(cr);
}

// Pixel rectangles grown to whole pixels and cut to the frame.
Rect pixelRect(const Rect& r, const Rect& frame) {
    Rect grown = outset(r, 1).integral();
    return grown.intersection(frame);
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
    const unsigned k = static_cast<unsigned>(std::lround(std::clamp(f, 0.0, 1.0) * 256));
    const int bytes = out.pixelWidth() * 4;
    for (int y = 0; y < out.pixelHeight(); ++y) {
        const unsigned char* ra = a + y * strideA;
        const unsigned char* rb = b + y * strideB;
        unsigned char* ro = o + y * strideO;
        for (int i = 0; i < bytes; ++i)
            ro[i] = static_cast<unsigned char>((ra[i] * (256 - k) + rb[i] * k) >> 8);
    }
    cairo_surface_mark_dirty(out.surface());
}

// Joins overlapping rectangles; when many are left, one box around them all is cheaper to clip.
std::vector<Rect> mergeRegions(std::vector<Rect> regions) {
    const std::size_t kMany = 160;
    std::vector<Rect> merged;
    if (regions.size() <= kMany) {
        for (Rect current : regions) {
            // Swallow every kept rectangle that the growing one meets.
            for (std::size_t i = 0; i < merged.size();) {
                if (merged[i].intersects(current)) {
                    current = current.unionWith(merged[i]);
                    merged.erase(merged.begin() + static_cast<std::ptrdiff_t>(i));
                    i = 0;
                } else {
                    ++i;
                }
            }
            merged.push_back(current);
        }
    }
    if (regions.size() > kMany || merged.size() > 24) {
        Rect all;
        for (const auto& r : regions)
            all = unite(all, r);
        return {all};
    }
    return merged;
}

} // namespace

struct Compositor::DrawState {
    Rect cull;               // frame pixels being drawn (empty: draw everything)
    bool silhouette = false; // drawing a shadow's silhouette: no shadows, root fully opaque
    const Layer* opaqueRoot = nullptr;
};

Compositor::Compositor(double scale)
    : scale_(scale > 0 ? scale : 1) {}
Compositor::~Compositor() = default;

LayerRenderCache& Compositor::cacheOf(Layer& layer) {
    if (!layer.renderCache_) layer.renderCache_ = std::make_shared<LayerRenderCache>();
    return *layer.renderCache_;
}

AffineTransform Compositor::rootToDevice(const Layer& root) const {
    Rect b = root.bounds();
    return AffineTransform::translation(-b.origin.x, -b.origin.y)
        .concat(AffineTransform::scaling(scale_, scale_));
}

void Compositor::prepare(Layer& layer, const AffineTransform& parentToDevice, double mediaTime, bool isRoot) {
    auto& c = cacheOf(layer);
    c.shown = layer.presentationAt(mediaTime);
    const LayerProperties& p = c.shown;
    c.visible = !p.hidden && p.opacity > 0.001;
    if (!c.visible) return;
    c.toDevice = isRoot ? parentToDevice : p.toSuperlayer().concat(parentToDevice);
    const AffineTransform& toDevice = c.toDevice;

    // The shape hash leaves out a contents cross-fade in progress: the images of a fade share
    // their outline, so a shadow need not be blurred again on every frame of it.
    Hasher shape;
    shape.add(p.bounds)
        .add(p.backgroundColor.alpha)
        .add(p.cornerRadius)
        .add(p.masksToBounds)
        .add(p.borderWidth);
    shape.add(p.borderColor.alpha).add(outlineOf(p.contents));
    shape.add(static_cast<uint64_t>(p.contentsGravity)).add(layer.drawsContent()).add(layer.contentVersion());
    if (dynamic_cast<ShapeLayer*>(&layer)) shape.add(p.fillColor).add(p.strokeColor).add(p.lineWidth);
    // The full look adds what changes colours but not outlines.
    c.ownHash = Hasher(shape)
                    .add(p.backgroundColor)
                    .add(p.borderColor)
                    .add(p.contents.get())
                    .add(p.fadingContents.get())
                    .add(p.contentsFade)
                    .value();

    Hasher subtree;
    subtree.add(shape.value());
    Hasher order; // which sublayers show, in which order: a restacking changes the picture
    Rect silhouette = p.bounds;
    Rect box;
    for (auto& sub : layer.sublayers()) {
        prepare(*sub, toDevice, mediaTime, false);
        auto& s = cacheOf(*sub);
        if (!s.visible) continue;
        AffineTransform local = s.shown.toSuperlayer();
        subtree.add(local).add(s.shown.opacity).add(s.subtreeHash);
        order.add(static_cast<const void*>(sub.get()));
        silhouette = unite(silhouette, local.apply(s.silhouette));
        box = unite(box, s.subtreeBox);
    }
    if (p.masksToBounds) {
        silhouette = silhouette.intersection(p.bounds);
        box = box.intersection(toDevice.apply(p.bounds));
    }
    c.subtreeHash = subtree.value();
    c.ownHash = Hasher().add(c.ownHash).add(order.value()).value();
    c.silhouette = silhouette;

    Rect own_area = p.bounds;
    if (shadowShows(p)) {
        Rect shadow = outset(silhouette, shadowExtent(p.shadowRadius))
                          .offsetBy(p.shadowOffset.width, p.shadowOffset.height);
        own_area = unite(own_area, shadow);
    }
    c.subtreeBox = unite(box, outset(toDevice.apply(own_area), 2));
}

void Compositor::collectDamage(Layer& layer) {
    auto& c = cacheOf(layer);
    if (!c.visible) return;
    const LayerProperties& p = c.shown;
    Hasher h;
    h.add(c.ownHash).add(c.toDevice).add(p.opacity).add(p.shadowOpacity).add(p.shadowColor);
    h.add(p.shadowOffset).add(p.shadowRadius);
    // A shadow follows the outline of the sublayers too.
    if (shadowShows(p)) h.add(c.subtreeHash);
    uint64_t signature = h.value();

    auto& record = records_[&layer];
    auto alive = record.layer.lock();
    if (alive.get() != &layer) {
        // New layer (or a new one at a reused address): its whole area is new.
        if (!record.box.isEmpty()) damage_.push_back(record.box);
        damage_.push_back(c.subtreeBox);
        record.layer = layer.weak_from_this();
    } else if (record.signature != signature) {
        damage_.push_back(record.box);
        damage_.push_back(c.subtreeBox);
    }
    record.signature = signature;
    record.box = c.subtreeBox;
    record.frame = frameNumber_;
    for (auto& sub : layer.sublayers())
        collectDamage(*sub);
}

void Compositor::ensureContent(Layer& layer) {
    auto& c = cacheOf(layer);
    const LayerProperties& p = c.shown;
    auto shape = dynamic_cast<ShapeLayer*>(&layer);
    Hasher key;
    key.add(layer.contentVersion()).add(p.bounds).add(scale_);
    if (shape) key.add(p.fillColor).add(p.strokeColor).add(p.lineWidth);
    if (c.content && c.contentKey == key.value() && !layer.needsDisplay()) return;
    c.contentKey = key.value();
    c.content = nullptr;
    if (p.bounds.isEmpty()) return;
    auto image = Image::create(p.bounds.size, scale_);
    if (!image) return;
    {
        Context context(*image);
        context.translate(-p.bounds.origin.x, -p.bounds.origin.y);
        if (shape)
            shape->drawShape(context, p);
        else
            layer.drawInContext(context);
    }
    layer.didDisplay();
    c.content = image;
    ++stats_.contentDraws;
}

uint64_t Compositor::outlineOf(const ImagePtr& image) {
    if (!image) return 0;
    auto& entry = outlines_[image.get()];
    if (entry.first.lock() == image) return entry.second;
    // Images of one outline in different colours (tile backgrounds) share their shadow.
    Hasher h;
    h.add(static_cast<uint64_t>(image->pixelWidth())).add(static_cast<uint64_t>(image->pixelHeight()));
    cairo_surface_t* surface = image->surface();
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; data && y < image->pixelHeight(); ++y) {
        auto row = reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
        for (int x = 0; x < image->pixelWidth(); ++x) {
            unsigned char alpha = static_cast<unsigned char>(row[x] >> 24);
            h.add(&alpha, 1);
        }
    }
    entry = {image, h.value()};
    return entry.second;
}

void Compositor::ensureShadowMask(Layer& layer) {
    auto& c = cacheOf(layer);
    const LayerProperties& p = c.shown;
    int offsetX = static_cast<int>(std::lround(p.shadowOffset.width * scale_));
    int offsetY = static_cast<int>(std::lround(p.shadowOffset.height * scale_));
    Hasher key;
    key.add(c.subtreeHash).add(c.silhouette).add(p.shadowRadius).add(scale_);
    key.add(static_cast<uint64_t>(offsetX)).add(static_cast<uint64_t>(offsetY));
    if (c.shadow && c.shadowKey == key.value()) {
        c.shadow->lastUsedFrame = frameNumber_;
        return;
    }
    c.shadowKey = key.value();
    auto& shared = shadows_[key.value()];
    if (shared) {
        c.shadow = shared;
        shared->lastUsedFrame = frameNumber_;
        return;
    }

    Rect area = outset(c.silhouette, shadowExtent(p.shadowRadius));
    int width = static_cast<int>(std::ceil(area.size.width * scale_));
    int height = static_cast<int>(std::ceil(area.size.height * scale_));
    c.shadow = nullptr;
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192) {
        shadows_.erase(key.value());
        return;
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
    cairo_t* cr = cairo_create(surface);
    DrawState state;
    state.silhouette = true;
    state.opaqueRoot = &layer;
    // Everything the layer draws, at full opacity, placed in the mask's pixels.
    AffineTransform toMask = AffineTransform::translation(-area.origin.x, -area.origin.y)
                                 .concat(AffineTransform::scaling(scale_, scale_));
    draw(cr, layer, toMask, state);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    std::vector<unsigned char> silhouette(static_cast<size_t>(width) * static_cast<size_t>(height));
    const unsigned char* drawn = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y)
        std::memcpy(&silhouette[static_cast<size_t>(y) * static_cast<size_t>(width)], drawn + y * stride,
                    static_cast<size_t>(width));
    blurAlphaSurface(surface, p.shadowRadius / 2 * scale_);
    // The layer is drawn over its shadow: where it is opaque, the shadow never shows.
    clearCoveredShadow(surface, silhouette.data(), offsetX, offsetY);
    shared = std::make_shared<ShadowMask>(surface, area.origin);
    shared->lastUsedFrame = frameNumber_;
    c.shadow = shared;
    ++stats_.shadowRenders;
}

void Compositor::drawShadow(cairo_t* cr, Layer& layer, const AffineTransform& toDevice, double alpha) {
    auto& c = cacheOf(layer);
    const LayerProperties& p = c.shown;
    ensureShadowMask(layer);
    if (!c.shadow) return;
    cairo_save(cr);
    setMatrix(cr, toDevice);
    Point origin = c.shadow->origin();
    cairo_translate(cr, origin.x + p.shadowOffset.width, origin.y + p.shadowOffset.height);
    cairo_scale(cr, 1 / scale_, 1 / scale_);
    const ImagePtr& shadow = c.shadow->tinted(p.shadowColor, scale_);
    if (shadow) {
        cairo_set_source_surface(cr, shadow->surface(), 0, 0);
        // A blurred shadow is smooth: nearest sampling looks the same as filtering.
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_FAST);
        cairo_paint_with_alpha(cr, p.shadowColor.alpha * p.shadowOpacity * alpha);
    }
    cairo_restore(cr);
}

void Compositor::dropUnusedCaches() {
    // Shadows unused for a few seconds of frames and outlines of released images go.
    for (auto it = shadows_.begin(); it != shadows_.end();)
        it = frameNumber_ - it->second->lastUsedFrame > 300 ? shadows_.erase(it) : std::next(it);
    for (auto it = outlines_.begin(); it != outlines_.end();)
        it = it->second.first.expired() ? outlines_.erase(it) : std::next(it);
}

void Compositor::drawContents(cairo_t* cr, Layer& layer, double alpha) {
    auto& c = cacheOf(layer);
    const LayerProperties& p = c.shown;
    if (!p.contents) return;
    Rect dest = gravityRect(p.contentsGravity, p.bounds, p.contents->size());
    if (!p.fadingContents || p.contentsFade >= 1) {
        c.fadeMix.reset();
        paintImage(cr, *p.contents, dest, alpha);
        return;
    }
    // A cross-dissolve: old × (1 − f) + new × f, summed apart from the frame so that overlaps do
    // not darken. Images of one size are mixed at their own pixels (fast, unfiltered) and then
    // placed once, which keeps scaled tiles cheap.
    const Image& from = *p.fadingContents;
    const Image& to = *p.contents;
    if (from.pixelWidth() == to.pixelWidth() && from.pixelHeight() == to.pixelHeight() &&
        from.scale() == to.scale()) {
        if (!c.fadeMix || c.fadeMix->pixelWidth() != to.pixelWidth() ||
            c.fadeMix->pixelHeight() != to.pixelHeight())
            c.fadeMix = Image::createPixels(to.pixelWidth(), to.pixelHeight(), to.scale());
        if (c.fadeMix) {
            mixImages(from, to, p.contentsFade, *c.fadeMix);
            paintImage(cr, *c.fadeMix, dest, alpha);
            return;
        }
    }
    Rect fromRect = gravityRect(p.contentsGravity, p.bounds, from.size());
    Rect area = unite(dest, fromRect);
    cairo_save(cr);
    cairo_rectangle(cr, area.origin.x, area.origin.y, area.size.width, area.size.height);
    cairo_clip(cr);
    cairo_push_group(cr);
    paintImage(cr, from, fromRect, 1 - p.contentsFade);
    cairo_set_operator(cr, CAIRO_OPERATOR_ADD);
    paintImage(cr, to, dest, p.contentsFade);
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
}

void Compositor::drawContent(cairo_t* cr, Layer& layer, double alpha) {
    if (!layer.drawsContent()) return;
    ensureContent(layer);
    auto& c = cacheOf(layer);
    if (c.content) paintImage(cr, *c.content, c.shown.bounds, alpha);
}

void Compositor::draw(cairo_t* cr, Layer& layer, const AffineTransform& toDevice, DrawState& state) {
    auto& c = cacheOf(layer);
    if (!c.visible) return;
    if (!state.silhouette && !state.cull.isEmpty() && !meets(c.subtreeBox, state.cull)) return;
    const LayerProperties& p = c.shown;
    ++stats_.layersDrawn;

    double opacity = state.opaqueRoot == &layer ? 1.0 : p.opacity;
    bool hasSublayers = false;
    for (auto& sub : layer.sublayers())
        if (cacheOf(*sub).visible) hasSublayers = true;
    int parts = (p.backgroundColor.alpha > 0) + (p.contents != nullptr) + layer.drawsContent() +
                (p.borderWidth > 0) + (!state.silhouette && shadowShows(p));
    bool group = opacity < 1 && (hasSublayers || parts > 1);
    double alpha = group ? 1 : opacity;

    cairo_save(cr);
    if (group) {
        if (!state.silhouette) {
            // Clip first: a group without a clip allocates the whole frame.
            cairo_identity_matrix(cr);
            Rect box = c.subtreeBox.integral();
            cairo_rectangle(cr, box.origin.x, box.origin.y, box.size.width, box.size.height);
            cairo_clip(cr);
        }
        cairo_push_group(cr);
    }
    if (!state.silhouette && shadowShows(p)) drawShadow(cr, layer, toDevice, alpha);
    setMatrix(cr, toDevice);
    drawBody(cr, layer, toDevice, state, alpha);
    if (group) {
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, opacity);
    }
    cairo_restore(cr);
}

void Compositor::drawBody(cairo_t* cr, Layer& layer, const AffineTransform& toDevice, DrawState& state,
                          double alpha) {
    auto& c = cacheOf(layer);
    const LayerProperties& p = c.shown;
    const Rect& b = p.bounds;
    if (p.backgroundColor.alpha > 0) {
        const Color& k = p.backgroundColor;
        cairo_set_source_rgba(cr, k.red, k.green, k.blue, k.alpha * alpha);
        addRoundedRect(cr, b, p.cornerRadius);
        cairo_fill(cr);
    }
    cairo_save(cr);
    if (p.masksToBounds) {
        addRoundedRect(cr, b, p.cornerRadius);
        cairo_clip(cr);
    }
    if (p.contents && p.cornerRadius > 0 && !p.masksToBounds) {
        // Rounded corners cut the contents image too (a round photo), not the sublayers.
        cairo_save(cr);
        addRoundedRect(cr, b, p.cornerRadius);
        cairo_clip(cr);
        drawContents(cr, layer, alpha);
        cairo_restore(cr);
    } else {
        drawContents(cr, layer, alpha);
    }
    drawContent(cr, layer, alpha);
    for (auto& sub : layer.sublayers()) {
        auto& s = cacheOf(*sub);
        if (!s.visible) continue;
        draw(cr, *sub, s.shown.toSuperlayer().concat(toDevice), state);
    }
    cairo_restore(cr);
    if (p.borderWidth > 0 && p.borderColor.alpha > 0) {
        setMatrix(cr, toDevice);
        const Color& k = p.borderColor;
        cairo_set_source_rgba(cr, k.red, k.green, k.blue, k.alpha * alpha);
        // The border lies inside the bounds, following the corners.
        double w = std::min(p.borderWidth, std::min(b.size.width, b.size.height) / 2);
        addRoundedRect(cr, b, p.cornerRadius);
        addRoundedRect(cr, b.insetBy(w, w), std::max(0.0, p.cornerRadius - w));
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        cairo_fill(cr);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    }
}

void Compositor::renderTree(cairo_t* cr, Layer& root, const std::vector<Rect>& clip) {
    DrawState state;
    cairo_save(cr);
    if (!clip.empty()) {
        Rect bounds;
        for (const auto& r : clip) {
            cairo_rectangle(cr, r.origin.x, r.origin.y, r.size.width, r.size.height);
            bounds = unite(bounds, r);
        }
        cairo_clip(cr);
        state.cull = bounds;
    }
    // An opaque root paints every pixel itself: no need to clear first.
    const LayerProperties& shown = cacheOf(root).shown;
    bool opaqueRoot = cacheOf(root).visible && shown.opacity >= 1 && shown.backgroundColor.alpha >= 1 &&
                      shown.cornerRadius <= 0;
    if (!opaqueRoot) {
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    }
    draw(cr, root, rootToDevice(root), state);
    cairo_restore(cr);
}

const Image& Compositor::renderFrame(Layer& root) {
    return renderFrame(root, Clock::mediaTime());
}

const Image& Compositor::renderFrame(Layer& root, double mediaTime) {
    stats_ = {};
    ++frameNumber_;
    root.layoutIfNeeded();
    Size size = root.bounds().size;
    bool fresh = false;
    if (!frame_ || std::fabs(frame_->size().width - size.width) > 1e-9 ||
        std::fabs(frame_->size().height - size.height) > 1e-9) {
        frame_ = Image::create(size, scale_);
        if (!frame_) frame_ = Image::createPixels(1, 1, scale_);
        records_.clear();
        fresh = true;
    }
    damage_.clear();
    if (frameNumber_ % 60 == 0) dropUnusedCaches();
    prepare(root, rootToDevice(root), mediaTime, true);
    collectDamage(root);
    for (auto it = records_.begin(); it != records_.end();) {
        if (it->second.frame != frameNumber_) {
            damage_.push_back(it->second.box);
            it = records_.erase(it);
        } else {
            ++it;
        }
    }
    Rect whole{0, 0, static_cast<double>(frame_->pixelWidth()), static_cast<double>(frame_->pixelHeight())};
    std::vector<Rect> regions;
    if (fresh) {
        regions.push_back(whole);
    } else {
        for (const auto& r : damage_) {
            Rect cut = pixelRect(r, whole);
            if (!cut.isEmpty()) regions.push_back(cut);
        }
        regions = mergeRegions(std::move(regions));
    }
    damage_ = regions;
    for (const auto& r : regions)
        stats_.damagedPixels += r.size.width * r.size.height;
    if (regions.empty()) return *frame_;
    cairo_t* cr = cairo_create(frame_->surface());
    renderTree(cr, root, regions);
    cairo_destroy(cr);
    cairo_surface_flush(frame_->surface());
    return *frame_;
}

ImagePtr Compositor::renderImage(Layer& root) {
    return renderImage(root, Clock::mediaTime());
}

ImagePtr Compositor::renderImage(Layer& root, double mediaTime) {
    stats_ = {};
    ++frameNumber_;
    root.layoutIfNeeded();
    auto image = Image::create(root.bounds().size, scale_);
    if (!image) return nullptr;
    prepare(root, rootToDevice(root), mediaTime, true);
    cairo_t* cr = cairo_create(image->surface());
    renderTree(cr, root, {});
    cairo_destroy(cr);
    cairo_surface_flush(image->surface());
    return image;
}

bool Compositor::writePNG(Layer& root, const std::filesystem::path& path) {
    auto image = renderImage(root);
    if (!image) return false;
    std::error_code ignored;
    std::filesystem::create_directories(path.parent_path(), ignored);
    return image->writePNG(path);
}

} // namespace kit
