#pragma once

#include "core/board/Play.h"

#include <cstdint>

// The legal plays of one position, in the enumeration's order.
namespace velmora {

struct PlayList {
    static constexpr std::uint64_t capacity = 76;

    Play items[capacity];
    std::uint64_t count;

    void clear() { count = 0; }
    // The AI enumeration offers at most 50 plays; a longer list keeps its first plays.
    void append(const Play& play) {
        if (count < capacity) items[count++] = play;
    }
};

} // namespace velmora
