/*
 * Lays out one player image with a side chosen by device, centred in the row, and passes the
 * initials, the photo and the first player's colour on to it.
 */
#include "online/photos/PhotoAvatarView.h"

#include "ui/players/PlayerImage.h"
#include "ui/style/ScreenTraits.h"
#include "ui/style/StyleSheet.h"

#include <cmath>

namespace velmora {

PhotoAvatarView::PhotoAvatarView() : playerImage_(PlayerImage::make()) {
    addSubview(playerImage_);
    refreshColors();
}

double PhotoAvatarView::side() {
    return ScreenTraits::isTablet() ? kTabletSide : kPhoneSide;
}

// On a phone the side 120 gives exactly 140; on a tablet 160 gives 186.67, rounded up to 187.
double PhotoAvatarView::rowHeight() {
    // The ring reaches a twelfth of the side beyond the disc.
    return std::ceil(side() * 7 / 6);
}

void PhotoAvatarView::setInitials(const std::string& initials) {
    playerImage_->setName(initials);
}

void PhotoAvatarView::setPhoto(kit::ImagePtr photo) {
    playerImage_->setImage(std::move(photo));
}

void PhotoAvatarView::refreshColors() {
    playerImage_->setColor(StyleSheet::sharedInstance()->player1Color());
    playerImage_->refreshColors();
}

void PhotoAvatarView::layoutSubviews() {
    kit::View::layoutSubviews();
    const double s = side();
    const auto box = bounds();
    // Offsets are rounded to whole points: in a 320-wide row a 120 side starts at x 100.
    playerImage_->setFrame({std::round((box.width() - s) / 2), std::round((box.height() - s) / 2), s, s});
}

} // namespace velmora
