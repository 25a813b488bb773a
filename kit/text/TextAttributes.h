#pragma once

#include <optional>

#include "kit/graphics/Color.h"
#include "kit/text/Font.h"

namespace kit {

/// The look of a stretch of text; an unset field falls back to what lies beneath it.
struct TextAttributes {
    std::optional<Font> font = std::nullopt;
    std::optional<Color> color = std::nullopt;
    /// Extra space between neighbouring characters, in points.
    std::optional<double> kerning = std::nullopt;

    /// These attributes with every field that `over` sets replaced by it.
    TextAttributes overlaidWith(const TextAttributes& over) const {
        return {over.font ? over.font : font, over.color ? over.color : color,
                over.kerning ? over.kerning : kerning};
    }
    bool operator==(const TextAttributes&) const = default;
};

} // namespace kit
