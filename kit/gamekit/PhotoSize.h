// The two sizes a player's photo is kept in.
#pragma once

#include <cstddef>

namespace kit {

// Square PNGs: Small 96 px, Normal 256 px.
enum class PhotoSize { Small, Normal };

// The side in pixels of a photo of `size`, the same on every backend.
constexpr int photoSide(PhotoSize size) {
    return size == PhotoSize::Small ? 96 : 256;
}

// The largest picture file a player may bring as a photo.
inline constexpr std::size_t kMaximumPhotoFileBytes = 16u << 20;

} // namespace kit
