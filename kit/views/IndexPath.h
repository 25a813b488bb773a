#pragma once

#include <compare>
#include <cstddef>

namespace kit {

/// The place of a row or item in a sectioned list: its section and its position within the section.
struct IndexPath {
    size_t section = 0;
    size_t item = 0;

    /// Table views call the item a row.
    constexpr size_t row() const { return item; }

    constexpr auto operator<=>(const IndexPath&) const = default;
};

} // namespace kit
