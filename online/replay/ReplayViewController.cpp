/*
 * Screen that stores a finished game's replay and then plays it, with buttons to copy, open or
 * mail its page link. On appearing it uploads the game's document unless the game is already
 * marked uploaded. A successful upload makes refreshViews start a download, and the downloaded
 * document becomes frames for ReplayPlayerView. The flags replayUploaded_, replayLoaded_ and
 * loading_ and the optional error_ decide what refreshViews shows: the player, the share buttons,
 * or the error text with a retry button. Store answers reach the screen through a weak pointer, so
 * a closed screen ignores them.
 */
#include "online/replay/ReplayViewController.h"

#include "core/game/Player.h"
#include "core/replay/GameExport.h"
#include "core/replay/ReplayEnvironment.h"
#include "core/services/Analytics.h"
#include "core/services/Localization.h"
#include "core/services/Services.h"
#include "core/services/TextFormat.h"
#include "core/store/GameStore.h"
#include "game_screen/gameover/GameOverHelper.h"
#include "kit/cloud/CloudError.h"
#include "kit/foundation/Log.h"
#include "kit/host/Application.h"
#include "kit/host/Pasteboard.h"
#include "kit/layers/TextLayer.h"
#include "kit/telemetry/CrashReporter.h"
#include "kit/views/ActivityIndicatorView.h"
#include "kit/views/Label.h"
#include "online/replay/OnlineReplayEnvironment.h"
#include "online/replay/ReplayFrames.h"
#include "online/replay/ReplayPlayerView.h"
#include "online/replay/ReplayStore.h"
#include "ui/banner/NotificationView.h"
#include "ui/buttons/VLIconButton.h"
#include "ui/images/Icons.h"
#include "ui/popups/VLAlertView.h"
#include "ui/style/StyleSheet.h"
#include "ui/style/ThemeHandler.h"
#include "ui/text/Fonts.h"
#include "ui/text/NameVariants.h"

#include <cmath>
#include <sstream>

