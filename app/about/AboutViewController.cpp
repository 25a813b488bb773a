/*
 * Builds and runs the about screen as one centred column inside a scroll view. viewDidLoad creates
 * every view and settles the column width. column() lists the views in order with the gap after
 * each, and viewDidLayoutSubviews walks that list top to bottom to set frames and the scroll
 * content height. Button taps open a program link with a web fallback, or the mail composer.
 * Rating also sets the hidden-theme flag in user defaults, which refreshRateButtonState reads each
 * time the screen appears; the credits music runs from appearance to disappearance.
 */
#include "app/about/AboutViewController.h"

#include "app/settings/TextHeight.h"
#include "core/services/Localization.h"
#include "core/services/Services.h"
#include "core/services/SoundManager.h"
#include "core/services/TextFormat.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/DeploymentSettings.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/host/Application.h"
#include "kit/views/ImageView.h"
#include "kit/views/Label.h"
#include "kit/views/ScrollView.h"
#include "ui/buttons/VLIconButton.h"
#include "ui/images/Icons.h"
#include "ui/style/ScreenTraits.h"
#include "ui/style/StyleSheet.h"
#include "ui/style/ThemeHandler.h"
#include "ui/text/Fonts.h"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

// Layout starts its running y here, above the first entry.
constexpr double kColumnTop = 24;
// Tablets get a fixed column width. Phones get the shorter screen side minus this margin, so a
// 375-wide screen gives 375 − 32 = 343.
constexpr double kTabletColumnWidth = 360;
constexpr double kPhoneColumnMargin = 32;

std::string localized(const std::string& key) {
    return Localization::sharedInstance().localizedString(key);
}

kit::ImagePtr tinted(const std::string& name, const std::optional<kit::Color>& tint) {
    return Icons::iconNamedTint(name, tint);
}

std::shared_ptr<kit::ImageView> pictureView(kit::ImagePtr image) {
    auto view = std::make_shared<kit::ImageView>(std::move(image));
    view->setContentMode(kit::ContentMode::Center);
    return view;
}

} // namespace

// The links are read once, at construction, so later changes to the deployment settings do not
// reach an existing screen.
AboutViewController::AboutViewController()
    : links_(AboutLinks::fromSettings(kit::DeploymentSettings::sharedInstance())) {
    setTitleKey("about");
}

// Labels wrap over any number of lines and fall back to black when the style sheet gives no
// colour. The text is the key's translation, which a caller may overwrite, as the version label
// does.
std::shared_ptr<kit::Label> AboutViewController::makeLabel(const std::string& key, double fontSize,
                                                           bool secondary) {
    auto label = std::make_shared<kit::Label>();
    label->setNumberOfLines(0);
    label->setTextAlignment(kit::TextAlignment::Center);
    if (auto font = Fonts::textFontWithSize(fontSize)) label->setFont(*font);
    auto sheet = StyleSheet::sharedInstance();
    label->setTextColor(
        (secondary ? sheet->secondaryTextColor() : sheet->textColor()).value_or(kit::Color::black()));
    label->setText(localized(key));
    return label;
}

// The lambda calls the member-function pointer on this controller through a raw this capture,
// which does not own the controller.
std::shared_ptr<VLIconButton> AboutViewController::makeButton(const std::string& key,
                                                              void (AboutViewController::*action)()) {
    auto button = std::make_shared<VLIconButton>();
    button->setSize(VLIconButtonSizeMedium);
    button->setTitle(localized(key));
    button->addAction(kit::ControlEventTouchUpInside, [this, action](kit::Control&) { (this->*action)(); });
    return button;
}

