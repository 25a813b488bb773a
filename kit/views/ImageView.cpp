/*
 * Shows an image by handing it to the view's layer as contents and mapping the view's content mode
 * to a layer contents gravity. The constructors and setContentMode keep the gravity in step with
 * the mode, and setImage keeps the contents in step with the image. User interaction is turned off
 * at construction.
 */
#include "kit/views/ImageView.h"

#include "kit/layers/Layer.h"

namespace kit {

namespace {

// Redraw has no gravity of its own and stretches like ScaleToFill; the final return covers a value
// outside the listed enumerators.
ContentsGravity gravityFor(ContentMode mode) {
    switch (mode) {
    case ContentMode::ScaleToFill:
    case ContentMode::Redraw: return ContentsGravity::Resize;
    case ContentMode::ScaleAspectFit: return ContentsGravity::ResizeAspect;
    case ContentMode::ScaleAspectFill: return ContentsGravity::ResizeAspectFill;
    case ContentMode::Center: return ContentsGravity::Center;
    case ContentMode::Top: return ContentsGravity::Top;
    case ContentMode::Bottom: return ContentsGravity::Bottom;
    case ContentMode::Left: return ContentsGravity::Left;
    case ContentMode::Right: return ContentsGravity::Right;
    case ContentMode::TopLeft: return ContentsGravity::TopLeft;
    case ContentMode::TopRight: return ContentsGravity::TopRight;
    case ContentMode::BottomLeft: return ContentsGravity::BottomLeft;
    case ContentMode::BottomRight: return ContentsGravity::BottomRight;
    }
    return ContentsGravity::Resize;
}

} // namespace

ImageView::ImageView() : ImageView(Rect{}) {}

ImageView::ImageView(const Rect& frame) : View(frame) {
    setUserInteractionEnabled(false);
    layer()->setContentsGravity(gravityFor(contentMode()));
}

// The frame is the image's size at the origin, or zero for a null image, so the frame and
// sizeThatFits agree from the start.
ImageView::ImageView(ImagePtr image) : ImageView(Rect{Point{}, image ? image->size() : Size{}}) {
    setImage(std::move(image));
}

void ImageView::setImage(ImagePtr image) {
    image_ = std::move(image);
    layer()->setContents(image_);
}

void ImageView::setContentMode(ContentMode mode) {
    View::setContentMode(mode);
    layer()->setContentsGravity(gravityFor(mode));
}

Size ImageView::sizeThatFits(Size) const { return image_ ? image_->size() : Size{}; }

} // namespace kit
