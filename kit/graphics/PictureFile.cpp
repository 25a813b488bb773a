/*
 * Decodes PNG and JPEG bytes into ARGB32 images after checking their pixel size against limits,
 * crops them to centred squares, and encodes those squares as PNG or JPEG. decode chooses a
 * decoder from the first bytes. For PNG, width and height come from the header before Cairo
 * decodes. For JPEG, libjpeg runs with error, warning and progress hooks that longjmp back into
 * runJpeg, so cut files, too many scans and damage become Error values; the decoded JPEG is then
 * turned upright by its Exif orientation. squarePNG and squareJPEG chain decode, centredSquare and
 * an encoder, returning a refusal with a PictureFileErrorCode at the first step that fails.
 */
#include "kit/graphics/PictureFile.h"

#include "kit/graphics/ExifOrientation.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cairo.h>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>

#include <jpeglib.h>
// After jpeglib.h, which it needs.
#include <jerror.h>

namespace kit {
namespace {

constexpr std::uint8_t kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
// Signature, IHDR length and name, width and height.
constexpr std::size_t kPngHeaderBytes = 24;
// The largest side centredSquare will produce.
constexpr int kMaximumSquareSide = 4096;
// A progressive JPEG may have any number of scans, each a pass over the whole picture.
constexpr int kMaximumJpegScans = 100;

// Builds an Error in the picture-file domain from a code and its message.
Error refusal(PictureFileErrorCode code, std::string message) {
    return Error{kPictureFileErrorDomain, static_cast<int>(code), std::move(message)};
}

Error truncated() { return refusal(PictureFileErrorCode::Truncated, "The picture file is cut short"); }

std::optional<Error> checkDimensions(std::int64_t width, std::int64_t height, const PictureLimits& limits) {
    if (width <= 0 || height <= 0)
        return refusal(PictureFileErrorCode::Damaged, "The picture file is damaged: it has no pixels");
    // The product is computed only after both sides passed the side check, within 64-bit range.
    // With a side limit of 8000, a 5000 × 5000 picture passes the side check but is refused if
    // maxPixels is below 25,000,000.
    if (width > limits.maxSide || height > limits.maxSide || width * height > limits.maxPixels)
        return refusal(PictureFileErrorCode::TooLarge,
                       "The picture is " + std::to_string(width) + " × " + std::to_string(height) +
                           " pixels; pictures up to " + std::to_string(limits.maxSide) +
                           " pixels a side are read");
    return std::nullopt;
}

// PNG stores its numbers big-endian: bytes 00 00 01 00 give 256.
std::uint32_t bigEndian32(const std::uint8_t* bytes) {
    return (std::uint32_t(bytes[0]) << 24) | (std::uint32_t(bytes[1]) << 16) | (std::uint32_t(bytes[2]) << 8) |
           std::uint32_t(bytes[3]);
}

// --- PNG, through Cairo's reader once the header passed ---

struct PngStream {
    const std::vector<std::uint8_t>& bytes;
    std::size_t offset = 0;
    // Set when Cairo asks for more bytes than remain, so a failed decode can be reported as cut
    // short rather than damaged.
    bool ranOut = false;
};

cairo_status_t readPng(void* closure, unsigned char* out, unsigned int length) {
    auto* stream = static_cast<PngStream*>(closure);
    // Subtracting before comparing cannot overflow.
    if (stream->bytes.size() - stream->offset < length) {
        stream->ranOut = true;
        return CAIRO_STATUS_READ_ERROR;
    }
    std::memcpy(out, stream->bytes.data() + stream->offset, length);
    stream->offset += length;
    return CAIRO_STATUS_SUCCESS;
}

Expected<ImagePtr> decodePng(const std::vector<std::uint8_t>& bytes, const PictureLimits& limits) {
    // decode reaches this only after typeOf matched the signature; 24 bytes are needed before the
    // width and height at offsets 16 and 20 are read.
    if (bytes.size() < kPngHeaderBytes) return truncated();
    // The first chunk's name sits at bytes 12 to 15.
    if (std::memcmp(bytes.data() + 12, "IHDR", 4) != 0)
        return refusal(PictureFileErrorCode::Damaged, "The picture file is damaged: its header is missing");
    // Oversized or empty pictures are refused from the header alone, before Cairo allocates
    // anything.
    if (auto refused = checkDimensions(bigEndian32(bytes.data() + 16), bigEndian32(bytes.data() + 20), limits))
        return *refused;
    PngStream stream{bytes};
    cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(readPng, &stream);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        // A read past the end means the file is cut short, not damaged.
        if (stream.ranOut) return truncated();
        return refusal(PictureFileErrorCode::Damaged, "The picture file is damaged");
    }
    if (cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32) {
        // Opaque pictures come as RGB24: drawn onto ARGB32 like every image here.
        auto image = Image::createPixels(cairo_image_surface_get_width(surface),
                                         cairo_image_surface_get_height(surface));
        if (!image) {
            cairo_surface_destroy(surface);
            return refusal(PictureFileErrorCode::TooLarge, "The picture is too large");
        }
        cairo_t* cr = cairo_create(image->surface());
        cairo_set_source_surface(cr, surface, 0, 0);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
        return image;
    }
    // Decoded pictures always have scale 1.
    auto image = Image::adopt(surface, 1);
    if (!image) return refusal(PictureFileErrorCode::Damaged, "The picture file is damaged");
    return image;
}

// --- JPEG, through libjpeg; its errors leave by longjmp, so nothing with a destructor lives in the
// frame that calls setjmp ---

struct JpegErrors {
    // The error manager must stay the first member: the hooks cast libjpeg's err pointer back to
    // JpegErrors.
    jpeg_error_mgr manager;
    std::jmp_buf exit;
    // Filled by the error hook before it jumps, for decodeJpeg's message.
    char message[JMSG_LENGTH_MAX] = {};
    bool truncated = false;
    bool tooManyScans = false;
};

// Replaces libjpeg's error exit, which must not return: it formats the message, then jumps back to
// the setjmp in runJpeg or runJpegWriter.
[[noreturn]] void jpegFailed(j_common_ptr info) {
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    (*info->err->format_message)(info, errors->message);
    std::longjmp(errors->exit, 1);
}

// Every other message and warning is dropped without output.
void jpegMessage(j_common_ptr info, int level) {
    // Level -1 is a warning about the data; running out of it, or meeting a marker where the scan
    // data should go on (none at all), is a cut file, not a picture with a grey bottom.
    if (level == -1 && (info->err->msg_code == JWRN_JPEG_EOF || info->err->msg_code == JWRN_HIT_MARKER)) {
        reinterpret_cast<JpegErrors*>(info->err)->truncated = true;
        std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->exit, 1);
    }
}

