#pragma once

#include "kit/graphics/Image.h"
#include "kit/views/View.h"

namespace kit {

/// Shows an image in its bounds as its content mode says; takes no touches.
class ImageView : public View {
public:
    ImageView();
    explicit ImageView(const Rect& frame);
    /// Sized to the image.
    explicit ImageView(ImagePtr image);

    const ImagePtr& image() const { return image_; }
    void setImage(ImagePtr image);
    void setContentMode(ContentMode mode) override;

    /// The image's size in points.
    Size sizeThatFits(Size size) const override;

private:
    ImagePtr image_;
};

} // namespace kit
