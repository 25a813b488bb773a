#include "kit/layers/TransitionCache.h"

#include "kit/graphics/Context.h"
#include "kit/layers/Fingerprint.h"
#include "kit/layers/FrameGeometry.h"
#include "kit/layers/PreparedTree.h"

#include <cairo.h>
#include <iterator>

namespace kit {

bool TransitionCache::inTransition(const PreparedLayer& prepared) {
    return prepared.visible && prepared.animating && prepared.shown.opacity < 1;
}

uint64_t TransitionCache::placementOf(const PreparedLayer& prepared, const Rect& area) {
    // Placed exactly where it was drawn: a picture moved by part of a pixel would not match a drawing.
    return Fingerprint().add(prepared.toDevice).add(area).value();
}

const TransitionCache::Picture* TransitionCache::pictureFor(const Layer& layer, const PreparedTree& tree,
                                                            const Rect& frameArea, const Rect& cull,
                                                            const SubtreePainter& paintSubtree) {
    const PreparedLayer& prepared = tree[layer];
    if (!inTransition(prepared)) {
        entries_.erase(layer.id());
        return nullptr;
    }
    auto [it, isNew] = entries_.try_emplace(layer.id());
    Entry& entry = it->second;
    const Rect area = prepared.subtreeBox.integral().intersection(frameArea);
    const uint64_t placement = placementOf(prepared, area);
    const bool stayed = !isNew && entry.placement == placement;
    entry.layer = layer.weak_from_this();
    entry.placement = placement;
    if (stayed && entry.picture.image) {
        const std::vector<Rect> changed = entry.changes.damage(layer, tree, area);
        if (!changed.empty()) {
            redraw(entry.picture, changed, prepared.opaqueCover, paintSubtree);
            ++updates_;
        }
        return &entry.picture;
    }
    // A layer that moves from frame to frame is cheaper drawn as a group, cut to the damage, unless
    // the frame draws all of it anyway.
    entry.picture = {};
    const bool drawnWhole = cull.isEmpty() || cull.contains(area);
    if ((!stayed && !prepared.settled && !drawnWhole) || area.isEmpty()) return nullptr;
    entry.picture = render(area, prepared.opaqueCover.contains(area), paintSubtree);
    // What the picture now shows is what later changes are found against.
    entry.changes.reset();
    entry.changes.damage(layer, tree, area);
    return entry.picture.image ? &entry.picture : nullptr;
}

TransitionCache::Picture TransitionCache::render(const Rect& area, bool paintsAll,
                                                 const SubtreePainter& paintSubtree) {
    Picture picture{buffers_.acquire(static_cast<int>(area.size.width), static_cast<int>(area.size.height)),
                    area};
    if (!picture.image) return {};
    // A reused buffer holds an older picture, unless the layer paints over every pixel of it.
    redraw(picture, {area}, paintsAll ? area : Rect{}, paintSubtree);
    ++renders_;
    return picture;
}

void TransitionCache::redraw(const Picture& picture, const std::vector<Rect>& regions,
                             const Rect& opaqueCover, const SubtreePainter& paintSubtree) {
    cairo_surface_t* surface = picture.image->surface();
    // Frame pixels land in the buffer: the painter's frame coordinates stay as they are.
    const Rect& area = picture.area;
    cairo_surface_set_device_offset(surface, -area.origin.x, -area.origin.y);
    {
        Context context(surface, 1);
        cairo_t* cr = context.cairo();
        Rect cull;
        for (const Rect& r : regions) {
            cairo_rectangle(cr, r.origin.x, r.origin.y, r.size.width, r.size.height);
            cull = unite(cull, r);
        }
        cairo_clip(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        for (const Rect& r : regions) {
            if (opaqueCover.contains(r)) continue;
            cairo_rectangle(cr, r.origin.x, r.origin.y, r.size.width, r.size.height);
            cairo_fill(cr);
        }
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        paintSubtree(context, cull);
    }
    cairo_surface_flush(surface);
    cairo_surface_set_device_offset(surface, 0, 0);
}

void TransitionCache::dropFinished(const PreparedTree& tree) {
    for (auto it = entries_.begin(); it != entries_.end();) {
        auto layer = it->second.layer.lock();
        it = !layer || !inTransition(tree[*layer]) ? entries_.erase(it) : std::next(it);
    }
}

int TransitionCache::takeRenderCount() {
    int count = renders_;
    renders_ = 0;
    return count;
}

int TransitionCache::takeUpdateCount() {
    int count = updates_;
    updates_ = 0;
    return count;
}

} // namespace kit
