#pragma once

#include "kit/views/ImageView.h"
#include "kit/views/Label.h"
#include "tutorial/welcome/TutorialWelcomeDelegate.h"
#include "ui/buttons/VLIconButton.h"
#include "ui/screens/VLViewController.h"

#include <memory>

namespace velmora {

/// The first-run screen after the splash: the logo, a welcome message, and a choice between the
/// tutorial and going straight to the home screen.
class TutorialWelcomeViewController : public VLViewController {
public:
    void viewDidLoad() override;
    void refreshColors() override;
    void viewDidLayoutSubviews() override;
    std::optional<TransitionInfo> willTransitionForward(bool incoming, double duration,
                                                        const std::optional<TransitionInfo>& info) override;

    /// The action of both buttons; any other sender does nothing.
    void buttonTapped(const kit::Control& sender);

    std::shared_ptr<TutorialWelcomeDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<TutorialWelcomeDelegate> delegate) { delegate_ = std::move(delegate); }
    const std::shared_ptr<kit::ImageView>& logoImageView() const { return logoImageView_; }
    const std::shared_ptr<kit::Label>& messageLabel() const { return messageLabel_; }
    const std::shared_ptr<VLIconButton>& tutorialButton() const { return tutorialButton_; }
    const std::shared_ptr<VLIconButton>& skipButton() const { return skipButton_; }

private:
    std::shared_ptr<VLIconButton> makeButton(const std::string& icon, const std::string& titleKey);

    std::weak_ptr<TutorialWelcomeDelegate> delegate_;
    std::shared_ptr<kit::ImageView> logoImageView_;
    std::shared_ptr<kit::Label> messageLabel_;
    std::shared_ptr<VLIconButton> tutorialButton_;
    std::shared_ptr<VLIconButton> skipButton_;
};

} // namespace velmora
