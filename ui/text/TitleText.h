#pragma once

#include <functional>
#include <optional>
#include <string>

#include "kit/graphics/Color.h"
#include "kit/text/AttributedString.h"
#include "kit/text/Font.h"

namespace velmora::TitleText {

using OptionalText = std::optional<std::string>;
using OptionalColor = std::optional<kit::Color>;
using OptionalFont = std::optional<kit::Font>;

/// Measures the width of a text on one unbounded line with the given attributes.
using Measurer = std::function<double(const std::string& text, const kit::TextAttributes& attributes)>;
/// The measurer titles are fitted with: the text layout's exact width.
double layoutWidth(const std::string& text, const kit::TextAttributes& attributes);

constexpr double kMainTitleKerning = 6;
constexpr double kMainTitleMinKerning = 4;
constexpr double kSubtitleKerning = 2;
constexpr double kSubtitleMinKerning = 1;

/// Font (the title font at the default title size when none), colour (none: no colour) and kerning
/// (none: 6).
kit::TextAttributes titleAttributesWithFontColorKerning(const OptionalFont& font, const OptionalColor& color,
                                                        std::optional<double> kerning);
kit::TextAttributes mainTitleAttributesWithFontColor(const OptionalFont& font, const OptionalColor& color);
kit::TextAttributes subtitleAttributesWithFontColor(const OptionalFont& font, const OptionalColor& color);

/// The attributes that fit the upper-cased text into `maxWidth`: the kerning is lowered one point at a
/// time down to `minKerning`, then the size one point at a time while it stays at 9 or above. The last
/// attributes tried are returned when nothing fits. None when the text is none.
std::optional<kit::TextAttributes> fittedTitleAttributes(const OptionalText& text, double fontSize,
                                                         const OptionalColor& color, double maxWidth,
                                                         double kerning, double minKerning,
                                                         const Measurer& measure = layoutWidth);
std::optional<kit::TextAttributes> mainTitleAttributes(const OptionalText& text, double fontSize,
                                                       const OptionalColor& color, double maxWidth);
std::optional<kit::TextAttributes> subtitleAttributes(const OptionalText& text, double fontSize,
                                                      const OptionalColor& color, double maxWidth);

/// The upper-cased text in the main-title style.
std::optional<kit::AttributedString> stringWithMainTitleAttributesColorFont(const OptionalText& text,
                                                                            const OptionalColor& color,
                                                                            const OptionalFont& font);
std::optional<kit::AttributedString> stringWithMainTitleAttributesColor(const OptionalText& text,
                                                                        const OptionalColor& color);
/// In the style sheet's text colour.
std::optional<kit::AttributedString> stringWithMainTitleAttributes(const OptionalText& text);
/// The given text with main-title attributes fitted to `maxWidth`, from the default title size.
std::optional<kit::AttributedString> stringWithMainTitleAttributesMaxWidthColor(const OptionalText& text,
                                                                                double maxWidth,
                                                                                const OptionalColor& color);
std::optional<kit::AttributedString> stringWithMainTitleAttributesMaxWidth(const OptionalText& text, double maxWidth);

std::optional<kit::AttributedString> stringWithSubtitleAttributesColorFont(const OptionalText& text,
                                                                           const OptionalColor& color,
                                                                           const OptionalFont& font);
std::optional<kit::AttributedString> stringWithSubtitleAttributesColor(const OptionalText& text,
                                                                       const OptionalColor& color);
std::optional<kit::AttributedString> stringWithSubtitleAttributes(const OptionalText& text);

} // namespace velmora::TitleText
