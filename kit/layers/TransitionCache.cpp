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
    entry.picture = render(area, std::move(entry.picture.image), paintSubtree);
    return entry.picture.image ? &entry.picture : nullptr;
}

TransitionCache::Picture TransitionCache::render(const Rect& box, ImagePtr reuse,
                                                 const SubtreePainter& paintSubtree) {
    const int width = static_cast<int>(box.size.width);
    const int height = static_cast<int>(box.size.height);
    ImagePtr image = std::move(reuse);
    if (image && image->pixelWidth() == width && image->pixelHeight() == height) {
        Context clear(image->surface(), 1);
        cairo_set_operator(clear.cairo(), CAIRO_OPERATOR_CLEAR);
        cairo_paint(clear.cairo());
    } else {
        image = Image::createPixels(width, height);
    }
    if (!image) return {};
    cairo_surface_t* surface = image->surface();
    // Frame pixels land in the image: the painter's frame coordinates stay as they are.
    cairo_surface_set_device_offset(surface, -box.origin.x, -box.origin.y);
    {
        Context context(surface, 1);
        paintSubtree(context);
    }
    cairo_surface_flush(surface);
    cairo_surface_set_device_offset(surface, 0, 0);
    ++renders_;
    return {std::move(image), box.origin};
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