namespace velmora {

namespace {

constexpr double kShareGap = 8;

std::string localized(const std::string& key) {
    return Localization::sharedInstance().localizedString(key);
}

kit::Error noReplayError() {
    // Reported when the download brings back no document.
    return kit::Error{"velmora.replay", 2, "the stored replay could not be read"};
}

} // namespace

ReplayViewController::ReplayViewController(std::weak_ptr<VLAlertView> alertView, std::shared_ptr<Game> game,
                                           bool invert)
    : alertView_(std::move(alertView))
    , game_(std::move(game))
    , invert_(invert)
    , link_(ReplayLink::fromSettings()) {
    // A game already marked uploaded skips the upload and goes straight to loading.
    replayUploaded_ = game_ && game_->isUploaded();
    // A copy: the stored document keeps its own players and theme.
    if (game_) {
        // Players are set for the side being viewed, and the current theme is added before the
        // document is uploaded.
        pageDocument_ = game_->exportDictionary();
        GameExport::setPlayersGameInvert(pageDocument_, *game_, invert_);
        GameExport::setTheme(pageDocument_);
    }
    setTitleKey("replay");
}

ReplayViewController::~ReplayViewController() = default;

std::weak_ptr<ReplayViewController> ReplayViewController::weakSelf() {
    // shared_from_this requires the controller to be owned by a shared_ptr, as the factory in
    // install makes it.
    return std::static_pointer_cast<ReplayViewController>(shared_from_this());
}

void ReplayViewController::install() {
    // Online replays name the players by alias and are seen from the local player's side.
    ReplayEnvironment::install(std::make_shared<OnlineReplayEnvironment>());
    // Game-over screens make replay screens through this factory, each owned by a shared_ptr,
    // which weakSelf and the mail delegate rely on.
    GameOverHelper::setReplayScreenFactory([](std::weak_ptr<VLAlertView> alert, std::shared_ptr<Game> game,
                                              bool invert) -> kit::ViewControllerPtr {
        return std::make_shared<ReplayViewController>(std::move(alert), std::move(game), invert);
    });
}

std::shared_ptr<VLIconButton> ReplayViewController::makeShareButton(void (ReplayViewController::*action)()) {
    auto button = std::make_shared<VLIconButton>();
    button->setSize(VLIconButtonSizeSmall);
    // The button captures this and calls the given member function on a tap.
    button->addAction(kit::ControlEventTouchUpInside, [this, action](kit::Control&) { (this->*action)(); });
    return button;
}

std::vector<std::shared_ptr<VLIconButton>> ReplayViewController::shareButtons() const {
    // The order here is copy, open, mail; layout and refresh both go through this list.
    return {copyLinkButton_, openInBrowserButton_, mailButton_};
}

void ReplayViewController::viewDidLoad() {
    VLViewController::viewDidLoad();
    playerView_ = std::make_shared<ReplayPlayerView>();
    // Inserted at index 0 so the spinner, buttons and labels added after it draw on top.
    view()->insertSubviewAt(playerView_, 0);

    activityView_ = std::make_shared<kit::ActivityIndicatorView>(kit::ActivityIndicatorStyle::WhiteLarge);
    view()->addSubview(activityView_);

    copyLinkButton_ = makeShareButton(&ReplayViewController::copyLinkTapped);
    openInBrowserButton_ = makeShareButton(&ReplayViewController::openInBrowserTapped);
    mailButton_ = makeShareButton(&ReplayViewController::mailTapped);
    for (const auto& button : shareButtons())
        view()->addSubview(button);

    errorLabel_ = std::make_shared<kit::Label>();
    errorLabel_->setNumberOfLines(0);
    errorLabel_->setTextAlignment(kit::TextAlignment::Left);
    if (auto font = Fonts::textFontWithSize(16)) errorLabel_->setFont(*font);
    view()->addSubview(errorLabel_);
    shareBanner_ = std::make_shared<NotificationView>();
    view()->addSubview(shareBanner_);

    retryButton_ = std::make_shared<VLIconButton>();
    retryButton_->setSize(VLIconButtonSizeMedium);
    retryButton_->addAction(kit::ControlEventTouchUpInside, [this](kit::Control&) { retryTapped(); });
    view()->addSubview(retryButton_);

    // Texts and colors come first, then refreshViews sets which views show for the current state.
    refreshTexts();
    refreshColors();
    refreshViews();
}

void ReplayViewController::refreshTexts() {
    VLViewController::refreshTexts();
    // errorLabel_ is made in viewDidLoad after the player view and share buttons, so while it is
    // null only the base-class part is refreshed.
    if (!errorLabel_) return;
    copyLinkButton_->setTitle(localized("copy_replay_link"));
    openInBrowserButton_->setTitle(localized("open_replay_page"));
    mailButton_->setTitle(localized("mail_replay"));
    errorLabel_->setText(localized("upload_error_text"));
    retryButton_->setTitle(localized("retry_upload_replay"));
    playerView_->refreshTexts();
}

void ReplayViewController::refreshColors() {
    VLViewController::refreshColors();
    if (!errorLabel_) return;
    auto sheet = StyleSheet::sharedInstance();
    const kit::Color text = sheet->textColor().value_or(kit::Color::black());
    activityView_->setColor(text);
    errorLabel_->setTextColor(text);
    if (shareBanner_) shareBanner_->refreshColors();
    copyLinkButton_->setIconImage(Icons::tintedIconNamed("link-icon"));
    openInBrowserButton_->setIconImage(Icons::shareLogo());
    mailButton_->setIconImage(Icons::tintedIconNamed("mail-icon"));
    retryButton_->setIconImage(Icons::tintedIconNamed("replay-large-icon"));
    for (const auto& button : shareButtons())
        button->refreshColors();
    retryButton_->refreshColors();
    playerView_->refreshColors();
}

void ReplayViewController::viewDidLayoutSubviews() {
    VLViewController::viewDidLayoutSubviews();
    if (!playerView_) return;
    const kit::Rect area = view()->bounds();
    const double width = area.size.width;
    const double height = area.size.height;
    // Content starts below the title label, or at the top when there is none.
    const double t = titleLabel() ? titleLabel()->frame().maxY() : 0;
    const double h = VLIconButton::defaultHeight(VLIconButtonSizeMedium);

    const kit::Size spinner = activityView_->bounds().size;
    activityView_->setFrame({std::round((width - spinner.width) / 2),
                             std::round((height - spinner.height) / 2), spinner.width, spinner.height});
    // The share row sits 16 points above the bottom, inset 16 points on each side.
    const kit::Rect shareRow{16, height - 16 - h, width - 32, h};
    const double shareTop = layOutShareButtons(shareRow);
    // The player fills the space from 16 under the title to 16 above the highest share row, so a
    // two-row share layout shrinks it.
    playerView_->setFrame({0, t + 16, width, shareTop - 16 - (t + 16)});
    // The error text runs from just under the title to 32 points above the share row, whose place
    // the retry button takes.
    errorLabel_->setFrame({16, t + 8, width - 32, shareRow.origin.y - (t + 8) - 32});
    retryButton_->setFrame(shareRow);
}

bool ReplayViewController::shareTitlesFitWidth(double width) const {
    constexpr double kAnyWidth = 10000;
    for (const auto& button : shareButtons()) {
        std::istringstream words(button->title());
        // Each word is measured alone: if a word needs more height at this width than with no
        // limit, it would break inside the button, so the three-across layout is refused.
        for (std::string word; words >> word;)
            if (VLIconButton::heightWithTitleConstraintToWidthSize(word, width, VLIconButtonSizeSmall) >
                VLIconButton::heightWithTitleConstraintToWidthSize(word, kAnyWidth, VLIconButtonSizeSmall))
                return false;
    }
    return true;
}

double ReplayViewController::layOutShareButtons(const kit::Rect& row) {
    const double x = row.origin.x;
    const double y = row.origin.y;
    const double h = row.size.height;
    // Three equal widths with the rounding remainder going to mail; a width of 288 gives 90, 90
    // and 92.
    const double third = std::floor((row.size.width - 2 * kShareGap) / 3);
    if (shareTitlesFitWidth(third)) {
        copyLinkButton_->setFrame({x, y, third, h});
        openInBrowserButton_->setFrame({x + third + kShareGap, y, third, h});
        mailButton_->setFrame({x + 2 * (third + kShareGap), y, row.size.width - 2 * (third + kShareGap), h});
        return y;
    }
    // Otherwise copy takes a full-width row above, and open and mail share the given row in
    // halves.
    const double half = std::floor((row.size.width - kShareGap) / 2);
    const double top = y - h - kShareGap;
    copyLinkButton_->setFrame({x, top, row.size.width, h});
    openInBrowserButton_->setFrame({x, y, half, h});
    mailButton_->setFrame({x + half + kShareGap, y, row.size.width - half - kShareGap, h});
    // The returned top is that of the higher row, where the player view must end.
    return top;
}

void ReplayViewController::viewWillAppear(bool animated) {
    VLViewController::viewWillAppear(animated);
    // An upload ends in refreshViews, which starts the download; an uploaded game goes there
    // directly.
    if (!replayUploaded_)
        uploadWithGame();
    else
        refreshViews();
}

void ReplayViewController::dismiss() {
    VLViewController::dismiss();
    // Leaving the replay brings back the alert it was opened from, if that alert still exists.
    if (auto alert = alertView_.lock()) alert->show();
}

kit::Dictionary ReplayViewController::replayDocument() const {
    // For the second player's side the document is inverted, and replayIdentifier inverts the
    // identifier with it.
    return invert_ ? GameExport::invertExport(pageDocument_) : pageDocument_;
}

std::string ReplayViewController::replayIdentifier() const {
    if (!game_) return {};
    return invert_ ? NameVariants::invertID(game_->exportIdentifier()) : game_->exportIdentifier();
}

std::optional<std::string> ReplayViewController::urlWithParams(bool inGame) const {
    if (!link_) return std::nullopt;
    std::string url =
        link_->urlWithParams(replayIdentifier(), inGame, ThemeHandler::sharedInstance()->themeExportString());
    // Only the in-game page address is recorded for crash reports.
    if (inGame) kit::CrashReporter::sharedInstance().setValue("replay_url", url);
    return url;
}

void ReplayViewController::startSpinner() {
    if (activityView_) activityView_->startAnimating();
}

void ReplayViewController::stopSpinner() {
    if (activityView_) activityView_->stopAnimating();
}

void ReplayViewController::uploadWithGame() {
    if (!game_) return;
    // Without a document of its own (lost on the way from the other player) the store's copy is
    // the replay; the store would never answer an empty upload.
    if (game_->exportDictionary().empty() || replayIdentifier().empty()) return loadReplay();
    // loading_ keeps refreshViews from starting a download while the upload runs.
    startSpinner();
    loading_ = true;
    auto weak = weakSelf();
    auto game = game_;
    // The lambda holds game strongly, so the uploaded mark is set and saved even when the screen
    // is gone.
    ReplayStore::sharedInstance()->uploadDocument(
        replayDocument(), replayIdentifier(), nullptr, [weak, game](const std::optional<kit::Error>& error) {
            if (!error) {
                game->setUploaded(true);
                // Online games are not saved here; other games are saved with the mark through the
                // game store, and a failed save is only logged.
                if (game->mode() != GameModeOnline) {
                    if (auto saved = Services::gameStore()->saveOrUpdateGameEndOfTurn(game, false); !saved) {
                        kit::logError("Replay: the uploaded mark was not saved: " + saved.error().message);
                    }
                }
            }
            // The game's mark is kept even when the screen has gone.
            if (auto self = weak.lock()) self->uploadAnswered(error);
        });
}

void ReplayViewController::loadReplay() {
    startSpinner();
    loading_ = true;
    auto weak = weakSelf();
    ReplayStore::sharedInstance()->downloadDictionaryWithIdentifierCompletion(
        replayIdentifier(), [weak](const ReplayDownload& download) {
            if (auto self = weak.lock()) self->downloadAnswered(download);
        });
}

void ReplayViewController::uploadAnswered(const std::optional<kit::Error>& error) {
    loading_ = false;
    // A successful upload sets replayUploaded_, so the refreshViews below starts the download.
    if (!error) replayUploaded_ = true;
    stopSpinner();
    error_ = error;
    refreshViews();
}

void ReplayViewController::downloadAnswered(const ReplayDownload& download) {
    // A NotFound the first time leads to storing the held document; other failures and an empty
    // answer show the error view; a document that cannot become frames shows its own error.
    if (download.isFailure() && isMissingStoredReplay(download.error())) return uploadHeldDocument();
    if (download.isFailure()) return finishLoading(download.error());
    if (!download.hasDocument()) return finishLoading(noReplayError());
    auto frames = ReplayFrames::fromDocument(download.documentValue());
    if (!frames) return finishLoading(frames.error());
    playerView_->setReplay(std::move(*frames));
    // The replay starts playing as soon as it arrives.
    playerView_->play();
    replayLoaded_ = true;
    replayUploaded_ = true;
    finishLoading(std::nullopt);
}

bool ReplayViewController::isMissingStoredReplay(const kit::Error& error) const {
    // Only once per screen, and only with a held document: a second NotFound after the re-upload
    // falls through to the error view.
    return kit::isCloudError(error, kit::CloudErrorCode::NotFound) && !reuploadedMissingReplay_ && game_ &&
           !game_->exportDictionary().empty();
}

// A game marked as stored whose replay is not there (its document never left the other player's
// match data): the document held here is stored once, then loaded.
void ReplayViewController::uploadHeldDocument() {
    reuploadedMissingReplay_ = true;
    // Clearing loading_ and replayUploaded_ lets the upload, and the download after it, run as if
    // the game had never been stored.
    loading_ = false;
    replayUploaded_ = false;
    kit::logWarning("Replay: the stored replay is missing; storing the one held here");
    uploadWithGame();
}

void ReplayViewController::finishLoading(std::optional<kit::Error> error) {
    loading_ = false;
    stopSpinner();
    if (error) kit::logWarning("Replay: " + error->message);
    error_ = std::move(error);
    refreshViews();
}

void ReplayViewController::refreshViews() {
    if (!playerView_) return;
    const bool shareable = link_.has_value();
    // An error hides the player and share buttons and shows the text with a retry button, enabled
    // again.
    if (error_) {
        playerView_->setHidden(true);
        for (const auto& button : shareButtons())
            button->setHidden(true);
        retryButton_->setHidden(false);
        retryButton_->setEnabled(true);
        errorLabel_->setHidden(false);
        return;
    }
    // A download starts here only after the upload has succeeded, never while another transfer is
    // loading, and never once the replay is loaded.
    if (replayUploaded_ && !replayLoaded_ && !loading_) loadReplay();
    playerView_->setHidden(!replayLoaded_);
    for (const auto& button : shareButtons()) {
        // Without a configured link the share buttons stay hidden; they are enabled only after the
        // replay is stored.
        button->setHidden(!shareable);
        button->setEnabled(replayUploaded_);
    }
    retryButton_->setHidden(true);
    errorLabel_->setHidden(true);
}

void ReplayViewController::retryTapped() {
    // Retry stays disabled until an answer comes, so a second tap cannot start another transfer.
    retryButton_->setEnabled(false);
    errorLabel_->setHidden(true);
    error_.reset();
    // The replay is loaded when the store already holds it; otherwise it is uploaded.
    if (replayUploaded_)
        loadReplay();
    else
        uploadWithGame();
}

std::string ReplayViewController::sharingText() const {
    std::string name;
    if (game_) {
        // The opponent is the second player, or the first when viewed from the second player's
        // side; online games name them by alias when one is known.
        auto opponent = invert_ ? game_->player1() : game_->player2();
        if (opponent) {
            if (game_->mode() == GameModeOnline) {
                name = ReplayEnvironment::sharedInstance()->onlineAlias(*opponent).value_or(opponent->title());
            } else {
                name = opponent->title();
            }
        }
    }
    return TextFormat::fill(localized("sharing_text"), {name});
}

void ReplayViewController::copyLinkTapped() {
    // Shared links carry no in-game query.
    auto url = urlWithParams(false);
    if (!url) return;
    kit::Pasteboard::general().setString(*url);
    Services::analytics()->shareWithActivityType("copy_link");
    showShareMessage(localized("replay_link_copied"));
}

void ReplayViewController::showShareMessage(const std::string& message) {
    if (!shareBanner_) return;
    // The banner sits 16 points above the copy button, which is in the highest share row in both
    // layouts.
    shareBanner_->setWidth(view()->bounds().size.width - 32);
    shareBanner_->setMessage(message);
    const auto row = copyLinkButton_->frame();
    shareBanner_->setCenter(
        {view()->bounds().size.width / 2, row.origin.y - 16 - shareBanner_->bounds().size.height / 2});
    view()->bringSubviewToFront(shareBanner_.get());
    shareBanner_->show();
}

void ReplayViewController::openInBrowserTapped() {
    auto url = urlWithParams(false);
    if (!url) return;
    // Without a program to open the page, a message shows and nothing is counted.
    if (!kit::Application::sharedInstance().openURL(*url)) return showShareMessage(localized("replay_no_browser"));
    Services::analytics()->shareWithActivityType("open_in_browser");
}

void ReplayViewController::mailTapped() {
    auto url = urlWithParams(false);
    if (!url) return;
    // Without a mail program, a message shows instead of the composer.
    if (!kit::MailComposer::canSendMail()) return showShareMessage(localized("replay_no_mail_program"));
    mailComposer_ = std::make_shared<kit::MailComposer>();
    mailComposer_->setSubject(sharingText());
    mailComposer_->setMessageBody(*url);
    // The delegate pointer shares ownership with the controller, so the composer keeps the screen
    // alive while it is open.
    mailComposer_->setMailComposeDelegate(std::shared_ptr<kit::MailComposerDelegate>(
        shared_from_this(), static_cast<kit::MailComposerDelegate*>(this)));
    // The local copy keeps the composer alive through present even if the finish callback resets
    // mailComposer_ meanwhile.
    auto composer = mailComposer_;
    composer->present();
}

void ReplayViewController::mailComposeControllerDidFinishWithResultError(kit::MailComposer&,
                                                                         kit::MailComposeResult result,
                                                                         const std::optional<std::string>&) {
    // Only a sent mail counts as a share.
    if (result == kit::MailComposeResult::Sent) Services::analytics()->shareWithActivityType("mail");
    // Releasing the composer also releases its hold on this controller.
    mailComposer_.reset();
}

} // namespace velmora
