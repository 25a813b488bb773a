#pragma once

#include "kit/graphics/Rect.h"
#include "kit/layers/Layer.h"
#include "kit/layers/LayerId.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace kit {

class PreparedTree;

/// Finds the frame pixels to redraw: the old and new areas of every layer whose look or placement
/// changed since the previous frame, of layers that came, and of layers that went. Main thread only.
class DamageTracker {
public:
    /// What the tracked pixels show of the root: the frame shows it as it is; a picture of it shows it
    /// at full opacity, so its own opacity changes none of them.
    enum class Root { AsShown, AtFullOpacity };

    explicit DamageTracker(Root root = Root::AsShown)
        : root_(root) {}

    /// Forgets every layer, as for a new frame image that is drawn whole.
    void reset();
    /// The prepared tree compared with the previous frame's: pixel rectangles within `frame`, merged
    /// where they overlap. Empty when nothing changed.
    std::vector<Rect> damage(const Layer& root, const PreparedTree& tree, const Rect& frame);

private:
    struct Record {
        uint64_t signature = 0;
        Rect box;
        uint64_t frame = 0;
    };

    void compare(const Layer& layer, const PreparedTree& tree, bool isRoot, std::vector<Rect>& changed);
    void forgetGoneLayers(std::vector<Rect>& changed);

    Root root_;
    std::unordered_map<LayerId, Record> records_;
    uint64_t frame_ = 0;
};

} // namespace kit
