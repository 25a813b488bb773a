#pragma once

#include <optional>
#include <string>

#include "kit/text/Font.h"

namespace velmora::Fonts {

/// The title font's name: "Quicksand-Regular" whatever the language.
std::string titleFontName();
/// "AvenirNext-Medium", or "HiraKakuProN-W3" when the system's first preferred language is Japanese,
/// Korean or Chinese. Decided afresh on every call.
std::string textFontName();
/// "AvenirNext-DemiBold", or "HiraKakuProN-W6" in the same case.
std::string boldTextFontName();

std::optional<kit::Font> titleFontWithSize(double size);
std::optional<kit::Font> textFontWithSize(double size);
std::optional<kit::Font> boldTextFontWithSize(double size);

/// The size of titles that name no font: 30 points on the tablet, else 20.
double defaultTitleFontSize();

} // namespace velmora::Fonts
