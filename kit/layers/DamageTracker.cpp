#include "kit/layers/DamageTracker.h"

#include "kit/layers/Fingerprint.h"
#include "kit/layers/FrameGeometry.h"
#include "kit/layers/PreparedTree.h"

#include <cstddef>
#include <iterator>

namespace kit {
namespace {

// Damage grows by a pixel each way before it is rounded, for filtered edges.
constexpr double kDamageMarginPixels = 1;
// Past this many rectangles, merging them one by one costs more than it saves.
constexpr std::size_t kMostRegionsToMerge = 160;
// Past this many clip rectangles, one box around them all is cheaper to clip.
constexpr std::size_t kMostClipRegions = 24;

// Pixel rectangles grown to whole pixels and cut to the frame.
Rect pixelRect(const Rect& r, const Rect& frame) {
    Rect grown = outset(r, kDamageMarginPixels).integral();
    return grown.intersection(frame);
}

// Joins overlapping rectangles; when many are left, one box around them all is cheaper to clip.
std::vector<Rect> mergeRegions(std::vector<Rect> regions) {
    std::vector<Rect> merged;
    if (regions.size() <= kMostRegionsToMerge) {
        for (Rect current : regions) {
            // Swallow every kept rectangle that the growing one meets.
            for (std::size_t i = 0; i < merged.size();) {
                if (merged[i].intersects(current)) {
                    current = current.unionWith(merged[i]);
                    merged.erase(merged.begin() + static_cast<std::ptrdiff_t>(i));
                    i = 0;
                } else {
                    ++i;
                }
            }
            merged.push_back(current);
        }
    }
    if (regions.size() > kMostRegionsToMerge || merged.size() > kMostClipRegions) {
        Rect all;
        for (const auto& r : regions)
            all = unite(all, r);
        return {all};
    }
    return merged;
}

} // namespace

void DamageTracker::reset() {
    records_.clear();
}

std::vector<Rect> DamageTracker::damage(const Layer& root, const PreparedTree& tree, const Rect& frame) {
    ++frame_;
    std::vector<Rect> changed;
    compare(root, tree, true, changed);
    forgetGoneLayers(changed);
    std::vector<Rect> regions;
    for (const auto& r : changed) {
        Rect cut = pixelRect(r, frame);
        if (!cut.isEmpty()) regions.push_back(cut);
    }
    return mergeRegions(std::move(regions));
}

void DamageTracker::compare(const Layer& layer, const PreparedTree& tree, bool isRoot,
                            std::vector<Rect>& changed) {
    const PreparedLayer& c = tree[layer];
    if (!c.visible) return;
    const LayerProperties& p = c.shown;
    Fingerprint h;
    h.add(c.ownHash).add(c.toDevice).add(isRoot && root_ == Root::AtFullOpacity ? 1.0 : p.opacity);
    h.add(p.shadowOpacity).add(p.shadowColor);
    h.add(p.shadowOffset).add(p.shadowRadius);
    // A shadow follows the outline of the sublayers too.
    if (shadowShows(p)) h.add(c.subtreeHash);
    uint64_t signature = h.value();

    auto [it, isNew] = records_.try_emplace(layer.id());
    Record& record = it->second;
    if (isNew) {
        changed.push_back(c.subtreeBox);
    } else if (record.signature != signature) {
        changed.push_back(record.box);
        changed.push_back(c.subtreeBox);
    }
    record.signature = signature;
    record.box = c.subtreeBox;
    record.frame = frame_;
    for (auto& sub : layer.sublayers())
        compare(*sub, tree, false, changed);
}

void DamageTracker::forgetGoneLayers(std::vector<Rect>& changed) {
    for (auto it = records_.begin(); it != records_.end();) {
        if (it->second.frame != frame_) {
            changed.push_back(it->second.box);
            it = records_.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace kit
