#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit/graphics/Color.h"
#include "kit/graphics/Point.h"
#include "kit/graphics/Size.h"

typedef struct _cairo_surface cairo_surface_t;

namespace kit {

class Context;

/// A bitmap (premultiplied ARGB32) with a scale: its size in points is its size in pixels / scale.
class Image {
public:
    /// A transparent image of the given size in points; pixels are the size × scale rounded up.
    /// None when the size is negative, not finite or too large.
    static std::shared_ptr<Image> create(Size points, double scale = 1);
    static std::shared_ptr<Image> createPixels(int width, int height, double scale = 1);
    /// A new image of the given size drawn by `draw` through a context at the image's scale.
    static std::shared_ptr<Image> render(Size points, double scale, const std::function<void(Context&)>& draw);
    /// Takes over a Cairo image surface (ARGB32); none when the surface is unusable.
    static std::shared_ptr<Image> adopt(cairo_surface_t* surface, double scale);

    /// Reads a PNG file; its scale comes from an "@2x"/"@3x" ending of the file name (else 1).
    static std::shared_ptr<Image> readPNG(const std::filesystem::path& path);
    static std::shared_ptr<Image> readPNG(const std::filesystem::path& path, double scale);
    static std::shared_ptr<Image> fromPNGData(const std::vector<uint8_t>& data, double scale = 1);
    /// The scale an image file name states: "icon@2x.png" is 2, "icon@3x~iphone.png" is 3, "icon.png" is 1.
    static double scaleFromFileName(const std::filesystem::path& path);

    /// A bundle image by name (no extension, no scale), from the bundle's "images" folder or its root,
    /// at the file best fitting `scale`: "name@Nx.png" for that scale, else the nearest larger one,
    /// else the nearest smaller. At each scale a device variant ("name~ipad@2x.png" for the
    /// modifier "~ipad") comes before the plain file. None when no file exists or reads.
    static std::shared_ptr<Image> named(const std::string& name, double scale, const std::string& deviceModifier = "");

    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    Size size() const { return {pixelWidth_ / scale_, pixelHeight_ / scale_}; }
    int pixelWidth() const { return pixelWidth_; }
    int pixelHeight() const { return pixelHeight_; }
    double scale() const { return scale_; }
    cairo_surface_t* surface() const { return surface_; }

    /// A copy with its own pixels.
    std::shared_ptr<Image> copy() const;
    /// The colour of one pixel with straight alpha; clear outside the image.
    Color pixel(int x, int y) const;
    /// The pixel under a point given in points.
    Color colorAt(Point p) const;
    /// True when every pixel is fully transparent.
    bool isFullyTransparent() const;

    /// The PNG encoding; empty when encoding fails.
    std::vector<uint8_t> pngData() const;
    bool writePNG(const std::filesystem::path& path) const;

private:
    Image(cairo_surface_t* surface, double scale);

    cairo_surface_t* surface_;
    double scale_;
    int pixelWidth_;
    int pixelHeight_;
};

using ImagePtr = std::shared_ptr<Image>;

} // namespace kit
