#include "kit/layers/TransitionCache.h"

#include "kit/graphics/Context.h"
#include "kit/layers/Fingerprint.h"
#include "kit/layers/PreparedTree.h"

#include <cairo.h>
#include <iterator>

namespace kit {

bool TransitionCache::inTransition(const PreparedLayer& prepared) {
    return prepared.visible && prepared.animating && prepared.shown.opacity < 1;
}

uint64_t TransitionCache::keyFor(const PreparedLayer& prepared, const Rect& area) {
    // Placed exactly where it was drawn: a picture moved by part of a pixel would not match a drawing.
    return Fingerprint().add(prepared.pictureHash).add(prepared.toDevice).add(area).value();
}

const TransitionCache::Picture* TransitionCache::pictureFor(const Layer& layer, const PreparedLayer& prepared,
                                                            const Rect& frameArea,
                                                            const SubtreePainter& paintSubtree) {
    if (!inTransition(prepared)) {
        entries_.erase(layer.id());
        return nullptr;
    }
    Entry& entry = entries_[layer.id()];
    const Rect area = prepared.subtreeBox.integral().intersection(frameArea);
    const uint64_t key = keyFor(prepared, area);
    if (entry.picture.image && entry.key == key) return &entry.picture;
    // A layer that changes from frame to frame is cheaper drawn as a group, cut to the damage.
    if (!prepared.settled || area.isEmpty()) {
        entry.picture.image = nullptr;
        return nullptr;
    }
    entry.layer = layer.weak_from_this();
    entry.key = key;
    entry.picture = {};
    entry.picture = render(area, prepared.opaqueCover.contains(area), paintSubtree);
    return entry.picture.image ? &entry.picture : nullptr;
}

TransitionCache::Picture TransitionCache::render(const Rect& area, bool paintsAll,
                                                 const SubtreePainter& paintSubtree) {
    ImagePtr image = buffers_.acquire(static_cast<int>(area.size.width), static_cast<int>(area.size.height));
    if (!image) return {};
    cairo_surface_t* surface = image->surface();
    // Frame pixels land in the buffer: the painter's frame coordinates stay as they are.
    cairo_surface_set_device_offset(surface, -area.origin.x, -area.origin.y);
    {
        Context context(surface, 1);
        cairo_t* cr = context.cairo();
        cairo_rectangle(cr, area.origin.x, area.origin.y, area.size.width, area.size.height);
        cairo_clip(cr);
        // A reused buffer holds an older picture, unless the layer paints over every pixel of it.
        if (!paintsAll) {
            cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
            cairo_paint(cr);
            cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        }
        paintSubtree(context);
    }
    cairo_surface_flush(surface);
    cairo_surface_set_device_offset(surface, 0, 0);
    ++renders_;
    return {std::move(image), area};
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

} // namespace kit
