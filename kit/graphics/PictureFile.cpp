#include "kit/graphics/PictureFile.h"

namespace kit {

std::optional<PictureType> PictureFile::typeOf(const std::vector<std::uint8_t>&) { return std::nullopt; }

Expected<ImagePtr> PictureFile::decode(const std::vector<std::uint8_t>&, const PictureLimits&) {
    return Error{kPictureFileErrorDomain, static_cast<int>(PictureFileErrorCode::WrongType),
                 "Pictures cannot be read yet"};
}

ImagePtr PictureFile::centredSquare(const Image&, int) { return nullptr; }

Expected<std::vector<std::uint8_t>> PictureFile::squarePNG(const std::vector<std::uint8_t>& bytes, int,
                                                           const PictureLimits& limits) {
    auto image = decode(bytes, limits);
    return image.error();
}

} // namespace kit
