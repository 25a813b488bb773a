/*
 * Builds the game's icons by loading a named bundle image at the screen's scale with the device
 * suffix, recolouring it through ImageTint, and storing it through ImageCache under its name and
 * the tint's hex text. A later call with the same name and colour gets the cached image back
 * instead of redrawing it. Most getters tint with the style sheet's player 1 colour, and the two
 * social logos take their colour from the theme handler with a hex fallback. The empty image is
 * made once and shared.
 */
#include "ui/images/Icons.h"

#include <mutex>

#include "core/services/Services.h"
#include "ui/style/ScreenTraits.h"
#include "ui/images/ImageCache.h"
#include "ui/images/ImageTint.h"
#include "ui/style/Hexa.h"
#include "ui/style/StyleSheet.h"
#include "ui/style/ThemeHandler.h"
#include "ui/text/NameVariants.h"

namespace velmora::Icons {

kit::ImagePtr bundleImageNamed(const std::string& name) {
    return kit::Image::named(name, ScreenTraits::scale(), ScreenTraits::isTablet() ? "~ipad" : "~iphone");
}

// The tint's hex text is part of the cache key, so each colour gets its own entry; with no colour
// the key has no tint part and the icon is stored untinted. Capturing by reference holds because
// the cache calls the block before it returns.
kit::ImagePtr iconNamedTint(const std::string& name, const std::optional<kit::Color>& tint) {
    std::optional<std::string> tintText;
    if (tint) tintText = Hexa::hexaString(*tint);
    return ImageCache::cachedImageWithKeyTintColorCreateBlock(
        name, tintText, [&] { return ImageTint::tintWithColor(bundleImageNamed(name), tint); });
}

kit::ImagePtr tintedIconNamed(const std::string& name) {
    return iconNamedTint(name, StyleSheet::sharedInstance()->player1Color());
}

kit::ImagePtr tintedPlayIcon() { return tintedIconNamed("play-icon"); }
kit::ImagePtr tintedRulesIcon() { return tintedIconNamed("rules-icon"); }
kit::ImagePtr tintedLocalIcon() { return tintedIconNamed("local-icon"); }
kit::ImagePtr tintedAIIcon() { return tintedIconNamed("ai-icon"); }
kit::ImagePtr tintedNewGameIcon() { return tintedIconNamed("new-game-icon"); }
kit::ImagePtr tintedAcceptIcon() { return tintedIconNamed("selected-icon"); }
kit::ImagePtr tintedDeclineIcon() { return tintedIconNamed("cancel-icon"); }

kit::ImagePtr twitterLogo() {
    return iconNamedTint("twitter-icon", ThemeHandler::sharedInstance()->player1OrHexaColor("#65ADFC"));
}

kit::ImagePtr facebookLogo() {
    return iconNamedTint("facebook-icon", ThemeHandler::sharedInstance()->player1OrHexaColor("#4960B3"));
}

kit::ImagePtr shareLogo() { return tintedIconNamed("share-icon"); }

kit::ImagePtr tintedLogo() {
    // The name from NameVariants is both the cache key and the bundle name that is loaded.
    std::string name = NameVariants::scaledImageName("velmora-logo");
    return ImageCache::cachedTintImageWithKeyCreateBlock(name,
                                                         [&] { return ImageTint::tint(bundleImageNamed(name)); });
}

kit::ImagePtr emptyImage() {
    static std::once_flag once;
    static kit::ImagePtr blank;
    // call_once makes the image on the first call only, even when calls race, and every later call
    // returns that same pointer.
    std::call_once(once, [] { blank = kit::Image::create({1, 1}, ScreenTraits::scale()); });
    return blank;
}

} // namespace velmora::Icons
