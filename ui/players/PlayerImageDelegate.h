#pragma once

namespace velmora {

class PlayerImage;

/// Told when a tappable avatar is tapped.
class PlayerImageDelegate {
public:
    virtual ~PlayerImageDelegate() = default;
    virtual void playerImageTapped(PlayerImage& playerImage) = 0;
};

} // namespace velmora
