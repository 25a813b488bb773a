#pragma once

#include <optional>
#include <string>

#include "kit/graphics/Color.h"
#include "kit/graphics/Image.h"

namespace velmora::Icons {

/// A bundle image at the screen's scale, the tablet's own drawing ("~ipad") first on the tablet.
kit::ImagePtr bundleImageNamed(const std::string& name);

/// A bundle icon recoloured (through the image cache); with no colour, untinted.
kit::ImagePtr iconNamedTint(const std::string& name, const std::optional<kit::Color>& tint);
/// Recoloured with the theme's player 1 colour.
kit::ImagePtr tintedIconNamed(const std::string& name);
kit::ImagePtr tintedPlayIcon();
kit::ImagePtr tintedRulesIcon();
kit::ImagePtr tintedLocalIcon();
kit::ImagePtr tintedAIIcon();
kit::ImagePtr tintedNewGameIcon();
kit::ImagePtr tintedAcceptIcon();
kit::ImagePtr tintedDeclineIcon();
/// The social-network logos: their own colours in light themes, player 1's in dark ones.
kit::ImagePtr twitterLogo();
kit::ImagePtr facebookLogo();
kit::ImagePtr shareLogo();
/// The game's logo in player 1's colour, at the size for the screen in use.
kit::ImagePtr tintedLogo();
/// One shared fully transparent image of 1 × 1 point.
kit::ImagePtr emptyImage();

} // namespace velmora::Icons
