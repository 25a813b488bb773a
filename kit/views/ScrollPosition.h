#pragma once

namespace kit {

/// Where a row or item should end up when a list scrolls to it.
enum class ScrollPosition {
    None, // the least movement that shows it whole
    Top,
    Middle,
    Bottom,
};

} // namespace kit
