#pragma once

#include "kit/graphics/Point.h"
#include "kit/graphics/Size.h"
#include "kit/host/FrameUpload.h"

namespace kit {

/// A window's pixels in width and height.
struct PixelSize {
    int width = 0;
    int height = 0;

    bool operator==(const PixelSize&) const = default;
};

/// How the screen, laid out in points, fills a window of any size: drawn at the scale that fills
/// the window's pixels in one direction (a whole scale when one comes within a twentieth of it, so
/// lines meet whole pixels), centred, the rest of the window a margin.
class WindowFit {
public:
    /// A whole scale is taken when it loses at most this share of the picture's size.
    static constexpr double kWholeScaleSlack = 0.05;

    /// `window`: the window's drawable size in pixels (at least one each way).
    WindowFit(Size points, PixelSize window);

    /// The compositor's scale for this window.
    double scale() const { return scale_; }
    /// Where the frame's whole pixels go in the window, one frame pixel to one window pixel.
    const PixelRect& picture() const { return picture_; }
    /// The point under a window pixel (outside the picture: beyond the screen's bounds).
    Point toPoints(double pixelX, double pixelY) const;

    /// The whole pixels a frame of `points` covers at `scale`: at a fractional scale the frame's
    /// last column and row are only partly drawn, and would show as a dark line.
    static int coveredPixels(double points, double scale);
    /// The smallest window that keeps the game usable: half the window a profile opens at, and
    /// never less than a pixel a point (smaller text cannot be read).
    static PixelSize minimumWindow(Size points, double openingScale);

private:
    double scale_ = 1;
    PixelRect picture_;
};

} // namespace kit