// libjpeg calls this as decoding proceeds; more than kMaximumJpegScans input scans stops the
// decode.
void jpegProgress(j_common_ptr info) {
    if (!info->is_decompressor) return;
    auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
    if (decompress->input_scan_number > kMaximumJpegScans) {
        reinterpret_cast<JpegErrors*>(info->err)->tooManyScans = true;
        std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->exit, 1);
    }
}

// Everything the decode needs or reports lives here, in decodeJpeg's frame, so values set before a
// longjmp are still there when runJpeg returns false.
struct JpegJob {
    JpegJob(const std::vector<std::uint8_t>& bytes, const PictureLimits& limits)
        : bytes(bytes)
        , limits(limits) {}

    const std::vector<std::uint8_t>& bytes;
    const PictureLimits& limits;
    jpeg_decompress_struct info{};
    JpegErrors errors{};
    jpeg_progress_mgr progress{};
    std::optional<Error> refused;
    cairo_surface_t* surface = nullptr;
    // 1 means the pixels are already upright.
    int orientation = 1;
};

// The orientation an Exif block among the saved APP1 markers records.
int exifOrientationOf(const jpeg_decompress_struct& info) {
    // The first APP1 marker that gives an orientation other than 1 wins; other APP1 markers, Exif
    // or not, are passed over.
    for (jpeg_saved_marker_ptr marker = info.marker_list; marker; marker = marker->next)
        if (marker->marker == JPEG_APP0 + 1) {
            const int orientation = ExifOrientation::fromApp1(marker->data, marker->data_length);
            if (orientation != 1) return orientation;
        }
    return 1;
}

