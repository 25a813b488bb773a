#include "kit/layers/PreparedTree.h"

#include "kit/layers/Fingerprint.h"
#include "kit/layers/FrameGeometry.h"
#include "kit/layers/ImageOutlines.h"

#include <iterator>

namespace kit {
namespace {

Rect larger(const Rect& a, const Rect& b) {
    if (b.isEmpty()) return a;
    if (a.isEmpty()) return b;
    return b.size.width * b.size.height > a.size.width * a.size.height ? b : a;
}

// The whole pixels under an opaque, square-cornered background placed without rotation: drawn at
// full opacity, they show that colour whatever was beneath.
Rect ownCover(const LayerProperties& p, const AffineTransform& toDevice) {
    if (p.backgroundColor.alpha < 1 || p.cornerRadius > 0 || toDevice.b != 0 || toDevice.c != 0) return {};
    return innerPixels(toDevice.apply(p.bounds));
}

} // namespace

void PreparedTree::prepare(Layer& root, const AffineTransform& rootToDevice, double mediaTime,
                           ImageOutlines& outlines) {
    ++frame_;
    prepareLayer(root, rootToDevice, mediaTime, true, outlines);
    dropUnprepared();
}

const PreparedLayer& PreparedTree::operator[](const Layer& layer) const {
    auto it = layers_.find(layer.id());
    return it != layers_.end() && it->second.frame == frame_ ? it->second : unprepared_;
}

void PreparedTree::prepareLayer(Layer& layer, const AffineTransform& parentToDevice, double mediaTime,
                                bool isRoot, ImageOutlines& outlines) {
    auto& c = layers_[layer.id()];
    const bool shownBefore = c.frame + 1 == frame_ && c.visible;
    const uint64_t pictureBefore = c.pictureHash;
    const AffineTransform placementBefore = c.toDevice;
    c.frame = frame_;
    c.settled = false;
    c.shown = layer.presentationAt(mediaTime);
    const LayerProperties& p = c.shown;
    c.visible = !p.hidden && p.opacity > kInvisibleAlpha;
    c.opaqueCover = {};
    if (!c.visible) return;
    c.toDevice = isRoot ? parentToDevice : p.toSuperlayer().concat(parentToDevice);
    const AffineTransform& toDevice = c.toDevice;

    // The shape fingerprint leaves out a contents cross-fade in progress: the images of a fade share
    // their outline, so a shadow need not be blurred again on every frame of it.
    Fingerprint shape;
    shape.add(p.bounds)
        .add(p.backgroundColor.alpha)
        .add(p.cornerRadius)
        .add(p.masksToBounds)
        .add(p.borderWidth);
    shape.add(p.borderColor.alpha).add(outlines.outlineOf(p.contents));
    shape.add(static_cast<uint64_t>(p.contentsGravity)).add(layer.drawsContent()).add(layer.contentVersion());
    shape.add(layer.shownContentKey(p));
    // The full look adds what changes colours but not outlines.
    uint64_t look = Fingerprint(shape)
                        .add(p.backgroundColor)
                        .add(p.borderColor)
                        .add(p.contents.get())
                        .add(p.fadingContents.get())
                        .add(p.contentsFade)
                        .value();

    Fingerprint subtree;
    subtree.add(shape.value());
    Fingerprint picture;
    picture.add(look).add(p.shadowColor).add(p.shadowOpacity).add(p.shadowOffset).add(p.shadowRadius);
    Fingerprint order; // which sublayers show, in which order: a restacking changes the picture
    Rect silhouette = p.bounds;
    Rect box;
    Rect cover;
    for (auto& sub : layer.sublayers()) {
        prepareLayer(*sub, toDevice, mediaTime, false, outlines);
        // Entries of an unordered map stay where they are as it grows.
        const PreparedLayer& s = layers_[sub->id()];
        if (!s.visible) continue;
        AffineTransform local = s.shown.toSuperlayer();
        subtree.add(local).add(s.shown.opacity).add(s.subtreeHash);
        picture.add(local).add(s.shown.opacity).add(s.pictureHash);
        order.add(static_cast<uint64_t>(sub->id()));
        silhouette = unite(silhouette, local.apply(s.silhouette));
        box = unite(box, s.subtreeBox);
        if (s.shown.opacity >= 1) cover = larger(cover, s.opaqueCover);
    }
    if (p.masksToBounds) {
        silhouette = silhouette.intersection(p.bounds);
        box = box.intersection(toDevice.apply(p.bounds));
        // A rounded clip cuts into the corners of what the sublayers cover.
        cover = p.cornerRadius > 0 ? Rect{} : cover.intersection(innerPixels(toDevice.apply(p.bounds)));
    }
    c.opaqueCover = larger(ownCover(p, toDevice), cover);
    c.subtreeHash = subtree.value();
    c.ownHash = Fingerprint().add(look).add(order.value()).value();
    c.pictureHash = picture.add(order.value()).value();
    c.settled = shownBefore && pictureBefore == c.pictureHash && placementBefore == toDevice;
    c.animating = layer.hasAnimations(); // scrubbed (paused) transitions too
    c.silhouette = silhouette;

    Rect ownArea = p.bounds;
    if (shadowShows(p)) {
        Rect shadow = outset(silhouette, shadowExtent(p.shadowRadius))
                          .offsetBy(p.shadowOffset.width, p.shadowOffset.height);
        ownArea = unite(ownArea, shadow);
    }
    c.subtreeBox = unite(box, outset(toDevice.apply(ownArea), kEdgeMargin));
}

void PreparedTree::dropUnprepared() {
    for (auto it = layers_.begin(); it != layers_.end();)
        it = it->second.frame != frame_ ? layers_.erase(it) : std::next(it);
}

} // namespace kit
