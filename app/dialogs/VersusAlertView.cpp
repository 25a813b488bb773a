#include "app/dialogs/VersusAlertView.h"

#include "app/dialogs/VersusLabel.h"
#include "core/services/Localization.h"
#include "core/services/Services.h"
#include "kit/views/Label.h"
#include "ui/players/PlayerImage.h"
#include "ui/style/StyleSheet.h"

#include <algorithm>
#include <cmath>

namespace velmora {

std::shared_ptr<NewGameAlertViewDelegate> VersusAlertView::newGameDelegate() const {
    return std::dynamic_pointer_cast<NewGameAlertViewDelegate>(delegate());
}

void VersusAlertView::buildVersusRow(const std::string& opponentIconName) {
    auto style = StyleSheet::sharedInstance();
    p1Image_ = PlayerImage::make();
    p1Image_->setName(Localization::sharedInstance().localizedString("short_player_1"));
    p1Image_->setColor(style->player1Color());
    popupView()->addSubview(p1Image_);
    vsLabel_ = makeVersusLabel();
    popupView()->addSubview(vsLabel_);
    p2Image_ = PlayerImage::make();
    p2Image_->setImageName(opponentIconName);
    p2Image_->setColor(style->player2Color());
    popupView()->addSubview(p2Image_);
}

double VersusAlertView::layoutVersusRow() {
    const double pm = playerImageMargin().width;
    const double width = popupView()->bounds().width();
    // The avatars give up a little of their size so that a long word ("contre", "gegen") keeps clear
    // of both at its own size.
    const double side =
        std::min(playerImageSize(), std::floor((width - 2 * pm - versusWordWidth() - 2 * kVersusGap) / 2));
    const double y = titleLabel()->frame().maxY() + margin().height;
    p1Image_->setFrame({pm, y, side, side});
    p2Image_->setFrame({width - side - pm, y, side, side});
    // The word keeps clear of both avatars: in some languages it is long enough to reach them.
    vsLabel_->setFrame(
        {p1Image_->frame().maxX() + kVersusGap, y, width - 2 * side - 2 * pm - 2 * kVersusGap, side});
    fitVersusLabel(*vsLabel_);
    return p1Image_->frame().maxY();
}

} // namespace velmora
