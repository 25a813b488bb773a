/*
 * Finds the orientation value in an Exif APP1 segment and redraws an image so its stored pixels
 * show upright. fromApp1 checks the six-byte Exif prefix and the TIFF header through tiffOf. It
 * then reads the first directory's offset and scans that directory's 12-byte entries for the
 * orientation tag; any read that would pass the block's end gives 1. upright paints the image into
 * a new one through the matrix from placement, swapping width and height for values 5 to 8.
 */
#include "kit/graphics/ExifOrientation.h"

#include <cairo.h>
#include <cstring>
#include <optional>

namespace kit {
namespace {

constexpr std::uint8_t kExifHeader[] = {'E', 'x', 'i', 'f', 0, 0};
constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::uint16_t kShortType = 3;
constexpr std::size_t kEntryBytes = 12;

// Reads the TIFF block's numbers in its own byte order, never past its end.
class TiffReader {
public:
    // Offsets passed to number count from the start of the TIFF block, just after the Exif prefix.
    TiffReader(const std::uint8_t* data, std::size_t size, bool bigEndian)
        : data_(data)
        , size_(size)
        , bigEndian_(bigEndian) {}

    std::optional<std::uint32_t> number(std::size_t at, int width) const {
        // Compares the bytes left rather than at + width, so a huge offset cannot wrap round: size
        // 10, at 8, width 4 leaves 2 < 4 and gives nullopt.
        if (at > size_ || size_ - at < static_cast<std::size_t>(width)) return std::nullopt;
        std::uint32_t value = 0;
        for (int i = 0; i < width; ++i) {
            // Big-endian reads bytes in stored order, little-endian from the last one back: bytes
            // 0x12 0x34 read as 0x1234 in 'M' order and as 0x3412 in 'I' order.
            const std::uint32_t byte = data_[at + (bigEndian_ ? i : width - 1 - i)];
            value = (value << 8) | byte;
        }
        return value;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    bool bigEndian_;
};

std::optional<TiffReader> tiffOf(const std::uint8_t* data, std::size_t size) {
    // Six prefix bytes and the 8-byte TIFF header must be present before tiff[0], tiff[1] and the
    // header numbers are read.
    if (size < sizeof kExifHeader + 8 || std::memcmp(data, kExifHeader, sizeof kExifHeader) != 0)
        return std::nullopt;
    const std::uint8_t* tiff = data + sizeof kExifHeader;
    const std::size_t tiffSize = size - sizeof kExifHeader;
    // Both byte-order bytes must match: 'I' for little-endian, 'M' for big-endian.
    if (tiff[0] != tiff[1] || (tiff[0] != 'I' && tiff[0] != 'M')) return std::nullopt;
    TiffReader reader(tiff, tiffSize, tiff[0] == 'M');
    // A failed read (nullopt) also compares unequal to 42, so it is refused as well.
    if (reader.number(2, 2) != 42u) return std::nullopt;
    return reader;
}

// Where a stored pixel lands in the upright picture, for a stored picture of width × height.
cairo_matrix_t placement(int orientation, double width, double height) {
    // With cairo's x' = xx·x + xy·y + x0 and y' = yx·x + yy·y + y0, case 6 sends stored (x, y) to
    // (height − y, x), a quarter turn into a result that is height wide.
    cairo_matrix_t m;
    switch (orientation) {
    case 2: cairo_matrix_init(&m, -1, 0, 0, 1, width, 0); break;
    case 3: cairo_matrix_init(&m, -1, 0, 0, -1, width, height); break;
    case 4: cairo_matrix_init(&m, 1, 0, 0, -1, 0, height); break;
    case 5: cairo_matrix_init(&m, 0, 1, 1, 0, 0, 0); break;
    case 6: cairo_matrix_init(&m, 0, 1, -1, 0, height, 0); break;
    case 7: cairo_matrix_init(&m, 0, -1, -1, 0, height, width); break;
    case 8: cairo_matrix_init(&m, 0, -1, 1, 0, 0, width); break;
    default: cairo_matrix_init_identity(&m); break;
    }
    return m;
}

} // namespace

int ExifOrientation::fromApp1(const std::uint8_t* data, std::size_t size) {
    if (!data) return 1;
    auto tiff = tiffOf(data, size);
    if (!tiff) return 1;
    // The offset of the first directory is at byte 4 of the TIFF header.
    auto directory = tiff->number(4, 4);
    auto entries = directory ? tiff->number(*directory, 2) : std::nullopt;
    if (!entries) return 1;
    for (std::uint32_t i = 0; i < *entries; ++i) {
        // Entries follow the 2-byte count, 12 bytes each (tag, type, count, value): with the
        // directory at 8, entry 1 starts at 8 + 2 + 12 = 22.
        const std::size_t entry = std::size_t(*directory) + 2 + i * kEntryBytes;
        auto tag = tiff->number(entry, 2);
        if (!tag) return 1;
        if (*tag != kOrientationTag) continue;
        // An orientation entry whose type is not kShortType is treated as no orientation.
        if (tiff->number(entry + 2, 2) != kShortType) return 1;
        auto value = tiff->number(entry + 8, 2);
        // A short value sits in the first two bytes of the entry's value field; anything outside
        // 1...8 counts as 1.
        return value && *value >= 1 && *value <= 8 ? int(*value) : 1;
    }
    return 1;
}

ImagePtr ExifOrientation::upright(const ImagePtr& image, int orientation) {
    // Returns the same pointer, not a copy, when nothing needs turning.
    if (!image || orientation <= 1 || orientation > 8) return image;
    const int width = image->pixelWidth();
    const int height = image->pixelHeight();
    const bool turned = orientation >= 5;
    auto result = Image::createPixels(turned ? height : width, turned ? width : height, image->scale());
    // If the new image cannot be made, the unturned image is returned.
    if (!result) return image;
    cairo_t* cr = cairo_create(result->surface());
    const cairo_matrix_t m = placement(orientation, width, height);
    cairo_transform(cr, &m);
    cairo_set_source_surface(cr, image->surface(), 0, 0);
    // The mapping lands each pixel exactly on a pixel, so nearest sampling copies pixels without
    // blurring them.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    // SOURCE copies pixels and alpha as they are instead of blending them over the blank result.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    return result;
}

} // namespace kit
