#pragma once

#include "kit/foundation/Expected.h"
#include "kit/graphics/Image.h"

#include <cstdint>
#include <vector>

namespace velmora {

/// A photo as the service sends it (PNG bytes) made into an image; the bytes come from outside, so a
/// file that is not a picture, is cut short or is too large is refused with a message.
kit::Expected<kit::ImagePtr> decodePlayerPhoto(const std::vector<std::uint8_t>& bytes);
/// A picture file the player chose (PNG or JPEG) cropped to its centred square, as the service will
/// keep it; refused with a message as above.
kit::Expected<kit::ImagePtr> previewOfPictureFile(const std::vector<std::uint8_t>& file);

} // namespace velmora
