/*
 * Wraps a Cairo ARGB32 image surface together with a point scale. Images are made from a size, a
 * drawing callback, PNG files, PNG bytes or bundle resources. Every creation path ends in adopt,
 * which destroys and rejects a surface that has failed, is not an image surface or is not ARGB32;
 * the private constructor is called only there, so each Image owns one surface and the destructor
 * frees it. PNG input passes through toARGB32 first because opaque files decode as RGB24. Pixel
 * reads flush the surface before touching its memory and undo premultiplication.
 */
#include "kit/graphics/Image.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <cstring>
#include <regex>

#include "kit/foundation/Bundle.h"
#include "kit/graphics/Context.h"

namespace kit {
namespace {

// Beyond this a side is surely a mistake (or hostile data), not a picture.
constexpr int kMaxSide = 32768;

// A read cursor over a byte vector for Cairo's PNG stream reader; the vector must outlive the
// read.
struct PngReader {
    const std::vector<uint8_t>* data;
    size_t offset = 0;
};

cairo_status_t readChunk(void* closure, unsigned char* out, unsigned int length) {
    auto* reader = static_cast<PngReader*>(closure);
    // Subtracting before comparing cannot overflow; a request for more bytes than remain fails the
    // read rather than returning part of them.
    if (reader->data->size() - reader->offset < length) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(out, reader->data->data() + reader->offset, length);
    reader->offset += length;
    return CAIRO_STATUS_SUCCESS;
}

cairo_status_t writeChunk(void* closure, const unsigned char* in, unsigned int length) {
    auto* out = static_cast<std::vector<uint8_t>*>(closure);
    // Appends each chunk Cairo encodes to the output vector; this callback never reports failure.
    out->insert(out->end(), in, in + length);
    return CAIRO_STATUS_SUCCESS;
}

// PNG files decode to RGB24 when opaque; everything here works on ARGB32.
cairo_surface_t* toARGB32(cairo_surface_t* surface) {
    // Takes ownership of `surface`: it is destroyed here on failure or after conversion, so
    // callers use only the returned pointer.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    if (cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32) return surface;
    int w = cairo_image_surface_get_width(surface);
    int h = cairo_image_surface_get_height(surface);
    cairo_surface_t* converted = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(converted);
    cairo_set_source_surface(cr, surface, 0, 0);
    // SOURCE copies the opaque RGB24 pixels as they are rather than blending them.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return converted;
}

// Rejects NaN, infinities, zero and negative scales.
bool validScale(double scale) { return std::isfinite(scale) && scale > 0; }

} // namespace

Image::Image(cairo_surface_t* surface, double scale)
    : surface_(surface)
    , scale_(scale)
    , pixelWidth_(cairo_image_surface_get_width(surface))
    , pixelHeight_(cairo_image_surface_get_height(surface)) {}

Image::~Image() { cairo_surface_destroy(surface_); }

std::shared_ptr<Image> Image::create(Size points, double scale) {
    if (!validScale(scale) || !std::isfinite(points.width) || !std::isfinite(points.height)) return nullptr;
    if (points.width < 0 || points.height < 0) return nullptr;
    // The 1e-9 keeps floating-point noise from adding a pixel: a product of 11.000000000000002
    // gives 11, not 12.
    double w = std::ceil(points.width * scale - 1e-9);
    double h = std::ceil(points.height * scale - 1e-9);
    // Checked while still a double, so an enormous size is refused before the cast to int.
    if (w > kMaxSide || h > kMaxSide) return nullptr;
    return createPixels(static_cast<int>(w), static_cast<int>(h), scale);
}

std::shared_ptr<Image> Image::createPixels(int width, int height, double scale) {
    // Zero-sized sides are allowed and give an empty image.
    if (!validScale(scale) || width < 0 || height < 0 || width > kMaxSide || height > kMaxSide) return nullptr;
    return adopt(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height), scale);
}

std::shared_ptr<Image> Image::render(Size points, double scale, const std::function<void(Context&)>& draw) {
    auto image = create(points, scale);
    if (!image) return nullptr;
    {
        // The context lives only inside this block and ends before the surface is flushed and
        // returned.
        Context context(*image);
        draw(context);
    }
    cairo_surface_flush(image->surface_);
    return image;
}