void AboutViewController::viewDidLoad() {
    VLScrollViewController::viewDidLoad();
    auto themes = ThemeHandler::sharedInstance();

    logoImageView_ = pictureView(Icons::tintedLogo());
    versionLabel_ = makeLabel("version", 14, true);
    // The "version" translation is used as a template and filled with the bundle's short version,
    // replacing the plain text makeLabel set.
    versionLabel_->setText(TextFormat::fill(localized("version"), {kit::Bundle::shortVersion()}));
    rateButton_ = makeButton("rate", &AboutViewController::rateTheGame);
    unlockedThemeLabel_ = makeLabel("unlocked_theme", 14, true);
    moonfinchTitleLabel_ = makeLabel("designed_and_developed_by", 14, false);
    moonfinchImageView_ = pictureView(tinted("about-logo", themes->lightOrHexaColor("#143051")));
    followUsButton_ = makeButton("follow_us", &AboutViewController::followUs);
    followUsButton_->setIconImage(Icons::twitterLogo());
    likeUsButton_ = makeButton("like_us", &AboutViewController::likeUs);
    likeUsButton_->setIconImage(Icons::facebookLogo());
    emailUsButton_ = makeButton("email_us", &AboutViewController::emailUs);
    emailUsButton_->setIconImage(tinted("mail-icon", themes->player1OrDefaultColor()));
    tamberloTitleLabel_ = makeLabel("sounds_designed_and_produced_by", 14, false);
    tamberloImageView_ = pictureView(tinted("tamberlo", themes->lightOrHexaColor("#030303")));
    tamberloWebsiteButton_ = makeButton("visit_his_website", &AboutViewController::visitTamberloWebsite);
    tamberloWebsiteButton_->setIconImage(tinted("link-icon", themes->player1OrDefaultColor()));
    thanksTitleLabel_ = makeLabel("thanks_title", 18, false);
    thanksLabel_ = makeLabel("thanks", 14, false);

    // The shorter side makes the phone column the same width whichever way the screen is turned.
    const double shorterSide = std::min(ScreenTraits::size().width, ScreenTraits::size().height);
    const double columnWidth =
        ScreenTraits::isTablet() ? kTabletColumnWidth : shorterSide - kPhoneColumnMargin;
    // defaultWidth_ is the width of every label and button and the width at which labels are
    // measured. It must be read before setScrollViewMaxWidth replaces the old limit it is compared
    // with.
    defaultWidth_ = std::min(scrollViewMaxWidth(), columnWidth);
    setScrollViewMaxWidth(columnWidth);
    // With no logo image the width is 0, so the forced width is simply the column width. It grows
    // only for a logo wider than the column.
    const double logoWidth = logoImageView_->image() ? logoImageView_->image()->size().width : 0;
    setScrollViewForcedWidth(std::max(logoWidth, columnWidth));

    // The views are added in column() order. Layout reads the same list, so adding or reordering a
    // row only means changing column().
    columnView_ = std::make_shared<kit::ScrollView>();
    setScrollView(columnView_);
    for (const auto& entry : column())
        columnView_->addSubview(entry.view);
}

// The views in column order, each paired with the gap below it. Both viewDidLoad and
// viewDidLayoutSubviews read this list. Before viewDidLoad, every pointer in it is empty.
std::vector<AboutViewController::ColumnEntry> AboutViewController::column() const {
    return {{logoImageView_, 8},       {versionLabel_, 32},        {rateButton_, 8},
            {unlockedThemeLabel_, 8},  {moonfinchTitleLabel_, 12}, {moonfinchImageView_, 16},
            {followUsButton_, 10},     {likeUsButton_, 10},        {emailUsButton_, 24},
            {tamberloTitleLabel_, 12}, {tamberloImageView_, 16},   {tamberloWebsiteButton_, 32},
            {thanksTitleLabel_, 16},   {thanksLabel_, 8}};
}

// Labels are measured for their text at defaultWidth_. Any other view, which among the column's
// non-image views means the icon buttons, gets the medium button height.
double AboutViewController::heightOf(const kit::View& view) const {
    if (auto* label = dynamic_cast<const kit::Label*>(&view))
        return TextHeight::heightOfTextInWidth(label->text(), label->font(), defaultWidth_);
    return VLIconButton::defaultHeight(VLIconButtonSizeMedium);
}

void AboutViewController::viewDidLayoutSubviews() {
    VLScrollViewController::viewDidLayoutSubviews();
    if (!columnView_) return;
    const double width = columnView_->bounds().size.width;
    double y = kColumnTop;
    // Starting at y = 24, a 100-high logo is placed at 24, and the version label at 24 + 100 + 8 =
    // 132.
    for (const auto& [view, spaceAfter] : column()) {
        kit::Size size;
        // Image views take their image's natural size, or zero with no image. Everything else is
        // defaultWidth_ wide.
        if (auto picture = std::dynamic_pointer_cast<kit::ImageView>(view))
            size = picture->image() ? picture->image()->size() : kit::Size{};
        else
            size = {defaultWidth_, heightOf(*view)};
        // Centres each view and rounds to whole points. A 343-wide scroll view and a 300-wide view
        // give x = round(21.5) = 22.
        const double x = std::round(static_cast<float>((width - size.width) / 2));
        view->setFrame({x, y, size.width, size.height});
        y += size.height + spaceAfter;
    }
    // The content height is the final y, so it includes the thanks label's trailing gap of 8.
    columnView_->setContentSize({width, y});
    // This runs only while the scroll view still has no height, as when layout comes before it has
    // been sized.
    if (columnView_->bounds().size.height == 0) refreshScrollViewLayout();
}

