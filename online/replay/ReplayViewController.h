#pragma once

#include "core/store/Game.h"
#include "kit/foundation/Expected.h"
#include "kit/host/MailComposer.h"
#include "online/replay/ReplayLink.h"
#include "ui/screens/VLViewController.h"

#include <memory>
#include <optional>
#include <string>

namespace kit {
class ActivityIndicatorView;
class Label;
} // namespace kit

namespace velmora {

class ReplayDownload;
class NotificationView;

class ReplayPlayerView;
class ReplayStore;
class VLAlertView;
class VLIconButton;

/// Shows a game's replay: makes sure its document is in storage, downloads it back and plays it on
/// the board view, and shares the replay page's link (copy, browser, mail) when a replay web host is
/// configured. An upload or load failure shows an error text and a retry button. Main thread only.
class ReplayViewController : public VLViewController, public kit::MailComposerDelegate {
public:
    /// `invert`: the game seen from player 2's side. The game's own document is never changed here.
    ReplayViewController(std::weak_ptr<VLAlertView> alertView, std::shared_ptr<Game> game, bool invert);
    ~ReplayViewController() override;

    /// Lets the game-over screen and popup open this screen, and online replays know their players
    /// (at start-up, once).
    static void install();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;
    void refreshTexts() override;
    void refreshColors() override;
    /// The base dismissal, then the popup that opened the screen again.
    void dismiss() override;

    /// The replay page's address (see ReplayLink); none without a replay web host. The in-game
    /// address is also handed to the crash reporter as "replay_url".
    std::optional<std::string> urlWithParams(bool inGame) const;
    /// The document as the page gets it (players and theme set, turned for player 2) and its name.
    kit::Dictionary replayDocument() const;
    std::string replayIdentifier() const;

    void uploadWithGame();
    void retryTapped();
    void copyLinkTapped();
    void openInBrowserTapped();
    void mailTapped();
    /// The sharing text with the opponent's name.
    std::string sharingText() const;
    void refreshViews();

    bool isReplayUploaded() const { return replayUploaded_; }
    bool isReplayLoaded() const { return replayLoaded_; }
    bool isLoading() const { return loading_; }
    const std::optional<kit::Error>& error() const { return error_; }
    const std::shared_ptr<Game>& game() const { return game_; }
    bool invert() const { return invert_; }

    const std::shared_ptr<ReplayPlayerView>& playerView() const { return playerView_; }
    const std::shared_ptr<kit::ActivityIndicatorView>& activityView() const { return activityView_; }
    const std::shared_ptr<VLIconButton>& copyLinkButton() const { return copyLinkButton_; }
    const std::shared_ptr<VLIconButton>& openInBrowserButton() const { return openInBrowserButton_; }
    const std::shared_ptr<VLIconButton>& mailButton() const { return mailButton_; }
    const std::shared_ptr<kit::Label>& errorLabel() const { return errorLabel_; }
    const std::shared_ptr<VLIconButton>& retryButton() const { return retryButton_; }

    void mailComposeControllerDidFinishWithResultError(kit::MailComposer& composer,
                                                       kit::MailComposeResult result,
                                                       const std::optional<std::string>& error) override;

    /// The banner that confirms a share or says why it cannot be made.
    const std::shared_ptr<NotificationView>& shareBanner() const { return shareBanner_; }

private:
    std::weak_ptr<ReplayViewController> weakSelf();
    void showShareMessage(const std::string& message);

    void loadReplay();
    void uploadAnswered(const std::optional<kit::Error>& error);
    void downloadAnswered(const ReplayDownload& download);
    void finishLoading(std::optional<kit::Error> error);
    bool isMissingStoredReplay(const kit::Error& error) const;
    void uploadHeldDocument();
    std::shared_ptr<VLIconButton> makeShareButton(void (ReplayViewController::*action)());
    std::vector<std::shared_ptr<VLIconButton>> shareButtons() const;
    /// Every word of the share titles fits a button of `width` on its line: none is broken.
    bool shareTitlesFitWidth(double width) const;
    /// The share buttons at the foot of `row`: a third each, or, when a title would break inside a
    /// word, copy link across one row and the other two halves of the row below. Answers their top.
    double layOutShareButtons(const kit::Rect& row);
    void startSpinner();
    void stopSpinner();

    std::weak_ptr<VLAlertView> alertView_;
    std::shared_ptr<Game> game_;
    bool invert_ = false;
    kit::Dictionary pageDocument_;
    std::optional<ReplayLink> link_;
    bool replayUploaded_ = false;
    bool replayLoaded_ = false;
    bool loading_ = false;
    bool reuploadedMissingReplay_ = false;
    std::optional<kit::Error> error_;

    std::shared_ptr<ReplayPlayerView> playerView_;
    std::shared_ptr<kit::ActivityIndicatorView> activityView_;
    std::shared_ptr<VLIconButton> copyLinkButton_;
    std::shared_ptr<VLIconButton> openInBrowserButton_;
    std::shared_ptr<VLIconButton> mailButton_;
    std::shared_ptr<kit::Label> errorLabel_;
    std::shared_ptr<NotificationView> shareBanner_;
    std::shared_ptr<VLIconButton> retryButton_;
    std::shared_ptr<kit::MailComposer> mailComposer_;
};

} // namespace velmora
