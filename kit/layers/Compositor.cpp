/*
 * Renders a frame in steps: startFrame resets counts and lays out; renderFrame remakes the frame
 * image when the root's size changed, prepares the shown values, asks the damage tracker what
 * changed and paints only those pixel rectangles. renderImage skips damage and paints a new image
 * in full. Statistics are summed from each pass after painting.
 */
#include "kit/layers/Compositor.h"

#include "kit/foundation/Clock.h"
#include "kit/graphics/Context.h"
#include "kit/layers/FrameImage.h"

#include <cairo.h>
#include <cmath>
#include <limits>

namespace kit {
namespace {

// Frames between sweeps of the caches for destroyed layers and unused shadows: a second.
constexpr uint64_t kFramesBetweenSweeps = 60;
// Frame sizes closer than this many points are the same size.
constexpr double kSizeTolerance = 1e-9;

} // namespace

// Members initialise in declaration order, so the caches already see scale_ set to 1 for a zero,
// negative or NaN scale.
Compositor::Compositor(double scale)
    : scale_(scale > 0 ? scale : 1)
    , contents_(scale_)
    , shadows_(scale_)
    , transitions_(buffers_)
    , painter_(tree_, contents_, shadows_, transitions_, buffers_, scale_) {}

Compositor::~Compositor() = default;

AffineTransform Compositor::rootToDevice(const Layer& root) const {
    Rect b = root.bounds();
    return AffineTransform::translation(-b.origin.x, -b.origin.y)
        .concat(AffineTransform::scaling(scale_, scale_));
}

void Compositor::startFrame(Layer& root) {
    stats_ = {};
    ++frameNumber_;
    shadows_.beginFrame();
    buffers_.beginFrame();
    // Layout runs before anything reads the root's bounds, since it may change them.
    root.layoutIfNeeded();
}

void Compositor::sweepCaches() {
    shadows_.dropUnused();
    buffers_.dropUnused();
    contents_.dropDestroyedLayers();
    outlines_.dropReleased();
}

int Compositor::pixelsFor(double points) const {
    // As for any image: a part of a pixel is a whole one.
    const double pixels = std::ceil(points * scale_ - kSizeTolerance);
    // The tolerance keeps float noise from adding a pixel: 50 pt at scale 2 stays 100, while 100.3
    // pt gives 201. Infinite, NaN, negative or oversized results give 0.
    return std::isfinite(pixels) && pixels >= 0 && pixels <= std::numeric_limits<int>::max()
               ? static_cast<int>(pixels)
               : 0;
}

bool Compositor::frameFits(Size size) const {
    // The sizes are compared in points; scale_ never changes after construction, so the pixel size
    // follows them.
    return frame_ && std::fabs(frame_->size().width - size.width) <= kSizeTolerance &&
           std::fabs(frame_->size().height - size.height) <= kSizeTolerance;
}

void Compositor::paint(Image& target, Layer& root, const std::vector<Rect>& clip) {
    {
        // The base is the target's pixels: the painter places every layer in them itself.
        Context context(target.surface(), 1);
        // The context scale is 1 because rootToDevice already carries the device scale.
        painter_.paint(context, root, rootToDevice(root), clip);
    }
    takeCounts();
}

void Compositor::takeCounts() {
    stats_.layersDrawn += painter_.takeDrawnCount();
    stats_.contentDraws += contents_.takeDrawCount();
    stats_.shadowRenders += shadows_.takeRenderCount();
    stats_.transitionPictures += transitions_.takeRenderCount();
}

const Image& Compositor::renderFrame(Layer& root) {
    return renderFrame(root, Clock::mediaTime());
}

const Image& Compositor::renderFrame(Layer& root, double mediaTime) {
    startFrame(root);
    Size size = root.bounds().size;
    bool fresh = !frameFits(size);
    if (fresh) {
        frame_ = FrameImage::make(pixelsFor(size.width), pixelsFor(size.height), scale_);
        // When no frame image can be made, a 1×1 pixel image is used, so the returned reference
        // always has an image behind it.
        if (!frame_) frame_ = Image::createPixels(1, 1, scale_);
        buffers_.setFrameSize(frame_->pixelWidth(), frame_->pixelHeight());
        // Resetting makes every layer new to the tracker; its records still fill during this frame
        // for the next comparison.
        damageTracker_.reset();
    }
    // frameNumber_ is 1 on the first frame, so sweeps fall on frames 60, 120 and so on.
    if (frameNumber_ % kFramesBetweenSweeps == 0) sweepCaches();
    tree_.prepare(root, rootToDevice(root), mediaTime, outlines_);
    // This runs after prepare because it reads this frame's tree.
    transitions_.dropFinished(tree_);
    Rect whole{0, 0, static_cast<double>(frame_->pixelWidth()), static_cast<double>(frame_->pixelHeight())};
    damage_ = damageTracker_.damage(root, tree_, whole);
    // A new frame's pixels were never drawn, so the whole frame is damage whatever the tracker
    // found.
    if (fresh) damage_ = {whole};
    for (const auto& r : damage_)
        stats_.damagedPixels += r.size.width * r.size.height;
    // When nothing changed, the previous pixels are returned untouched.
    if (damage_.empty()) return *frame_;
    paint(*frame_, root, damage_);
    return *frame_;
}

ImagePtr Compositor::renderImage(Layer& root) {
    return renderImage(root, Clock::mediaTime());
}

ImagePtr Compositor::renderImage(Layer& root, double mediaTime) {
    startFrame(root);
    auto image = Image::create(root.bounds().size, scale_);
    if (!image) return nullptr;
    tree_.prepare(root, rootToDevice(root), mediaTime, outlines_);
    // Neither frame_ nor the damage records are touched here.
    paint(*image, root, {});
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
