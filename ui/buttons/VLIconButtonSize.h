#pragma once

namespace velmora {

/// The three size classes of icon buttons; each fixes height, font size and title margin per idiom.
enum VLIconButtonSize : unsigned {
    VLIconButtonSizeSmall = 0,
    VLIconButtonSizeMedium = 1,
    VLIconButtonSizeLarge = 2,
};

} // namespace velmora
