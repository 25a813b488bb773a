/*
 * Builds and runs the new-game popup. make() constructs the popup and then calls build(), which
 * sets the title, adds the versus row with a matching icon, creates the three buttons and
 * subscribes to online status changes. Every button tap reaches buttonTapped. That method either
 * swaps this popup for the computer-game dialog or reports the chosen mode to the new-game
 * delegate. The observation keeps the online button's spinner and enabled state in step with the
 * online status, and layoutSubviews stacks the buttons under the versus row and sizes the panel to
 * fit them.
 */
#include "app/dialogs/NewGameAlertView.h"

#include "app/dialogs/AIAlertView.h"
#include "core/services/Localization.h"
#include "core/services/Services.h"
#include "core/store/GameMode.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/views/Label.h"
#include "online/center/OnlineCenter.h"
#include "ui/buttons/VLIconButton.h"
#include "ui/images/Icons.h"

namespace velmora {

// Construction and build are separate because build calls shared_from_this, which needs an owning
// shared_ptr to exist first.
std::shared_ptr<NewGameAlertView> NewGameAlertView::make() {
    auto dialog = std::make_shared<NewGameAlertView>();
    dialog->build();
    return dialog;
}

NewGameAlertView::NewGameAlertView() = default;

void NewGameAlertView::build() {
    setTitle(Localization::sharedInstance().localizedString("new_game"));
    setInteractiveDismissAllowed(true);
    buildVersusRow("matching-in-progress");

    gameCenterButton_ = makeButton(Icons::bundleImageNamed("game-center-icon"), "game_center");
    localButton_ = makeButton(Icons::tintedLocalIcon(), "local");
    aiButton_ = makeButton(Icons::tintedAIIcon(), "ai");

    // The closure holds only a weak pointer, so the subscription does not keep the popup alive,
    // and the callback does nothing once the popup is gone. The status is read again from the
    // center instead of from the notification.
    std::weak_ptr<NewGameAlertView> weak = std::static_pointer_cast<NewGameAlertView>(shared_from_this());
    auto center = OnlineCenter::sharedInstance();
    onlineStatusObservation_ = kit::NotificationCenter::sharedInstance().addObserver(
        OnlineCenter::kStatusDidChangeNotification, center.get(), [weak](const kit::Notification&) {
            if (auto self = weak.lock()) self->onlineStatusChanged(OnlineCenter::sharedInstance()->onlineStatus());
        });
    // Applies the current status once right away, so the button is correct before any notification
    // arrives.
    onlineStatusChanged(center->onlineStatus());
}

std::shared_ptr<VLIconButton> NewGameAlertView::makeButton(kit::ImagePtr icon, const char* titleKey) {
    auto button = std::make_shared<VLIconButton>();
    button->setSize(VLIconButtonSizeSmall);
    button->setIconImage(std::move(icon));
    button->setTitle(Localization::sharedInstance().localizedString(titleKey));
    VLIconButton* raw = button.get();
    // The button passes itself back by address, and buttonTapped tells the three buttons apart by
    // comparing that address with the members.
    button->addAction(kit::ControlEventTouchUpInside, [this, raw](kit::Control&) { buttonTapped(*raw); });
    popupView()->addSubview(button);
    return button;
}

// Setup states show a spinner, and the settled states hide it. Cancelled also latches
// onlineCancelled_, so a later Authenticated status still leaves the button disabled. Any other
// status leaves the spinner as it was but still reapplies the latch.
void NewGameAlertView::onlineStatusChanged(OnlineStatus status) {
    switch (status) {
    case OnlineStatusNone:
    case OnlineStatusSettingUp:
        gameCenterButton_->setLoading(true);
        break;
    case OnlineStatusAuthenticationPending:
    case OnlineStatusAuthenticated:
    case OnlineStatusSignInFailed:
        gameCenterButton_->setLoading(false);
        break;
    case OnlineStatusCancelled:
        gameCenterButton_->setLoading(false);
        onlineCancelled_ = true;
        break;
    default:
        break;
    }
    // Ending the spinner enables the button again, which must not undo a cancelled sign-in.
    if (onlineCancelled_) gameCenterButton_->setEnabled(false);
}

void NewGameAlertView::buttonTapped(VLIconButton& button) {
    auto listener = newGameDelegate();
    // The computer button skips the delegate check: it passes the same delegate to the
    // computer-game dialog, which reports the final choice itself.
    if (&button == aiButton_.get()) {
        // Keep this popup alive until the next one is up: dismissing may release it.
        auto keep = shared_from_this();
        dismiss();
        auto next = AIAlertView::make();
        next->setDelegate(delegate());
        next->show();
        return;
    }
    // Without a new-game delegate, the online and local buttons do nothing.
    if (!listener) return;
    // Any button other than the online one maps to GameModeLocal. aiFirst false, the default level
    // and the delay are still passed, though they only matter against the computer.
    const std::uint64_t mode = &button == gameCenterButton_.get() ? GameModeOnline : GameModeLocal;
    listener->newGameTappedModeAiFirstAiLevelAiDelay(&button, mode, false, kDefaultAiLevel, kAiDelay);
}

// Worked example with rowBottom 120, m 16, h 44 and b.height 8: online is at y 136, local at 188,
// computer at 240, and the panel height is 284 + 16 = 300.
void NewGameAlertView::layoutSubviews() {
    VersusAlertView::layoutSubviews();
    const double m = margin().height;
    const kit::Size b = buttonMargin();
    const double h = VLIconButton::defaultHeight(VLIconButtonSizeSmall);
    const double width = popupView()->bounds().width();
    // The row is placed after the base class's layout, and the first button starts one margin
    // below the row's bottom.
    const double rowBottom = layoutVersusRow();
    const double buttonWidth = width - 2 * b.width;
    gameCenterButton_->setFrame({b.width, rowBottom + m, buttonWidth, h});
    localButton_->setFrame({b.width, gameCenterButton_->frame().maxY() + b.height, buttonWidth, h});
    aiButton_->setFrame({b.width, localButton_->frame().maxY() + b.height, buttonWidth, h});
    // The panel's height comes from the last button's frame, so all the buttons must be placed
    // before this line.
    popupView()->setBounds({0, 0, width, aiButton_->frame().maxY() + m});
}

} // namespace velmora