std::shared_ptr<Image> Image::adopt(cairo_surface_t* surface, double scale) {
    // adopt takes ownership in every case: a rejected surface is destroyed here, so callers must
    // not use it afterwards.
    if (!surface) return nullptr;
    if (!validScale(scale) || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    return std::shared_ptr<Image>(new Image(surface, scale));
}

double Image::scaleFromFileName(const std::filesystem::path& path) {
    // Matches at the end of the stem: "@", a number without a leading zero, "x", and an optional
    // "~letters" part. "icon@2x~ipad" gives 2; "icon@0x" does not match and gives 1.
    static const std::regex pattern(R"(@([1-9][0-9]*)x(~[A-Za-z]+)?$)");
    std::string stem = path.stem().string();
    std::smatch match;
    if (!std::regex_search(stem, match, pattern)) return 1;
    return std::stod(match[1].str());
}

std::shared_ptr<Image> Image::readPNG(const std::filesystem::path& path) {
    return readPNG(path, scaleFromFileName(path));
}

std::shared_ptr<Image> Image::readPNG(const std::filesystem::path& path, double scale) {
    if (!validScale(scale)) return nullptr;
    // toARGB32 takes ownership of the decoded surface and returns null on failure.
    cairo_surface_t* surface = toARGB32(cairo_image_surface_create_from_png(path.c_str()));
    return surface ? adopt(surface, scale) : nullptr;
}

std::shared_ptr<Image> Image::fromPNGData(const std::vector<uint8_t>& data, double scale) {
    if (!validScale(scale)) return nullptr;
    PngReader reader{&data};
    cairo_surface_t* surface = toARGB32(cairo_image_surface_create_from_png_stream(readChunk, &reader));
    return surface ? adopt(surface, scale) : nullptr;
}

std::shared_ptr<Image> Image::named(const std::string& name, double scale, const std::string& deviceModifier) {
    if (name.empty() || !validScale(scale)) return nullptr;
    // The requested scale is rounded and held to 1...3, so 2.4 asks for 2 and 5 for 3. Wanting 2
    // tries 2, 3, 1; wanting 1 tries 1, 2, 3.
    int wanted = std::clamp(static_cast<int>(std::lround(scale)), 1, 3);
    // Exact scale first, then larger ones (sharper when drawn smaller), then smaller ones.
    std::vector<int> order{wanted};
    for (int s = wanted + 1; s <= 3; ++s) order.push_back(s);
    for (int s = wanted - 1; s >= 1; --s) order.push_back(s);
    for (int s : order) {
        // Scale-1 files carry no suffix.
        std::string scaleSuffix = s == 1 ? "" : "@" + std::to_string(s) + "x";
        std::vector<std::string> files{name + scaleSuffix};
        if (!deviceModifier.empty()) files.insert(files.begin(), name + deviceModifier + scaleSuffix);
        for (const std::string& file : files) {
            // Each file name is looked up in the "images" folder first, then with an empty folder
            // name.
            for (const char* folder : {"images", ""}) {
                if (auto path = Bundle::sharedInstance().pathForResource(file, "png", folder)) {
                    // The image takes the scale of the file that was found, not the requested one;
                    // a file that exists but fails to read moves the search on.
                    if (auto image = readPNG(*path, s)) return image;
                }
            }
        }
    }
    return nullptr;
}

std::shared_ptr<Image> Image::copy() const {
    auto out = createPixels(pixelWidth_, pixelHeight_, scale_);
    if (!out) return nullptr;
    cairo_surface_flush(surface_);
    int stride = cairo_image_surface_get_stride(surface_);
    // The new surface has the same width and format, so it has the same stride, and stride ×
    // height copies every row.
    std::memcpy(cairo_image_surface_get_data(out->surface_), cairo_image_surface_get_data(surface_),
                static_cast<size_t>(stride) * pixelHeight_);
    // Cairo must be told when its memory was written directly.
    cairo_surface_mark_dirty(out->surface_);
    return out;
}

Color Image::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= pixelWidth_ || y >= pixelHeight_) return Color::clear();
    cairo_surface_flush(surface_);
    const unsigned char* row = cairo_image_surface_get_data(surface_) + y * cairo_image_surface_get_stride(surface_);
    uint32_t argb;
    // Copying through memcpy avoids an unaligned read. Cairo stores ARGB32 as native-endian 32-bit
    // words with alpha in the top byte.
    std::memcpy(&argb, row + 4 * x, 4);
    double a = (argb >> 24) & 0xFF;
    // Zero alpha returns clear before any division by zero.
    if (a == 0) return Color::clear();
    // Undoes premultiplication, capped at 1: alpha 128 with a red byte of 64 gives red 0.5.
    auto channel = [&](int shift) { return std::min(1.0, ((argb >> shift) & 0xFF) / a); };
    return {channel(16), channel(8), channel(0), a / 255.0};
}

Color Image::colorAt(Point p) const {
    // Points are multiplied by the scale and floored: at scale 2, point (1.7, 0.2) reads pixel (3,
    // 0).
    return pixel(static_cast<int>(std::floor(p.x * scale_)), static_cast<int>(std::floor(p.y * scale_)));
}

bool Image::isFullyTransparent() const {
    cairo_surface_flush(surface_);
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    int stride = cairo_image_surface_get_stride(surface_);
    for (int y = 0; y < pixelHeight_; ++y) {
        for (int x = 0; x < pixelWidth_; ++x) {
            uint32_t argb;
            std::memcpy(&argb, data + y * stride + 4 * x, 4);
            // Any nonzero alpha byte means the image is not fully transparent.
            if (argb >> 24) return false;
        }
    }
    return true;
}

std::vector<uint8_t> Image::pngData() const {
    std::vector<uint8_t> out;
    if (pixelWidth_ == 0 || pixelHeight_ == 0) return out;
    // Clears anything written before a failure, so the result is either complete or empty.
    if (cairo_surface_write_to_png_stream(surface_, writeChunk, &out) != CAIRO_STATUS_SUCCESS) out.clear();
    return out;
}

bool Image::writePNG(const std::filesystem::path& path) const {
    // An empty image writes no file and reports false.
    if (pixelWidth_ == 0 || pixelHeight_ == 0) return false;
    return cairo_surface_write_to_png(surface_, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

} // namespace kit
