/*
 * Builds the base popup: a cover view sized to the key window whose background dims, with a panel
 * centred in it. The panel and its labels are made on first use. `layoutSubviews` stacks title and
 * message and sizes the panel, while `show`, `hide` and `dismiss` run their animations under a
 * phase. Each of these three steps bumps a transition counter, so only the latest one's completion
 * acts. A background tap, filtered to touches outside the panel, dismisses when allowed.
 */
#include "ui/popups/VLAlertView.h"

#include "core/services/Services.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/TextCase.h"
#include "kit/layers/Layer.h"
#include "kit/text/TextLayout.h"
#include "kit/views/Button.h"
#include "kit/views/Label.h"
#include "kit/views/Screen.h"
#include "kit/views/TapGestureRecognizer.h"
#include "kit/views/Window.h"
#include "ui/animation/VLAnimation.h"
#include "ui/images/Icons.h"
#include "ui/style/ScreenTraits.h"
#include "ui/style/StyleSheet.h"
#include "ui/text/Fonts.h"
#include "ui/text/LayerShadow.h"
#include "ui/text/TitleText.h"

#include <cmath>

namespace velmora {

/// Keeps the background tap away from touches on the panel.
class AlertBackgroundTapFilter : public kit::GestureRecognizerDelegate {
public:
    // Holds a plain reference; the alert owns the filter, so the filter never outlives it.
    explicit AlertBackgroundTapFilter(VLAlertView& alert)
        : alert_(alert) {}
    bool gestureRecognizerShouldReceiveTouch(kit::GestureRecognizer& recognizer,
                                             const kit::Touch& touch) override {
        return alert_.gestureRecognizerShouldReceiveTouch(recognizer, touch);
    }

private:
    VLAlertView& alert_; // owns this filter
};

namespace {

// Used for both dimming in and clearing out.
constexpr double kDimDuration = 0.25;
constexpr double kCloseButtonSide = 52;
constexpr double kMessageFontSize = 16;
const kit::Color kDimColor = kit::Color::gray(1.0 / 3, 0.4);

// Picks the tablet value only when the screen is a tablet; every spacing below goes through it.
double byIdiom(double phone, double tablet) {
    return ScreenTraits::isTablet() ? tablet : phone;
}

// Rounded up so a measured 37.2 points becomes 38 and the last line is not clipped.
double measuredHeight(const kit::AttributedString& text, double width) {
    kit::TextLayoutOptions options;
    options.width = width;
    return std::ceil(kit::TextLayout(text, options).exactSize().height);
}

} // namespace

VLAlertView::VLAlertView() {
    setAutoresizingMask(kit::AutoresizingFlexibleWidth | kit::AutoresizingFlexibleHeight);
    // Reaches the popup through the recogniser's attachment, which the popup's end clears.
    backgroundTap_ = std::make_shared<kit::TapGestureRecognizer>([](kit::GestureRecognizer& r) {
        // When the recogniser is not attached to a popup the cast yields null and the tap does
        // nothing.
        if (auto* self = dynamic_cast<VLAlertView*>(r.view())) self->backgroundTapped();
    });
    // The recogniser's delegate is this filter, which asks the popup whether a touch lies outside
    // the panel.
    backgroundTapFilter_ = std::make_shared<AlertBackgroundTapFilter>(*this);
    backgroundTap_->setDelegate(backgroundTapFilter_);
    addGestureRecognizer(backgroundTap_);
    orientationObservation_ = kit::NotificationCenter::sharedInstance().addObserver(
        kit::Window::kWillRotateNotification, nullptr, [this](const kit::Notification& note) {
            // A notification without an "orientation" entry is read as orientation 0.
            const auto orientation = static_cast<kit::Orientation>(
                note.userInfo.count("orientation") ? note.userInfo.at("orientation").asInt() : 0);
            rotatePopupWithOrientationAnimated(orientation, true);
        });

    // A square in the panel's top-right corner: on a phone x is 256 − 52 = 204. The flexible left
    // and bottom margins keep it in that corner as the panel grows.
    closeButton_ = std::make_shared<kit::Button>(
        kit::Rect{popupWidth() - kCloseButtonSide, 0, kCloseButtonSide, kCloseButtonSide});
    closeButton_->setImage(Icons::iconNamedTint("cancel-icon", StyleSheet::sharedInstance()->textColor()));
    closeButton_->setAutoresizingMask(kit::AutoresizingFlexibleLeftMargin |
                                      kit::AutoresizingFlexibleBottomMargin);
    closeButton_->addAction(kit::ControlEventTouchUpInside, [this](kit::Control&) { dismiss(); });
    closeButton_->setHidden(true);
    // The panel starts as tall as the close button until layout sizes it.
    popupView()->setBounds({0, 0, popupWidth(), closeButton_->frame().size.height});
    popupView()->addSubview(closeButton_);
    // Must follow the close button's creation, since this setter hides that button.
    setInteractiveDismissAllowed(false);
}

VLAlertView::~VLAlertView() = default;

double VLAlertView::popupWidth() {
    return byIdiom(256, 320);
}

kit::Size VLAlertView::margin() {
    const double side = byIdiom(16, 24);
    return {side, side};
}

kit::Size VLAlertView::buttonMargin() {
    return {byIdiom(16, 24), byIdiom(10, 12)};
}

kit::Size VLAlertView::playerImageMargin() {
    // Half again the margin, floored: 24 on a phone, 36 on a tablet.
    return {std::floor(1.5 * margin().width), margin().height};
}

double VLAlertView::playerImageSize() {
    // Two avatars with four margins across: phone (256 − 96) / 2 = 80, tablet (320 − 144) / 2 =
    // 88.
    return std::ceil((popupWidth() - 4 * playerImageMargin().width) / 2);
}

void VLAlertView::setTitle(const std::string& title) {
    title_ = kit::uppercased(title);
    setNeedsLayout();
}

void VLAlertView::setMessage(const std::string& message) {
    message_ = message;
    // Goes through the accessor, so setting a message also makes the panel and its label.
    messageLabel()->setText(message_);
}

const std::shared_ptr<kit::View>& VLAlertView::popupView() {
    // Made once and added to the cover; every later call returns the same panel.
    if (!popupView_) {
        popupView_ = std::make_shared<kit::View>();
        popupView_->layer()->setCornerRadius(byIdiom(4, 6));
        LayerShadow::setupShadow(*popupView_->layer());
        popupView_->setBackgroundColor(
            StyleSheet::sharedInstance()->backgroundColor().value_or(kit::Color::white()));
        addSubview(popupView_);
    }
    return popupView_;
}

const std::shared_ptr<kit::Label>& VLAlertView::titleLabel() {
    if (!titleLabel_) {
        titleLabel_ = std::make_shared<kit::Label>();
        titleLabel_->setTextAlignment(kit::TextAlignment::Center);
        titleLabel_->setNumberOfLines(0);
        titleLabel_->setTextColor(StyleSheet::sharedInstance()->textColor().value_or(kit::Color::black()));
        popupView()->addSubview(titleLabel_);
    }
    return titleLabel_;
}

const std::shared_ptr<kit::Label>& VLAlertView::messageLabel() {
    if (!messageLabel_) {
        messageLabel_ = std::make_shared<kit::Label>();
        if (auto font = Fonts::textFontWithSize(kMessageFontSize)) messageLabel_->setFont(*font);
        messageLabel_->setTextAlignment(kit::TextAlignment::Center);
        messageLabel_->setNumberOfLines(0);
        messageLabel_->setTextColor(StyleSheet::sharedInstance()->textColor().value_or(kit::Color::black()));
        popupView()->addSubview(messageLabel_);
    }
    return messageLabel_;
}

// The title label is framed even when there is no title, with height 0.
void VLAlertView::layoutSubviews() {
    kit::View::layoutSubviews();
    const kit::Size m = margin();
    const double contentWidth = popupWidth() - 2 * m.width;

    double titleHeight = 0;
    if (!title_.empty()) {
        // Title attributes that cannot be built fall back to empty ones rather than skipping the
        // title.
        auto attributes = TitleText::mainTitleAttributes(title_, byIdiom(18, 24), std::nullopt, contentWidth);
        kit::AttributedString text(title_, attributes.value_or(kit::TextAttributes{}));
        titleLabel()->setAttributedText(text);
        titleHeight = measuredHeight(text, contentWidth);
    }
    const kit::Size box = bounds().size;
    popupView()->setCenter({std::round(box.width / 2), std::round(box.height / 2)});
    titleLabel()->setFrame({m.width, m.height, contentWidth, titleHeight});

    // Phone example, margin 16, title 20, message 40: the message sits at 2·16 + 20 = 52 and the
    // panel is 32 + 20 + 16 + 40 = 108. Without a title the message starts at one margin.
    double height = 2 * m.height + titleHeight;
    if (!message_.empty()) {
        const double messageHeight =
            measuredHeight(kit::AttributedString(message_, {messageLabel()->font()}), contentWidth);
        const double y = title_.empty() ? m.height : 2 * m.height + titleHeight;
        messageLabel()->setFrame({m.width, y, contentWidth, messageHeight});
        height += m.height + messageHeight;
    }
    popupView()->setBounds({0, 0, popupWidth(), height});
}

// Returns silently when there is no key window, leaving the phase as it was.
void VLAlertView::show() {
    auto window = kit::Window::keyWindow();
    if (!window) return;
    const kit::Size panel = popupView()->bounds().size;
    const kit::Rect cover = window->bounds();
    setFrame(cover);
    // Centred and rounded: a 256-wide panel in a 375-wide window gets x = round(59.5) = 60.
    popupView()->setFrame({std::round((cover.size.width - panel.width) / 2),
                           std::round((cover.size.height - panel.height) / 2), panel.width, panel.height});
    rotatePopupWithOrientationAnimated(kit::Screen::sharedInstance().orientation(), false);

    // From here the window holds the popup, which keeps it alive after the static helpers drop
    // their pointer.
    window->addSubview(shared_from_this());
    setHidden(false);
    phase_ = Phase::Shown;
    const unsigned transition = ++transition_;
    // Clears the background without animation so the dim always fades in from clear, even after an
    // earlier show.
    performWithoutAnimation([this] { setBackgroundColor(kit::Color::clear()); });
    std::weak_ptr<kit::View> weak = weak_from_this();
    animate(
        kDimDuration, [this] { setBackgroundColor(kDimColor); },
        [weak, transition](bool) {
            auto self = std::static_pointer_cast<VLAlertView>(weak.lock());
            // A hide or dismiss started meanwhile bumps the counter, and `didShow` is then
            // skipped.
            if (self && self->transition_ == transition) self->didShow();
        });
    // Opacity is set to its end value before the appearance animation is added.
    popupView()->layer()->setOpacity(1);
    popupView()->layer()->addAnimation(VLAnimation::alertViewAppearance());
}

void VLAlertView::hide() {
    // Once a dismissal has begun, a hide cannot turn it into a keepable popup.
    if (phase_ == Phase::Dismissing || phase_ == Phase::Dismissed) return;
    takeAway(Phase::Hiding);
}

void VLAlertView::dismiss() {
    // One dismissal, one word to the delegate: a second dismiss is already under way or done.
    if (phase_ == Phase::Dismissing || phase_ == Phase::Dismissed) return;
    takeAway(Phase::Dismissing);
}

// Shared by hide and dismiss; the phase given decides what the completion does.
void VLAlertView::takeAway(Phase phase) {
    phase_ = phase;
    const unsigned transition = ++transition_;
    popupView()->layer()->setOpacity(0);
    popupView()->layer()->addAnimation(VLAnimation::alertViewDisappearance());
    std::weak_ptr<kit::View> weak = weak_from_this();
    animate(
        kDimDuration, [this] { setBackgroundColor(kit::Color::clear()); },
        [weak, transition](bool) {
            if (auto self = std::static_pointer_cast<VLAlertView>(weak.lock()))
                self->finishTakingAway(transition);
        });
}

void VLAlertView::finishTakingAway(unsigned transition) {
    // A show or another take-away started during this animation makes this completion stale.
    if (transition != transition_) return;
    if (phase_ == Phase::Hiding) {
        // A hidden popup stays in the window, so `show` can add it again and reuse it.
        setHidden(true);
        phase_ = Phase::Hidden;
        return;
    }
    if (phase_ != Phase::Dismissing) return;
    phase_ = Phase::Dismissed;
    // Removal may drop the window's reference, the last one; this keeps the popup alive until the
    // delegate has been told.
    auto keepAlive = shared_from_this();
    removeFromSuperview();
    if (auto listener = delegate()) listener->alertViewDidDismiss(*this);
}

void VLAlertView::setInteractiveDismissAllowed(bool allowed) {
    interactiveDismissAllowed_ = allowed;
    // Popups close through their own buttons or the background; the close button stays out of sight.
    closeButton_->setHidden(true);
}

void VLAlertView::backgroundTapped() {
    if (interactiveDismissAllowed_) dismiss();
}

bool VLAlertView::performEscape() {
    // Acts only on a shown popup, and only where a background tap would dismiss. Returning true in
    // every phase keeps the key from the screen behind.
    if (phase_ == Phase::Shown) backgroundTapped();
    return true;
}

bool VLAlertView::gestureRecognizerShouldReceiveTouch(kit::GestureRecognizer&, const kit::Touch& touch) {
    const kit::View& panel = *popupView();
    // The touch is measured in the panel's own coordinates, so only touches outside its bounds
    // reach the background tap.
    return !panel.bounds().contains(touch.locationInView(&panel));
}

void VLAlertView::rotatePopupWithOrientationAnimated(kit::Orientation, bool) {}

} // namespace velmora