// Reads the header, checks it, then the pixels into `job.surface`; false after a libjpeg error.
bool runJpeg(JpegJob& job) {
    // setjmp returns nonzero when a hook jumps back here; the whole read then counts as a libjpeg
    // error.
    if (setjmp(job.errors.exit) != 0) return false;
    jpeg_mem_src(&job.info, job.bytes.data(), static_cast<unsigned long>(job.bytes.size()));
    // APP1 markers must be asked for before the header is read, or they are not kept for
    // exifOrientationOf.
    jpeg_save_markers(&job.info, JPEG_APP0 + 1, 0xFFFF);
    // TRUE makes a file holding only tables an error instead of an empty result.
    jpeg_read_header(&job.info, TRUE);
    job.orientation = exifOrientationOf(job.info);
    // A refusal returns true, since libjpeg did not fail; decodeJpeg checks job.refused.
    if (auto refused = checkDimensions(job.info.image_width, job.info.image_height, job.limits)) {
        job.refused = refused;
        return true;
    }
    if (job.info.jpeg_color_space == JCS_CMYK || job.info.jpeg_color_space == JCS_YCCK) {
        job.refused = refusal(PictureFileErrorCode::WrongType, "Pictures in print colours (CMYK) are not read");
        return true;
    }
    // Asks libjpeg for 4 bytes a pixel in the byte order of Cairo's native-endian ARGB32: B, G, R,
    // X in memory on little-endian machines and X, R, G, B on big-endian ones. libjpeg-turbo fills
    // the X byte with 0xFF, which Cairo reads as opaque.
    job.info.out_color_space = std::endian::native == std::endian::little ? JCS_EXT_BGRX : JCS_EXT_XRGB;
    jpeg_start_decompress(&job.info);
    // output_width and output_height are known only after jpeg_start_decompress.
    job.surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(job.info.output_width),
                                             static_cast<int>(job.info.output_height));
    if (cairo_surface_status(job.surface) != CAIRO_STATUS_SUCCESS) {
        job.refused = refusal(PictureFileErrorCode::TooLarge, "The picture is too large");
        return true;
    }
    // Flushed before its memory is written directly, and marked dirty once the rows are in.
    cairo_surface_flush(job.surface);
    unsigned char* pixels = cairo_image_surface_get_data(job.surface);
    const int stride = cairo_image_surface_get_stride(job.surface);
    while (job.info.output_scanline < job.info.output_height) {
        // Each scanline is decoded straight into its surface row, one row per call.
        JSAMPROW row = pixels + static_cast<std::size_t>(job.info.output_scanline) * static_cast<std::size_t>(stride);
        jpeg_read_scanlines(&job.info, &row, 1);
    }
    cairo_surface_mark_dirty(job.surface);
    jpeg_finish_decompress(&job.info);
    return true;
}

