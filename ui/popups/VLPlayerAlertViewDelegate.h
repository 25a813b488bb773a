#pragma once

#include "kit/graphics/Image.h"

#include <cstddef>

namespace velmora {

/// Gives a player popup's buttons their icons and hears their taps, by button index.
class VLPlayerAlertViewDelegate {
public:
    virtual ~VLPlayerAlertViewDelegate() = default;
    /// Asked for every button each time a player is set; none leaves the button without an icon.
    virtual kit::ImagePtr iconForButtonAtIndex(std::size_t index) = 0;
    virtual void buttonTappedAtIndex(std::size_t index) = 0;
    /// Asked once per button when the delegate is set.
    virtual bool shouldPlaySoundForButtonAtIndex(std::size_t /*index*/) { return true; }
};

} // namespace velmora
