/*
 * Builds the shared frame of every screen: a tap strip, a title layer and a back button, made in
 * viewDidLoad and placed in viewDidLayoutSubviews. A language observer registered at construction
 * calls refreshTexts, which turns the title key into a title through setTitle. setTitle stores the
 * title in upper case and fits it with refreshTitleLabel. Each time the screen is about to appear,
 * the back button's visibility is decided and the theme's colours are applied. That also draws a
 * title that was set before the title layer existed.
 */
#include "ui/screens/VLViewController.h"

#include "core/services/Localization.h"
#include "core/services/Services.h"
#include "core/services/SoundManager.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/TextCase.h"
#include "kit/layers/TextLayer.h"
#include "kit/layers/Transaction.h"
#include "kit/text/TextLayout.h"
#include "kit/views/BackButton.h"
#include "kit/views/Button.h"
#include "kit/views/NavigationController.h"
#include "kit/views/Screen.h"
#include "kit/views/TapGestureRecognizer.h"
#include "kit/views/View.h"
#include "ui/images/Icons.h"
#include "ui/style/StyleSheet.h"
#include "ui/text/TitleText.h"

#include <cmath>

namespace velmora {

VLViewController::VLViewController() {
    // Every posted language change calls refreshTexts on this screen, loaded or not, so
    // subclasses' overrides run too.
    languageObservation_ = kit::NotificationCenter::sharedInstance().addObserver(
        "LanguageChangedNotification", nullptr, [this](const kit::Notification&) { refreshTexts(); });
}

VLViewController::~VLViewController() = default;

void VLViewController::viewDidLoad() {
    kit::ViewController::viewDidLoad();
    // The title layer does not exist yet, so the title is only stored here; refreshColors draws it
    // when the screen is about to appear.
    refreshTexts();
    const auto& root = view();

    // The strip and the button may outlive the screen (a transition still shows them): they hold it
    // weakly.
    navTapView_ = std::make_shared<kit::View>();
    navTapView_->addGestureRecognizer(
        std::make_shared<kit::TapGestureRecognizer>([weak = weakSelf()](kit::GestureRecognizer&) {
            if (auto self = weak.lock()) self->navigationBarTapped();
        }));
    root->addSubview(navTapView_);

    titleLabel_ = kit::TextLayer::make();
    // The layer renders at the screen's scale.
    titleLabel_->setContentsScale(kit::Screen::sharedInstance().scale());
    titleLabel_->setAlignment(kit::TextAlignment::Center);
    titleLabel_->setName("title");
    root->layer()->addSublayer(titleLabel_);

    backButton_ = std::make_shared<kit::BackButton>();
    backButton_->addAction(kit::ControlEventTouchUpInside, [weak = weakSelf()](kit::Control&) {
        if (auto self = weak.lock()) self->dismiss();
    });
    root->addSubview(backButton_);
    // Above the title as well as the strip.
    root->layer()->insertSublayerAbove(backButton_->layer(), titleLabel_);
}

void VLViewController::viewWillAppear(bool animated) {
    kit::ViewController::viewWillAppear(animated);
    updateBackButtonVisibility();
    refreshColors();
}

std::weak_ptr<VLViewController> VLViewController::weakSelf() {
    // weak_from_this is empty unless a shared_ptr owns the screen; in that case the strip and
    // button actions do nothing.
    return std::static_pointer_cast<VLViewController>(weak_from_this().lock());
}

bool VLViewController::isLaterScreenOfStack() {
    auto* navigation = navigationController();
    // This is true only inside a stack and not as its first screen.
    return navigation && !navigation->viewControllers().empty() &&
           navigation->viewControllers().front().get() != this;
}

void VLViewController::updateBackButtonVisibility() {
    if (!backButton_) return;
    const bool firstOfItsStack = !isLaterScreenOfStack();
    // The button is hidden only on a screen that was not presented and is first in its stack or
    // outside any stack; a presented first screen shows the close icon.
    backButton_->setHidden(!presentingViewController() && firstOfItsStack);
}

bool VLViewController::isBackButtonVisible() const {
    return backButton_ && !backButton_->isHidden();
}

kit::Size VLViewController::measuredTitleSize() const {
    if (!titleLabel_) return {};
    // Unbounded: the width the text wants, not the width it has.
    kit::TextLayoutOptions options;
    // The title layer's font applies wherever the attributed string sets none.
    options.defaultFont = titleLabel_->font();
    return kit::TextLayout(titleLabel_->attributedString(), options).size();
}

void VLViewController::viewDidLayoutSubviews() {
    kit::ViewController::viewDidLayoutSubviews();
    if (!isViewLoaded()) return;
    const double width = view()->bounds().size.width;
    if (navTapView_) navTapView_->setFrame({0, 0, width, kTapStripHeight});
    if (backButton_) backButton_->setFrame({0, 0, kBackButtonSide, kBackButtonSide});
    if (!titleLabel_) return;

    const kit::Size measured = measuredTitleSize();
    kit::TransactionScope transaction;
    // The first placement must not fly in from the corner.
    kit::Transaction::setDisableActions(titleLabel_->bounds().size.height == 0);
    // With a width of 320, a title wider than 232 beside a visible button starts at x 38 and is
    // 282 wide; otherwise it spans the full width from x 0. A title 20 high gets y = round((52 −
    // 20) / 2) = 16.
    const bool shifted = measured.width > width - kTitleShiftThreshold && isBackButtonVisible();
    const double x = shifted ? kShiftedTitleX : 0;
    titleLabel_->setFrame(
        {x, std::round((kBackButtonSide - measured.height) / 2), width - x, measured.height});
}

void VLViewController::setTitle(std::optional<std::string> title) {
    // It is upper-cased before the base class stores it, so title() returns the upper-case form.
    if (title) title = kit::uppercased(*title);
    kit::ViewController::setTitle(std::move(title));
    refreshTitleLabel();
    // A new title may need a new place.
    if (isViewLoaded()) view()->setNeedsLayout();
}

void VLViewController::setTitleKey(std::optional<std::string> key) {
    titleKey_ = std::move(key);
    // The key is resolved at once. A null key leaves the current title as it is.
    refreshTexts();
}

void VLViewController::refreshTexts() {
    // Without a key, the title stays whatever setTitle last gave.
    if (titleKey_) setTitle(Localization::sharedInstance().localizedString(*titleKey_));
}

void VLViewController::refreshColors() {
    if (!isViewLoaded()) return;
    auto style = StyleSheet::sharedInstance();
    if (auto background = style->backgroundColor()) view()->setBackgroundColor(*background);
    // The icon depends on the stack position and is tinted with the theme's text colour.
    if (backButton_) backButton_->setImage(Icons::iconNamedTint(backImageName(), style->textColor()));
    refreshTitleLabel();
}

void VLViewController::refreshTitleLabel() {
    if (!title() || !titleLabel_ || !isViewLoaded()) return;
    const double width = view()->bounds().size.width;
    // For example, 375 − 50 = 325 points of room beside a visible back button.
    const double room = isBackButtonVisible() ? width - kTitleBackButtonAllowance : width;
    auto text = TitleText::stringWithMainTitleAttributesMaxWidthColor(title(), room,
                                                                      StyleSheet::sharedInstance()->textColor());
    // When TitleText returns nothing, the previous text stays.
    if (text) titleLabel_->setAttributedString(*text);
}

std::string VLViewController::backImageName() {
    return isLaterScreenOfStack() ? "back-icon" : "close-icon";
}

void VLViewController::dismiss() {
    Services::soundManager()->playBack();
    if (isLaterScreenOfStack()) {
        // Inside a stack this pops the screen; otherwise this screen was presented and is
        // dismissed.
        navigationController()->popViewControllerAnimated(true);
        return;
    }
    dismissViewControllerAnimated(true);
}

} // namespace velmora
