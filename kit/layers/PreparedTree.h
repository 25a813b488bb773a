#pragma once

#include "kit/layers/Layer.h"
#include "kit/layers/LayerId.h"
#include "kit/layers/PreparedLayer.h"

#include <cstdint>
#include <unordered_map>

namespace kit {

class ImageOutlines;

/// The values every visible layer of a tree shows in the frame being drawn, by layer id: the first
/// pass of a frame, which the damage tracker, the caches and the painter then read. Main thread only.
class PreparedTree {
public:
    /// Takes the presentation values of the root's tree at the media time and places them in frame
    /// pixels through `rootToDevice`; layers of earlier frames that are gone from the tree are forgotten.
    void prepare(Layer& root, const AffineTransform& rootToDevice, double mediaTime, ImageOutlines& outlines);
    /// The layer's values in the last prepared frame; a layer that was not prepared is not visible.
    const PreparedLayer& operator[](const Layer& layer) const;

private:
    void prepareLayer(Layer& layer, const AffineTransform& parentToDevice, double mediaTime, bool isRoot,
                      ImageOutlines& outlines);
    void dropUnprepared();

    std::unordered_map<LayerId, PreparedLayer> layers_;
    uint64_t frame_ = 0;
    PreparedLayer unprepared_;
};

} // namespace kit
