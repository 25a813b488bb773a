/*
 * Measures the height of wrapped text by laying it out once with the kit text layout at the given
 * width.
 */
#include "app/settings/TextHeight.h"

#include "kit/text/AttributedString.h"
#include "kit/text/TextLayout.h"

#include <algorithm>
#include <cmath>

namespace velmora::TextHeight {

double heightOfTextInWidth(const std::string& text, const std::optional<kit::Font>& font, double width) {
    if (text.empty()) return 0;
    kit::TextLayoutOptions options;
    // Clamped to at least 1, so a zero or negative width still gives a usable layout width.
    options.width = std::max(1.0, width);
    if (font) options.defaultFont = *font;
    kit::TextAttributes attributes;
    attributes.font = font;
    const kit::TextLayout layout(kit::AttributedString(text, attributes), options);
    // Rounding is done in float: 20.0000001 becomes 20, not 21.
    return std::ceil(static_cast<float>(layout.exactSize().height));
}

} // namespace velmora::TextHeight
