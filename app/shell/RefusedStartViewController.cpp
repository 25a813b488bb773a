/*
 * The refusal screen. viewDidLoad builds a content view that reacts to Escape and holds a logo,
 * the wrapped reason and a Close button; Escape and the button both run the close action.
 * refreshColors sets the logo and the reason's text in the current theme. viewDidLayoutSubviews
 * stacks the three in a centred column.
 */
#include "app/shell/RefusedStartViewController.h"

#include "kit/views/Button.h"
#include "kit/views/EscapeHandlerView.h"
#include "kit/views/ImageView.h"
#include "kit/views/Label.h"
#include "ui/buttons/VLIconButton.h"
#include "ui/images/Icons.h"
#include "ui/style/ScreenTraits.h"
#include "ui/style/StyleSheet.h"
#include "ui/text/Fonts.h"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {
constexpr double kRefusalGap = 24;
constexpr double kRefusalMargin = 16;
} // namespace

RefusedStartViewController::RefusedStartViewController(std::string reason, std::string closeTitle,
                                                       std::function<void()> close)
    : reason_(std::move(reason))
    , closeTitle_(std::move(closeTitle))
    , close_(std::move(close)) {}

void RefusedStartViewController::viewDidLoad() {
    VLViewController::viewDidLoad();
    // The first screen of a window of its own: there is nothing to go back to.
    if (backButton()) backButton()->removeFromSuperview();
    // Cleared after removal, so the base controller no longer refers to a back button.
    setBackButton(nullptr);

    content_ = std::make_shared<kit::EscapeHandlerView>();
    // Escape does what Close does; with no close action, nothing happens.
    content_->setEscapeHandler([close = close_] {
        if (close) close();
    });
    view()->addSubview(content_);

    logoImageView_ = std::make_shared<kit::ImageView>();
    logoImageView_->setContentMode(kit::ContentMode::Center);
    content_->addSubview(logoImageView_);

    reasonLabel_ = std::make_shared<kit::Label>();
    reasonLabel_->setNumberOfLines(0);
    reasonLabel_->setTextAlignment(kit::TextAlignment::Center);
    content_->addSubview(reasonLabel_);

    closeButton_ = std::make_shared<VLIconButton>();
    closeButton_->setIconView(std::make_shared<kit::ImageView>(Icons::tintedIconNamed("close-icon")));
    closeButton_->setSize(VLIconButtonSizeMedium);
    closeButton_->setTitle(closeTitle_);
    closeButton_->addAction(kit::ControlEventTouchUpInside, [close = close_](kit::Control&) {
        if (close) close();
    });
    content_->addSubview(closeButton_);
}

void RefusedStartViewController::refreshColors() {
    VLViewController::refreshColors();
    // Each view is guarded, so a call before viewDidLoad changes none of them.
    if (logoImageView_) logoImageView_->setImage(Icons::tintedLogo());
    if (reasonLabel_)
        reasonLabel_->setAttributedText(
            kit::AttributedString(reason_, {Fonts::textFontWithSize(ScreenTraits::isTablet() ? 16 : 14),
                                            StyleSheet::sharedInstance()->textColor().value_or(kit::Color::black())}));
}

void RefusedStartViewController::viewDidLayoutSubviews() {
    VLViewController::viewDidLayoutSubviews();
    // Nothing to place before viewDidLoad has built the content.
    if (!content_) return;
    const kit::Size size = view()->bounds().size;
    content_->setFrame(view()->bounds());
    // The column is at most 360 wide and keeps a 16 margin on phones. For example, a width of 320
    // gives min(288, 360) = 288 and x = 16, while a width of 414 gives 360 and x = 27.
    const double width = ScreenTraits::isTablet() ? 360 : std::min(size.width - 2 * kRefusalMargin, 360.0);
    const double x = std::round((size.width - width) / 2);
    const auto& logo = logoImageView_->image();
    // Without a logo image, the logo takes no height.
    const double logoHeight = logo ? logo->size().height : 0;
    // Measured at the column width and rounded up to whole points.
    const double textHeight = std::ceil(reasonLabel_->sizeThatFits({width, 0}).height);
    const double buttonHeight = VLIconButton::defaultHeight(VLIconButtonSizeMedium);
    const double block = logoHeight + kRefusalGap + textHeight + kRefusalGap + buttonHeight;
    // For example, a height of 568 with a logo of 100, text of 60 and a button of 44 gives a block
    // of 252, so top = 158. A block taller than the view starts at 16 and runs past the bottom.
    const double top = std::max(kRefusalMargin, std::round((size.height - block) / 2));
    // The logo spans the full width; its centre content mode keeps the image in the middle.
    logoImageView_->setFrame({0, top, size.width, logoHeight});
    reasonLabel_->setFrame({x, logoImageView_->frame().maxY() + kRefusalGap, width, textHeight});
    closeButton_->setFrame({x, reasonLabel_->frame().maxY() + kRefusalGap, width, buttonHeight});
}

} // namespace velmora
