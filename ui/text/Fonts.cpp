/*
 * Picks font names from the system's first preferred language and the screen kind, and builds
 * sized fonts from those names. Nothing is cached: each call reads the language list again.
 */
#include "ui/text/Fonts.h"

#include "core/services/SystemLanguages.h"
#include "ui/style/ScreenTraits.h"

namespace velmora::Fonts {
namespace {

bool prefersCjkFonts() {
    auto languages = SystemLanguages::preferred();
    // With no preferred language the Latin fonts are used.
    if (languages.empty()) return false;
    const std::string& first = languages.front();
    // Only the first language counts, and it must match a code exactly, so "ja-JP" or a "ja" in
    // second place gives the Latin fonts.
    return first == "ja" || first == "ko" || first == "zh-Hans" || first == "zh-Hant";
}

} // namespace

std::string titleFontName() { return "Quicksand-Regular"; }
std::string textFontName() { return prefersCjkFonts() ? "HiraKakuProN-W3" : "AvenirNext-Medium"; }
std::string boldTextFontName() { return prefersCjkFonts() ? "HiraKakuProN-W6" : "AvenirNext-DemiBold"; }

std::optional<kit::Font> titleFontWithSize(double size) { return kit::Font::named(titleFontName(), size); }
std::optional<kit::Font> textFontWithSize(double size) { return kit::Font::named(textFontName(), size); }
std::optional<kit::Font> boldTextFontWithSize(double size) { return kit::Font::named(boldTextFontName(), size); }

double defaultTitleFontSize() { return ScreenTraits::isTablet() ? 30 : 20; }

} // namespace velmora::Fonts
