#include "online/photos/PhotoDecoding.h"

#include "kit/graphics/PictureFile.h"

namespace velmora {

namespace {
// The service sends squares of 96 or 256 pixels; anything far larger is not one of its photos.
constexpr kit::PictureLimits kServicePhotoLimits{1024, 1024 * 1024};
// The side of the preview: the service's normal photo.
constexpr int kPreviewSide = 256;
} // namespace

kit::Expected<kit::ImagePtr> decodePlayerPhoto(const std::vector<std::uint8_t>& bytes) {
    return kit::PictureFile::decode(bytes, kServicePhotoLimits);
}

kit::Expected<kit::ImagePtr> previewOfPictureFile(const std::vector<std::uint8_t>& file) {
    auto picture = kit::PictureFile::decode(file);
    if (!picture) return picture.error();
    auto square = kit::PictureFile::centredSquare(*picture.value(), kPreviewSide);
    if (!square) return kit::Error{kit::kPictureFileErrorDomain, 0, "The picture has no square to show"};
    return square;
}

} // namespace velmora
