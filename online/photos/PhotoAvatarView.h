#pragma once

#include "kit/graphics/Image.h"
#include "kit/views/View.h"

#include <memory>
#include <string>

namespace velmora {

class PlayerImage;

/// A row of the photo screens: the local player's avatar, centred, in the first player's colour,
/// showing a photo or the initials.
class PhotoAvatarView : public kit::View {
public:
    static constexpr double kPhoneSide = 120;
    static constexpr double kTabletSide = 160;

    PhotoAvatarView();

    /// The row's height: the avatar and room for its ring.
    static double rowHeight();

    void setInitials(const std::string& initials);
    void setPhoto(kit::ImagePtr photo);
    void refreshColors();
    void layoutSubviews() override;

    const std::shared_ptr<PlayerImage>& playerImage() const { return playerImage_; }

private:
    static double side();

    std::shared_ptr<PlayerImage> playerImage_;
};

} // namespace velmora
