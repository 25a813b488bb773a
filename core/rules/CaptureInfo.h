#pragma once

#include "core/board/TilePosition.h"

#include <cstdint>
#include <type_traits>

// The result of the capture search after one steal.
namespace velmora {

struct CaptureInfo {
    static constexpr std::uint8_t maxGroups = 4;

    std::uint8_t groupDistance[maxGroups] = {}; // per captured group, the largest distance inside it
    std::uint8_t groupCount = 0;
    std::uint8_t capturedCount = 0;
    TilePosition seen[maxGroups] = {}; // captured tiles next to the stolen square
    std::uint8_t seenCount = 0;

    unsigned maxDistance() const {
        unsigned largest = 0;
        for (unsigned i = 0; i < groupCount && i < maxGroups; ++i) {
            if (groupDistance[i] > largest) largest = groupDistance[i];
        }
        return largest;
    }

    bool hasSeen(TilePosition position) const {
        for (unsigned i = 0; i < seenCount && i < maxGroups; ++i) {
            if (seen[i] == position) return true;
        }
        return false;
    }
};

static_assert(std::is_trivially_copyable_v<CaptureInfo>);

} // namespace velmora
