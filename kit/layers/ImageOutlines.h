#pragma once

#include "kit/graphics/Image.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>

namespace kit {

/// Fingerprints of the alpha of contents images, kept while the images live: images of one outline
/// in different colours (tile backgrounds) then share their shadow. Main thread only.
class ImageOutlines {
public:
    /// The outline's fingerprint (0 for no image), computed once per image.
    uint64_t outlineOf(const ImagePtr& image);
    /// Forgets the images that were released.
    void dropReleased();

private:
    std::unordered_map<const Image*, std::pair<std::weak_ptr<Image>, uint64_t>> outlines_;
};

} // namespace kit
