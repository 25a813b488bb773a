/*
 * Builds a first-run screen of a logo, a message and two icon buttons, and forwards each button
 * tap to a weakly held delegate. viewDidLoad creates the views, refreshColors sets the logo image,
 * and viewDidLayoutSubviews places them. Layout centres the message and buttons as one block in
 * the height left below the logo. The logo's height comes from whatever image refreshColors last
 * set, or 0 if none. willTransitionForward fades the whole view in or out instead of returning
 * transition info.
 */
#include "tutorial/welcome/TutorialWelcomeViewController.h"

#include "core/services/Localization.h"
#include "core/services/Services.h"
#include "kit/views/Screen.h"
#include "ui/images/Icons.h"
#include "ui/style/ScreenTraits.h"
#include "ui/style/StyleSheet.h"
#include "ui/text/Fonts.h"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

// Spacing between the message and the first button, and between the two buttons.
constexpr double gap = 16;

// Rounds to whole points, with halves going away from zero, so the block's left and top edges land
// on whole values.
double wholeWelcomePoints(double value) {
    return std::round(value);
}

} // namespace

void TutorialWelcomeViewController::viewDidLoad() {
    VLViewController::viewDidLoad();
    const auto& root = view();
    logoImageView_ = std::make_shared<kit::ImageView>();
    logoImageView_->setContentMode(kit::ContentMode::Center);
    root->addSubview(logoImageView_);

    messageLabel_ = std::make_shared<kit::Label>();
    messageLabel_->setNumberOfLines(0);
    messageLabel_->setAttributedText(kit::AttributedString(
        Localization::sharedInstance().localizedString("tutorial_welcome_message"),
        {Fonts::textFontWithSize(ScreenTraits::isTablet() ? 16 : 14), StyleSheet::sharedInstance()->textColor()}));
    root->addSubview(messageLabel_);

    // makeButton adds each button to the view itself, so the two buttons sit above the label in
    // view order.
    tutorialButton_ = makeButton("learn-icon", "tutorial_welcome_button");
    skipButton_ = makeButton("skip-icon", "tutorial_skip_button");
}

std::shared_ptr<VLIconButton> TutorialWelcomeViewController::makeButton(const std::string& icon,
                                                                        const std::string& titleKey) {
    auto button = std::make_shared<VLIconButton>();
    button->setIconView(std::make_shared<kit::ImageView>(Icons::tintedIconNamed(icon)));
    button->setSize(VLIconButtonSizeMedium);
    button->setTitle(Localization::sharedInstance().localizedString(titleKey));
    // The action captures only a weak pointer, so a button never keeps its screen alive. The cast
    // back is needed because weak_from_this yields the base controller type, and once the screen
    // is gone a tap does nothing.
    std::weak_ptr<kit::ViewController> weak = weak_from_this();
    button->addAction(kit::ControlEventTouchUpInside, [weak](kit::Control& sender) {
        if (auto screen = std::dynamic_pointer_cast<TutorialWelcomeViewController>(weak.lock()))
            screen->buttonTapped(sender);
    });
    view()->addSubview(button);
    return button;
}

void TutorialWelcomeViewController::refreshColors() {
    VLViewController::refreshColors();
    // Does nothing until viewDidLoad has made the logo view.
    if (logoImageView_) logoImageView_->setImage(Icons::tintedLogo());
}

void TutorialWelcomeViewController::viewDidLayoutSubviews() {
    VLViewController::viewDidLayoutSubviews();
    // Nothing to place before viewDidLoad has built the views.
    if (!logoImageView_) return;
    const bool tablet = ScreenTraits::isTablet();
    const kit::Size size = view()->bounds().size;
    const double top = tablet ? 104 : 32;
    const auto& logo = logoImageView_->image();
    const double logoHeight = logo ? logo->size().height : 0;
    logoImageView_->setFrame({0, top, size.width, logoHeight});
    // The height below the logo: a 667-point phone view with a 100-point logo at 32 leaves 535.
    const double free = size.height - logoHeight - top;
    const double buttonHeight = VLIconButton::defaultHeight(VLIconButtonSizeMedium);
    const kit::Size screen = kit::Screen::sharedInstance().bounds().size;
    // On a phone the width comes from the screen's shorter side, not the view's, so it stays the
    // same after a rotation.
    const double width = tablet ? 360 : std::min(screen.width, screen.height) - 32;
    const double x = wholeWelcomePoints((size.width - width) / 2);
    const double textHeight = std::ceil(messageLabel_->sizeThatFits({width, 0}).height);
    const double block = 2 * (buttonHeight + gap) + textHeight;
    // The block's top is placed so that it sits midway in the free height. With buttons 50 high
    // and text 60, block = 2 × 66 + 60 = 192, and the top = 667 − round(363.5) = 303. That leaves
    // 171 points above and 172 below.
    messageLabel_->setFrame({x, size.height - wholeWelcomePoints((free + block) / 2), width, textHeight});
    tutorialButton_->setFrame({x, messageLabel_->frame().maxY() + gap, width, buttonHeight});
    skipButton_->setFrame({x, tutorialButton_->frame().maxY() + gap, width, buttonHeight});
}

std::optional<TransitionInfo>
TutorialWelcomeViewController::willTransitionForward(bool incoming, double duration,
                                                     const std::optional<TransitionInfo>&) {
    const auto& root = view();
    // An incoming screen is first made transparent without animation, so the fade always starts
    // from 0.
    if (incoming) kit::View::performWithoutAnimation([&] { root->setAlpha(0); });
    kit::View::animate(duration, [&] { root->setAlpha(incoming ? 1 : 0); });
    return std::nullopt;
}

void TutorialWelcomeViewController::buttonTapped(const kit::Control& sender) {
    auto delegate = this->delegate();
    if (!delegate) return;
    // The sender is matched by address against the two buttons; a tap does nothing when the
    // delegate is gone.
    if (&sender == tutorialButton_.get())
        delegate->showTutorial();
    else if (&sender == skipButton_.get())
        delegate->showMenu();
}

} // namespace velmora
