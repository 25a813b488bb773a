#pragma once

#include "ui/screens/VLViewController.h"

#include <functional>
#include <memory>
#include <string>

namespace kit {
class EscapeHandlerView;
class ImageView;
class Label;
} // namespace kit

namespace velmora {

class VLIconButton;

/// Why the game cannot start (another copy holds the profile, the data folder cannot be written), in
/// the game's own window: the logo, the reason and a button that closes the program; the back keys
/// close it too.
class RefusedStartViewController : public VLViewController {
public:
    RefusedStartViewController(std::string reason, std::string closeTitle, std::function<void()> close);

    void viewDidLoad() override;
    void refreshColors() override;
    void viewDidLayoutSubviews() override;

    const std::string& reason() const { return reason_; }
    const std::shared_ptr<kit::Label>& reasonLabel() const { return reasonLabel_; }
    const std::shared_ptr<VLIconButton>& closeButton() const { return closeButton_; }

private:
    std::string reason_;
    std::string closeTitle_;
    std::function<void()> close_;
    std::shared_ptr<kit::EscapeHandlerView> content_;
    std::shared_ptr<kit::ImageView> logoImageView_;
    std::shared_ptr<kit::Label> reasonLabel_;
    std::shared_ptr<VLIconButton> closeButton_;
};

} // namespace velmora