Expected<ImagePtr> decodeJpeg(const std::vector<std::uint8_t>& bytes, const PictureLimits& limits) {
    JpegJob job(bytes, limits);
    // The error manager is attached before jpeg_create_decompress so failures during creation
    // reach jpegFailed as well.
    job.info.err = jpeg_std_error(&job.errors.manager);
    job.errors.manager.error_exit = jpegFailed;
    job.errors.manager.emit_message = jpegMessage;
    jpeg_create_decompress(&job.info);
    // Set after jpeg_create_decompress, which clears the other fields of the struct.
    job.progress.progress_monitor = jpegProgress;
    job.info.progress = &job.progress;
    const bool finished = runJpeg(job);
    // Runs whether runJpeg finished or was jumped out of.
    jpeg_destroy_decompress(&job.info);
    // On every failure the surface is destroyed. An explicit refusal is reported first, then a cut
    // file, then too many scans, then libjpeg's own message.
    if (!finished || job.refused) {
        cairo_surface_destroy(job.surface);
        if (job.refused) return *job.refused;
        if (job.errors.truncated) return truncated();
        if (job.errors.tooManyScans)
            return refusal(PictureFileErrorCode::Damaged, "The picture file is damaged: too many scans");
        return refusal(PictureFileErrorCode::Damaged,
                       std::string("The picture file is damaged: ") + job.errors.message);
    }
    auto image = Image::adopt(job.surface, 1);
    if (!image) return refusal(PictureFileErrorCode::Damaged, "The picture file is damaged");
    // A camera stores the sensor's rows and records how to turn them; players expect the picture upright.
    return ExifOrientation::upright(image, job.orientation);
}

// buffer is allocated by libjpeg's memory destination and released with std::free in jpegData.
struct JpegWriter {
    jpeg_compress_struct info{};
    JpegErrors errors{};
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
};

// Writes the pixels into `writer.buffer`; false after a libjpeg error.
bool runJpegWriter(JpegWriter& writer, const Image& image, int quality) {
    if (setjmp(writer.errors.exit) != 0) return false;
    // The memory destination allocates and grows buffer; the final size is set when compression
    // finishes.
    jpeg_mem_dest(&writer.info, &writer.buffer, &writer.size);
    writer.info.image_width = static_cast<JDIMENSION>(image.pixelWidth());
    writer.info.image_height = static_cast<JDIMENSION>(image.pixelHeight());
    // The 4-byte Cairo pixel layout is passed as is; the X byte is not encoded.
    writer.info.input_components = 4;
    writer.info.in_color_space = std::endian::native == std::endian::little ? JCS_EXT_BGRX : JCS_EXT_XRGB;
    // jpeg_set_defaults depends on in_color_space, so that must be set first.
    jpeg_set_defaults(&writer.info);
    // TRUE holds the quantisation tables to baseline values.
    jpeg_set_quality(&writer.info, quality, TRUE);
    jpeg_start_compress(&writer.info, TRUE);
    cairo_surface_flush(image.surface());
    unsigned char* pixels = cairo_image_surface_get_data(image.surface());
    const int stride = cairo_image_surface_get_stride(image.surface());
    while (writer.info.next_scanline < writer.info.image_height) {
        JSAMPROW row = pixels + static_cast<std::size_t>(writer.info.next_scanline) * static_cast<std::size_t>(stride);
        jpeg_write_scanlines(&writer.info, &row, 1);
    }
    jpeg_finish_compress(&writer.info);
    return true;
}

// `image` on white: JPEG has no alpha, and the writer would take premultiplied transparent pixels
// for black.
ImagePtr onWhite(const Image& image) {
    // Same pixel size and scale as the source.
    auto flat = Image::createPixels(image.pixelWidth(), image.pixelHeight(), image.scale());
    if (!flat) return nullptr;
    cairo_t* cr = cairo_create(flat->surface());
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_source_surface(cr, image.surface(), 0, 0);
    // The image is painted over the white fill with the default blend, so transparent pixels
    // become white and half-transparent black becomes mid grey.
    cairo_paint(cr);
    cairo_destroy(cr);
    return flat;
}

} // namespace

std::vector<std::uint8_t> PictureFile::jpegData(const Image& image, int quality) {
    // An empty image gives empty data without starting libjpeg.
    if (image.pixelWidth() <= 0 || image.pixelHeight() <= 0) return {};
    auto flat = onWhite(image);
    if (!flat) return {};
    JpegWriter writer;
    writer.info.err = jpeg_std_error(&writer.errors.manager);
    writer.errors.manager.error_exit = jpegFailed;
    jpeg_create_compress(&writer.info);
    const bool written = runJpegWriter(writer, *flat, std::clamp(quality, 1, 100));
    jpeg_destroy_compress(&writer.info);
    std::vector<std::uint8_t> bytes;
    // Bytes are copied only after a finished write; the buffer is freed in every case.
    if (written && writer.buffer) bytes.assign(writer.buffer, writer.buffer + writer.size);
    std::free(writer.buffer);
    return bytes;
}

