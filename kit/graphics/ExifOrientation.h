// The orientation a camera records in a JPEG's Exif block: the pixels are stored as the sensor saw
// them, and the tag says how to turn them upright.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kit/graphics/Image.h"

namespace kit {

class ExifOrientation {
public:
    // The orientation tag (1...8) of an APP1 segment's data ("Exif\0\0" and a TIFF block); 1 for
    // anything else, damaged or cut short included.
    static int fromApp1(const std::uint8_t* data, std::size_t size);
    // `image` turned upright for `orientation`; the image itself for 1 or a value outside 1...8.
    static ImagePtr upright(const ImagePtr& image, int orientation);
};

} // namespace kit
