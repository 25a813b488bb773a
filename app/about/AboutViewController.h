#pragma once

#include "app/about/AboutLinks.h"
#include "kit/host/MailComposer.h"
#include "ui/screens/VLScrollViewController.h"

#include <memory>
#include <vector>

namespace kit {
class ImageView;
class Label;
class ScrollView;
class View;
} // namespace kit

namespace velmora {

class VLIconButton;

/// The about screen: logo and version, the rate button that also unlocks the hidden theme, the
/// makers' credits and links, and thanks, in one centred scrolling column, with the credits music
/// while it is on screen. Main thread only.
class AboutViewController : public VLScrollViewController, public kit::MailComposerDelegate {
public:
    AboutViewController();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;

    /// Opens the store page, then unlocks the hidden theme for good.
    void rateTheGame();
    void followUs();
    void likeUs();
    /// A message to the makers in the desktop's mail program; nothing without one.
    void emailUs();
    void visitTamberloWebsite();
    /// The rate button and note for the unlocked or locked hidden theme.
    void refreshRateButtonState();
    void mailComposeControllerDidFinishWithResultError(kit::MailComposer& composer,
                                                       kit::MailComposeResult result,
                                                       const std::optional<std::string>& error) override;

    const AboutLinks& links() const { return links_; }

    double defaultWidth() const { return defaultWidth_; }
    const std::shared_ptr<kit::ImageView>& logoImageView() const { return logoImageView_; }
    const std::shared_ptr<kit::Label>& versionLabel() const { return versionLabel_; }
    const std::shared_ptr<VLIconButton>& rateButton() const { return rateButton_; }
    const std::shared_ptr<kit::Label>& unlockedThemeLabel() const { return unlockedThemeLabel_; }
    const std::shared_ptr<VLIconButton>& followUsButton() const { return followUsButton_; }
    const std::shared_ptr<VLIconButton>& likeUsButton() const { return likeUsButton_; }
    const std::shared_ptr<VLIconButton>& emailUsButton() const { return emailUsButton_; }
    const std::shared_ptr<VLIconButton>& tamberloWebsiteButton() const { return tamberloWebsiteButton_; }
    const std::shared_ptr<kit::Label>& thanksLabel() const { return thanksLabel_; }

private:
    struct ColumnEntry {
        std::shared_ptr<kit::View> view;
        double spaceAfter;
    };

    std::shared_ptr<kit::Label> makeLabel(const std::string& key, double fontSize, bool secondary);
    std::shared_ptr<VLIconButton> makeButton(const std::string& key, void (AboutViewController::*action)());
    std::vector<ColumnEntry> column() const;
    double heightOf(const kit::View& view) const;
    void openAppLinkOrWebPage(const std::string& appLink, const std::string& webPage);

    AboutLinks links_;
    double defaultWidth_ = 0;
    std::shared_ptr<kit::ScrollView> columnView_;
    std::shared_ptr<kit::ImageView> logoImageView_;
    std::shared_ptr<kit::Label> versionLabel_;
    std::shared_ptr<VLIconButton> rateButton_;
    std::shared_ptr<kit::Label> unlockedThemeLabel_;
    std::shared_ptr<kit::Label> moonfinchTitleLabel_;
    std::shared_ptr<kit::ImageView> moonfinchImageView_;
    std::shared_ptr<VLIconButton> followUsButton_;
    std::shared_ptr<VLIconButton> likeUsButton_;
    std::shared_ptr<VLIconButton> emailUsButton_;
    std::shared_ptr<kit::Label> tamberloTitleLabel_;
    std::shared_ptr<kit::ImageView> tamberloImageView_;
    std::shared_ptr<VLIconButton> tamberloWebsiteButton_;
    std::shared_ptr<kit::Label> thanksTitleLabel_;
    std::shared_ptr<kit::Label> thanksLabel_;
    std::shared_ptr<kit::MailComposer> mailComposer_;
};

} // namespace velmora