void AboutViewController::viewWillAppear(bool animated) {
    VLScrollViewController::viewWillAppear(animated);
    // The flag is read on each appearance, so the button matches the stored state even if it
    // changed while the screen was away.
    refreshRateButtonState();
}

void AboutViewController::viewDidAppear(bool animated) {
    VLScrollViewController::viewDidAppear(animated);
    // Without a sound manager nothing plays. viewWillDisappear stops the same credits track.
    if (auto sounds = Services::soundManager()) sounds->playCredits();
}

void AboutViewController::viewWillDisappear(bool animated) {
    VLScrollViewController::viewWillDisappear(animated);
    if (auto sounds = Services::soundManager()) sounds->stopCredits();
}

// Only one link is opened: the program link if the application can open it, otherwise the web
// page.
void AboutViewController::openAppLinkOrWebPage(const std::string& appLink, const std::string& webPage) {
    auto& application = kit::Application::sharedInstance();
    application.openURL(application.canOpenURL(appLink) ? appLink : webPage);
}

void AboutViewController::rateTheGame() {
    openAppLinkOrWebPage(links_.storeApp, links_.storeWeb);
    // Unlocked whether or not the player rates: the tap is the thanks.
    kit::UserDefaults::sharedInstance().setBool(ThemeHandler::kUnlockSecretThemeKey, true);
    // The refresh runs right away, so the button shows its unlocked state without waiting for the
    // next appearance.
    refreshRateButtonState();
}

void AboutViewController::followUs() {
    openAppLinkOrWebPage(links_.twitterApp, links_.twitterWeb);
}

void AboutViewController::likeUs() {
    openAppLinkOrWebPage(links_.facebookApp, links_.facebookWeb);
}

void AboutViewController::emailUs() {
    // Without a mail program the tap does nothing and shows the player no message.
    if (!kit::MailComposer::canSendMail()) return;
    // Each tap makes a new composer, which replaces any earlier one held here.
    mailComposer_ = std::make_shared<kit::MailComposer>();
    mailComposer_->setToRecipients({links_.contactEmail});
    // This is the shared_ptr aliasing constructor: it shares ownership with this controller but
    // points at its MailComposerDelegate base. shared_from_this requires that a shared_ptr already
    // owns the controller.
    mailComposer_->setMailComposeDelegate(std::shared_ptr<kit::MailComposerDelegate>(
        shared_from_this(), static_cast<kit::MailComposerDelegate*>(this)));
    // Held here while it runs: the delegate call drops the screen's reference.
    auto composer = mailComposer_;
    composer->present();
}

// The result and error are ignored, so sent, saved, cancelled and failed messages all end the same
// way.
void AboutViewController::mailComposeControllerDidFinishWithResultError(kit::MailComposer&,
                                                                        kit::MailComposeResult,
                                                                        const std::optional<std::string>&) {
    // The message lives on in the mail program; this screen is shown again as it was.
    mailComposer_.reset();
}

// Opened directly, with no program-link fallback.
void AboutViewController::visitTamberloWebsite() {
    kit::Application::sharedInstance().openURL(links_.soundDesignerWebsite);
}

// Returns at once if called before viewDidLoad has made the button, so the label is never touched
// while it is still empty.
void AboutViewController::refreshRateButtonState() {
    if (!rateButton_) return;
    const bool unlocked = kit::UserDefaults::sharedInstance().boolForKey(ThemeHandler::kUnlockSecretThemeKey);
    auto themes = ThemeHandler::sharedInstance();
    // When unlocked, the button shows "selected-icon" in the light text colour and becomes
    // selected. When locked, it shows "rate-icon" in player one's colour.
    if (unlocked)
        rateButton_->setIconImage(tinted("selected-icon", StyleSheet::sharedInstance()->lightTextColor()));
    else
        rateButton_->setIconImage(tinted("rate-icon", themes->player1OrDefaultColor()));
    rateButton_->setSelected(unlocked);
    // The note about the unlocked theme is visible only while the flag is set.
    unlockedThemeLabel_->setHidden(!unlocked);
}

} // namespace velmora
