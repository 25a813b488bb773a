/*
 * Extends the base popup with a player's avatar, a player title line under it and a column of icon
 * buttons, one per title given. `layoutSubviews` runs the base layout first, then stacks avatar,
 * player title and message and sizes the panel around the buttons. The player alert delegate
 * supplies icons and sound flags and hears taps by button index. A player that can supply a photo
 * is asked for one, which arrives later.
 */
#include "ui/popups/VLPlayerAlertView.h"

#include "core/game/Player.h"
#include "core/services/Services.h"
#include "kit/foundation/TextCase.h"
#include "kit/views/Label.h"
#include "ui/buttons/VLIconButton.h"
#include "ui/players/PlayerImage.h"
#include "ui/players/PlayerPhotoSource.h"
#include "ui/style/ScreenTraits.h"
#include "ui/style/StyleSheet.h"
#include "ui/style/ThemeHandler.h"
#include "ui/text/Fonts.h"
#include "ui/text/TitleText.h"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

double playerTitleFontSize() {
    return ScreenTraits::isTablet() ? 20 : 12;
}
// `std::round` sends halves away from zero: 2.5 becomes 3 and −2.5 becomes −3.
double roundHalfAway(double value) {
    return std::round(value);
}

} // namespace

// Button order is the index the delegate sees. Each action keeps the button's address to find that
// index again on tap.
VLPlayerAlertView::VLPlayerAlertView(const std::vector<std::string>& buttonTitles) {
    for (const auto& title : buttonTitles) {
        auto button = std::make_shared<VLIconButton>();
        button->setTitle(title);
        button->setTextColor(StyleSheet::sharedInstance()->textColor());
        button->setSize(VLIconButtonSizeSmall);
        const VLIconButton* tapped = button.get();
        button->addAction(kit::ControlEventTouchUpInside,
                          [this, tapped](kit::Control&) { buttonTapped(*tapped); });
        popupView()->addSubview(button);
        buttons_.push_back(button);
    }
}

const std::shared_ptr<kit::Label>& VLPlayerAlertView::playerTitleLabel() {
    // Made once and added to the panel; later calls return the same label.
    if (!playerTitleLabel_) {
        playerTitleLabel_ = std::make_shared<kit::Label>();
        playerTitleLabel_->setTextAlignment(kit::TextAlignment::Center);
        if (auto font = Fonts::titleFontWithSize(playerTitleFontSize())) playerTitleLabel_->setFont(*font);
        popupView()->addSubview(playerTitleLabel_);
    }
    return playerTitleLabel_;
}

const std::shared_ptr<PlayerImage>& VLPlayerAlertView::playerImage() {
    if (!playerImage_) {
        playerImage_ = PlayerImage::make();
        popupView()->addSubview(playerImage_);
    }
    return playerImage_;
}

// A null player leaves the avatar as it was, but icons and layout are still refreshed.
void VLPlayerAlertView::setPlayer(std::shared_ptr<Player> player) {
    player_ = std::move(player);
    if (player_) {
        playerImage()->setName(player_->shortTitle());
        playerImage()->setImageName(player_->imageName());
        auto color = ThemeHandler::sharedInstance()->playerColor(static_cast<unsigned>(player_->playerTurn()));
        playerImage()->setColor(color);
        // The message takes the player's colour only when the theme has one for that turn.
        if (color) messageLabel()->setTextColor(*color);
        requestPicture();
    }
    refreshButtonIcons();
    setNeedsLayout();
}

// The photo arrives later; a popup that is gone by then drops it.
void VLPlayerAlertView::requestPicture() {
    // Only players that are also photo sources are asked; the others keep text or icon.
    auto* source = dynamic_cast<PlayerPhotoSource*>(player_.get());
    if (!source) return;
    std::weak_ptr<kit::View> weak = weak_from_this();
    // Per the source's rules the callback may run now and again later, and the weak pointer lets a
    // popup that has gone drop the photo.
    source->retrieveNormalPicture([weak](kit::ImagePtr picture) {
        if (auto popup = std::static_pointer_cast<VLPlayerAlertView>(weak.lock()))
            popup->playerImage()->setImage(std::move(picture));
    });
}

// Reads the delegate at call time; `setPlayer` calls it, so the delegate must be set first for
// icons to show. No delegate or no icon removes the icon view.
void VLPlayerAlertView::refreshButtonIcons() {
    auto delegate = playerAlertViewDelegate();
    for (std::size_t index = 0; index < buttons_.size(); ++index) {
        auto icon = delegate ? delegate->iconForButtonAtIndex(index) : nullptr;
        if (icon)
            buttons_[index]->setIconImage(std::move(icon));
        else
            buttons_[index]->setIconView(nullptr);
    }
}

void VLPlayerAlertView::setPlayerTitle(const std::optional<std::string>& title) {
    // Stored upper case; none means layout falls back to the player's own title.
    playerTitle_ = title ? std::optional<std::string>(kit::uppercased(*title)) : std::nullopt;
    setNeedsLayout();
}

