#include "kit/layers/TransitionCache.h"

#include "kit/graphics/Context.h"
#include "kit/layers/Fingerprint.h"
#include "kit/layers/FrameGeometry.h"
#include "kit/layers/PreparedTree.h"

#include <cairo.h>
#include <cstddef>
#include <iterator>

namespace kit {
namespace {

// Past this many parts waiting to be redrawn, one box around them all is kept.
constexpr std::size_t kMostStaleRegions = 24;

} // namespace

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
        for (const Rect& r : entry.changes.damage(layer, tree, area))
            entry.stale.push_back(r);
        if (drawDue(entry, prepared, cull, paintSubtree)) ++updates_;
        return &entry.picture;
    }
    // A layer that moves from frame to frame is cheaper drawn as a group, cut to the damage, unless
    // the frame draws all of it anyway.
    entry.picture = {};
    const bool drawnWhole = cull.isEmpty() || cull.contains(area);
    if ((!stayed && !prepared.settled && !drawnWhole) || area.isEmpty()) return nullptr;
    ImagePtr buffer = buffers_.acquire(static_cast<int>(area.size.width), static_cast<int>(area.size.height));
    if (!buffer) return nullptr;
    entry.picture = {std::move(buffer), area};
    // What the picture shows from now on is what later changes are found against. It is drawn where
    // the frame shows it; the rest when it shows.
    entry.changes.reset();
    entry.changes.damage(layer, tree, area);
    entry.stale = {area};
    drawDue(entry, prepared, cull, paintSubtree);
    ++renders_;
    return &entry.picture;
}

bool TransitionCache::drawDue(Entry& entry, const PreparedLayer& prepared, const Rect& cull,
                              const SubtreePainter& paintSubtree) {
    // Parts hidden this frame (under a screen sliding over) wait until they show.
    const std::vector<Rect> due = takeDue(entry.stale, cull.isEmpty() ? entry.picture.area : cull.integral());
    if (due.empty()) return false;
    redraw(entry.picture, due, prepared.opaqueCover, paintSubtree);
    return true;
}

std::vector<Rect> TransitionCache::takeDue(std::vector<Rect>& stale, const Rect& cull) {
    std::vector<Rect> due, left;
    for (const Rect& r : stale) {
        if (!meets(r, cull)) {
            left.push_back(r);
            continue;
        }
        const Rect shown = r.intersection(cull);
        due.push_back(shown);
        // What lies outside the cull: the bands above and below it, and beside it.
        const Rect around[] = {{r.minX(), r.minY(), r.size.width, shown.minY() - r.minY()},
                               {r.minX(), shown.maxY(), r.size.width, r.maxY() - shown.maxY()},
                               {r.minX(), shown.minY(), shown.minX() - r.minX(), shown.size.height},
                               {shown.maxX(), shown.minY(), r.maxX() - shown.maxX(), shown.size.height}};
        for (const Rect& part : around)
            if (!part.isEmpty()) left.push_back(part);
    }
    if (left.size() > kMostStaleRegions) {
        Rect all;
        for (const Rect& r : left)
            all = unite(all, r);
        left = {all};
    }
    stale = std::move(left);
    return due;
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
