/*
 * Builds text attributes and attributed strings for titles and subtitles. Every path goes through
 * `titleAttributesWithFontColorKerning`, which fills in font, colour and kerning. The fixed-style
 * string builders upper-case the text and attach those attributes. The fitted variants lower the
 * kerning and then the font size until the measured width fits. The default colour is read from
 * the shared style sheet and the default size from the screen kind on each call, so results follow
 * the current theme and device.
 */
#include "ui/text/TitleText.h"

#include "core/services/Services.h"
#include "kit/foundation/TextCase.h"
#include "kit/text/TextLayout.h"
#include "ui/style/StyleSheet.h"
#include "ui/text/Fonts.h"

namespace velmora::TitleText {
namespace {

// Lowest font size the fitting loop measures; once the size would drop below it, the loop gives up
// and returns what it last measured.
constexpr double kSmallestFittedSize = 9;

// Read on every call, so a theme change shows up in later strings.
OptionalColor textColor() { return StyleSheet::sharedInstance()->textColor(); }

// A text of none gives none before any upper-casing; otherwise the upper-cased text carries the
// attributes unchanged.
std::optional<kit::AttributedString> styled(const OptionalText& text, const kit::TextAttributes& attributes) {
    if (!text) return std::nullopt;
    return kit::AttributedString(kit::uppercased(*text), attributes);
}

} // namespace

double layoutWidth(const std::string& text, const kit::TextAttributes& attributes) {
    // Laid out at a width, a line keeps the letter spacing after its last letter, which the one-line
    // measure leaves out: without it a title fitted to exactly its width wraps or is cut short there.
    const double trailingSpacing = text.empty() ? 0 : attributes.kerning.value_or(0);
    // For example, a line measuring 80 points at kerning 6 reports 86; an empty text or unset
    // kerning adds nothing.
    return kit::TextLayout(kit::AttributedString(text, attributes)).exactSize().width + trailingSpacing;
}

kit::TextAttributes titleAttributesWithFontColorKerning(const OptionalFont& font, const OptionalColor& color,
                                                        std::optional<double> kerning) {
    kit::TextAttributes attributes;
    // With no font, the title font at the default title size: 30 points on a tablet, 20 otherwise.
    attributes.font = font ? font : Fonts::titleFontWithSize(Fonts::defaultTitleFontSize());
    attributes.color = color;
    // No kerning given means the main-title kerning of 6, even when a subtitle is being built
    // through this function.
    attributes.kerning = kerning.value_or(kMainTitleKerning);
    return attributes;
}

kit::TextAttributes mainTitleAttributesWithFontColor(const OptionalFont& font, const OptionalColor& color) {
    return titleAttributesWithFontColorKerning(font, color, kMainTitleKerning);
}

kit::TextAttributes subtitleAttributesWithFontColor(const OptionalFont& font, const OptionalColor& color) {
    return titleAttributesWithFontColorKerning(font, color, kSubtitleKerning);
}

std::optional<kit::TextAttributes> fittedTitleAttributes(const OptionalText& text, double fontSize,
                                                         const OptionalColor& color, double maxWidth,
                                                         double kerning, double minKerning,
                                                         const Measurer& measure) {
    if (!text) return std::nullopt;
    const std::string upper = kit::uppercased(*text);
    double size = fontSize;
    // Main title from size 20: the loop measures kerning 6, 5, 4 at size 20, then sizes 19, 18 and
    // so on at kerning 4, and returns the first attributes that fit.
    for (;;) {
        kit::TextAttributes attributes =
            titleAttributesWithFontColorKerning(Fonts::titleFontWithSize(size), color, kerning);
        double width = measure(upper, attributes);
        if (kerning > minKerning) {
            // The step is made before the fit check, but it only affects the next round; the
            // attributes returned are always those just measured.
            kerning -= 1;
        } else {
            size -= 1;
            // From size 9 the next step is 8, so the size-9 attributes come back even when they
            // are still wider than `maxWidth`.
            if (size < kSmallestFittedSize) return attributes;
        }
        if (width <= maxWidth) return attributes;
    }
}

std::optional<kit::TextAttributes> mainTitleAttributes(const OptionalText& text, double fontSize,
                                                       const OptionalColor& color, double maxWidth) {
    return fittedTitleAttributes(text, fontSize, color, maxWidth, kMainTitleKerning, kMainTitleMinKerning);
}

std::optional<kit::TextAttributes> subtitleAttributes(const OptionalText& text, double fontSize,
                                                      const OptionalColor& color, double maxWidth) {
    return fittedTitleAttributes(text, fontSize, color, maxWidth, kSubtitleKerning, kSubtitleMinKerning);
}

std::optional<kit::AttributedString> stringWithMainTitleAttributesColorFont(const OptionalText& text,
                                                                            const OptionalColor& color,
                                                                            const OptionalFont& font) {
    // Fixed style with no width fitting, using the given font or the default title font.
    return styled(text, mainTitleAttributesWithFontColor(font, color));
}

std::optional<kit::AttributedString> stringWithMainTitleAttributesColor(const OptionalText& text,
                                                                        const OptionalColor& color) {
    return stringWithMainTitleAttributesColorFont(text, color, std::nullopt);
}

std::optional<kit::AttributedString> stringWithMainTitleAttributes(const OptionalText& text) {
    // With no colour given, the style sheet's current text colour is used.
    return stringWithMainTitleAttributesColor(text, textColor());
}

std::optional<kit::AttributedString> stringWithMainTitleAttributesMaxWidthColor(const OptionalText& text,
                                                                                double maxWidth,
                                                                                const OptionalColor& color) {
    // Fitting starts from the screen's default size, 30 on a tablet or 20 on a phone, in the given
    // colour.
    auto attributes = mainTitleAttributes(text, Fonts::defaultTitleFontSize(), color, maxWidth);
    if (!text || !attributes) return std::nullopt;
    return kit::AttributedString(*text, *attributes);
}

std::optional<kit::AttributedString> stringWithMainTitleAttributesMaxWidth(const OptionalText& text, double maxWidth) {
    return stringWithMainTitleAttributesMaxWidthColor(text, maxWidth, textColor());
}

std::optional<kit::AttributedString> stringWithSubtitleAttributesColorFont(const OptionalText& text,
                                                                           const OptionalColor& color,
                                                                           const OptionalFont& font) {
    // The same fixed style as the main title, but the kerning is 2.
    return styled(text, subtitleAttributesWithFontColor(font, color));
}

std::optional<kit::AttributedString> stringWithSubtitleAttributesColor(const OptionalText& text,
                                                                       const OptionalColor& color) {
    return stringWithSubtitleAttributesColorFont(text, color, std::nullopt);
}

std::optional<kit::AttributedString> stringWithSubtitleAttributes(const OptionalText& text) {
    return stringWithSubtitleAttributesColor(text, textColor());
}

} // namespace velmora::TitleText
