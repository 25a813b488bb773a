// Picture files a player brings (PNG or JPEG): decoded with a clear refusal of anything else, and
// made into the small centred squares the service keeps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "kit/foundation/Expected.h"
#include "kit/graphics/Image.h"

namespace kit {

inline constexpr const char* kPictureFileErrorDomain = "PictureFile";

enum class PictureFileErrorCode : int {
    // Neither PNG nor JPEG.
    WrongType = 1,
    // The file ends before its pixels do.
    Truncated = 2,
    // Wider, taller or larger than the limits allow (known from the header, before decoding).
    TooLarge = 3,
    // Starts like a picture but does not decode.
    Damaged = 4,
};

enum class PictureType { PNG, JPEG };

struct PictureLimits {
    int maxSide = 8192;
    std::int64_t maxPixels = 24'000'000;
};

class PictureFile {
public:
    // The type the file's first bytes announce; none for anything else.
    static std::optional<PictureType> typeOf(const std::vector<std::uint8_t>& bytes);
    // The picture as an image at scale 1, upright as a JPEG's Exif orientation records, or why it is
    // refused. The dimensions are checked against `limits` from the header before any pixel buffer is
    // allocated.
    static Expected<ImagePtr> decode(const std::vector<std::uint8_t>& bytes, const PictureLimits& limits = {});
    // The largest centred square of `image`, scaled to `side` × `side` pixels; none for an empty image
    // or a side outside 1...4096.
    static ImagePtr centredSquare(const Image& image, int side);
    // The image as an opaque JPEG (transparent parts on white); empty when encoding fails.
    static std::vector<std::uint8_t> jpegData(const Image& image, int quality = 90);
    // Decodes `bytes` and encodes its centred square of `side` pixels as PNG.
    static Expected<std::vector<std::uint8_t>> squarePNG(const std::vector<std::uint8_t>& bytes, int side,
                                                         const PictureLimits& limits = {});
    // Decodes `bytes` and encodes its centred square of `side` pixels as JPEG: what a client sends a
    // server whose body limit is far below a camera's picture. A file over `maximumFileBytes` is
    // refused (TooLarge) before decoding.
    static Expected<std::vector<std::uint8_t>> squareJPEG(const std::vector<std::uint8_t>& bytes, int side,
                                                          std::size_t maximumFileBytes,
                                                          const PictureLimits& limits = {});
};

} // namespace kit