std::optional<kit::Color> VLPlayerAlertView::playerColor() const {
    // Order: a colour set here, else the theme colour of the player's turn, else none when there
    // is no player.
    if (playerColor_ || !player_) return playerColor_;
    // Without a colour of the owner's, the avatar keeps its side's colour rather than losing its disc.
    return ThemeHandler::sharedInstance()->playerColor(static_cast<unsigned>(player_->playerTurn()));
}

void VLPlayerAlertView::setPlayerColor(std::optional<kit::Color> color) {
    playerColor_ = color;
    setNeedsLayout();
}

void VLPlayerAlertView::setPlayerAlertViewDelegate(std::weak_ptr<VLPlayerAlertViewDelegate> delegate) {
    playerAlertViewDelegate_ = std::move(delegate);
    auto listener = playerAlertViewDelegate();
    // Without a delegate every button plays its sound.
    for (std::size_t index = 0; index < buttons_.size(); ++index)
        buttons_[index]->setShouldPlaySound(listener ? listener->shouldPlaySoundForButtonAtIndex(index)
                                                     : true);
}

void VLPlayerAlertView::setLoadingAtIndex(bool loading, std::size_t index) {
    // An index past the last button is ignored.
    if (index < buttons_.size()) buttons_[index]->setLoading(loading);
}

void VLPlayerAlertView::setMessage(const std::string& message) {
    VLAlertView::setMessage(message);
    // The base has set plain text; it is replaced by attributed text in the title font only when
    // those attributes can be built.
    auto font = Fonts::titleFontWithSize(playerTitleFontSize());
    if (auto text = TitleText::stringWithSubtitleAttributesColorFont(message, std::nullopt, font))
        messageLabel()->setAttributedText(*text);
}

void VLPlayerAlertView::buttonTapped(const VLIconButton& button) {
    auto listener = playerAlertViewDelegate();
    // With no delegate, or a button not found among this popup's own, the tap is dropped.
    if (!listener) return;
    auto found =
        std::find_if(buttons_.begin(), buttons_.end(),
                     [&](const std::shared_ptr<VLIconButton>& each) { return each.get() == &button; });
    if (found != buttons_.end())
        listener->buttonTappedAtIndex(static_cast<std::size_t>(found - buttons_.begin()));
}

void VLPlayerAlertView::refreshPlayerTitle(double width) {
    std::optional<std::string> text = playerTitle_;
    // An explicit title wins; otherwise the player's title, upper-cased. With neither, or without
    // attributes, the label keeps its old text.
    if (!text && player_) text = kit::uppercased(player_->title());
    if (!text) return;
    auto attributes = TitleText::subtitleAttributes(text, playerTitleFontSize(), playerColor(), width);
    if (attributes) playerTitleLabel()->setAttributedText(kit::AttributedString(*text, *attributes));
}

void VLPlayerAlertView::layoutSubviews() {
    VLAlertView::layoutSubviews();
    const double side = playerImageSize();
    const kit::Size m = margin();
    const kit::Size b = buttonMargin();
    const double width = popupView()->bounds().width();
    const double buttonHeight = VLIconButton::defaultHeight(VLIconButtonSizeSmall);

    auto font = Fonts::titleFontWithSize(playerTitleFontSize());
    // One line of the title font: cap height rounded up plus 1, e.g. 8.6 gives 10; no font gives
    // 1.
    const double line = (font ? std::ceil(font->capHeight()) : 0) + 1;
    const kit::Rect title = titleLabel()->frame();
    // Centred under the base's title: a 256-wide panel and an 80 avatar give x = 88.
    playerImage()->setFrame({roundHalfAway((width - side) / 2), title.maxY() + m.height, side, side});
    const double playerTitleY = playerImage()->frame().maxY() + m.height / 2;
    playerTitleLabel()->setFrame({m.width, playerTitleY, width - 2 * m.width, line});
    refreshPlayerTitle(width - 2 * m.width);
    // Applied on every layout, so a later `setPlayerColor` reaches the avatar once layout runs.
    playerImage()->setColor(playerColor());

    const double below = playerTitleY + line + m.height;
    kit::Rect message = messageLabel()->frame();
    // The message keeps the base's width and measured height and only moves down.
    messageLabel()->setFrame({message.x(), below, message.width(), message.height()});

    double y = below;
    double bottom = below;
    // Buttons stack one button margin apart; `bottom` tracks the last button's lower edge.
    for (const auto& button : buttons_) {
        button->setFrame({b.width, y, width - 2 * b.width, buttonHeight});
        bottom = y + buttonHeight;
        y += b.height + buttonHeight;
    }
    kit::Rect panel = popupView()->bounds();
    // Width stays as the base set it; the height ends one margin below the last button, or below
    // the player title without buttons.
    popupView()->setBounds({panel.x(), panel.y(), width, m.height + bottom});
}

} // namespace velmora