std::optional<PictureType> PictureFile::typeOf(const std::vector<std::uint8_t>& bytes) {
    // PNG is recognised by its full signature, JPEG by its first three bytes.
    if (bytes.size() >= sizeof kPngSignature && std::memcmp(bytes.data(), kPngSignature, sizeof kPngSignature) == 0)
        return PictureType::PNG;
    if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) return PictureType::JPEG;
    return std::nullopt;
}

Expected<ImagePtr> PictureFile::decode(const std::vector<std::uint8_t>& bytes, const PictureLimits& limits) {
    // An unknown type maps to a value with no case, so control falls through to the WrongType
    // refusal.
    switch (typeOf(bytes).value_or(PictureType(-1))) {
    case PictureType::PNG:
        return decodePng(bytes, limits);
    case PictureType::JPEG:
        return decodeJpeg(bytes, limits);
    }
    return refusal(PictureFileErrorCode::WrongType, "The file is not a PNG or JPEG picture");
}

ImagePtr PictureFile::centredSquare(const Image& image, int side) {
    // The centre square with sides equal to the shorter side is cropped out and scaled to `side`.
    const int shorter = std::min(image.pixelWidth(), image.pixelHeight());
    if (shorter <= 0 || side < 1 || side > kMaximumSquareSide) return nullptr;
    auto square = Image::createPixels(side, side);
    if (!square) return nullptr;
    // A 400 × 300 image with side 150 has shorter 300 and factor 0.5; the translation is −50 in x
    // and 0 in y, so source columns 50 to 350 fill the square.
    const double factor = double(side) / shorter;
    cairo_t* cr = cairo_create(square->surface());
    cairo_scale(cr, factor, factor);
    cairo_translate(cr, -(image.pixelWidth() - shorter) / 2.0, -(image.pixelHeight() - shorter) / 2.0);
    cairo_set_source_surface(cr, image.surface(), 0, 0);
    // Smooth filtering, since the square is usually a scaled copy.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    // Edge pixels repeat rather than fade into transparency at the cut.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    // SOURCE copies alpha as it is instead of blending onto the empty square.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    return square;
}

Expected<std::vector<std::uint8_t>> PictureFile::squarePNG(const std::vector<std::uint8_t>& bytes, int side,
                                                           const PictureLimits& limits) {
    auto image = decode(bytes, limits);
    // Decode refusals are passed on unchanged.
    if (!image) return image.error();
    auto square = centredSquare(**image, side);
    // A null square and a failed encoding both give empty data, and both are reported as Damaged.
    auto png = square ? square->pngData() : std::vector<std::uint8_t>();
    if (png.empty()) return refusal(PictureFileErrorCode::Damaged, "The picture could not be made square");
    return png;
}

Expected<std::vector<std::uint8_t>> PictureFile::squareJPEG(const std::vector<std::uint8_t>& bytes, int side,
                                                            std::size_t maximumFileBytes,
                                                            const PictureLimits& limits) {
    // The byte limit is checked before any decoding; the message rounds down to whole KiB, so a
    // limit of 2,097,152 bytes reads "2048 KiB".
    if (bytes.size() > maximumFileBytes)
        return refusal(PictureFileErrorCode::TooLarge,
                       "The picture file is larger than " + std::to_string(maximumFileBytes / 1024) + " KiB");
    auto image = decode(bytes, limits);
    if (!image) return image.error();
    auto square = centredSquare(**image, side);
    // Encoded with jpegData's default quality, on white.
    auto jpeg = square ? jpegData(*square) : std::vector<std::uint8_t>();
    if (jpeg.empty())
        return refusal(PictureFileErrorCode::Damaged, "The picture could not be made into a photo");
    return jpeg;
}

} // namespace kit
