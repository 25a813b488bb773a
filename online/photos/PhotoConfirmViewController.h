#pragma once

#include "kit/foundation/Expected.h"
#include "kit/foundation/Value.h"
#include "kit/graphics/Image.h"
#include "online/service/ServiceViewController.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kit {
class Label;
class MatchService;
} // namespace kit

namespace velmora {

class PhotoAvatarView;
class VLIconButton;

/// Shows a chosen picture cropped to the avatar's circle, as other players will see it, and sets it
/// as the local player's photo once confirmed. Dismisses itself when closed or done.
class PhotoConfirmViewController : public ServiceViewController {
public:
    /// Called once the service took the photo.
    using Confirmed = std::function<void()>;

    PhotoConfirmViewController(std::shared_ptr<kit::MatchService> service, kit::Data pictureFile,
                               kit::ImagePtr preview, std::string initials, Confirmed confirmed);

    void refreshTexts() override;
    void refreshColors() override;

    /// Sends the picture file to the service; the screen closes once it is taken.
    void confirm();

    const kit::ImagePtr& preview() const { return preview_; }
    const std::shared_ptr<PhotoAvatarView>& avatarView() const { return avatarView_; }
    const std::shared_ptr<VLIconButton>& useButton() const { return useButton_; }
    const std::shared_ptr<VLIconButton>& cancelButton() const { return cancelButton_; }
    const std::shared_ptr<kit::Label>& errorLabel() const { return errorLabel_; }

protected:
    std::vector<ColumnItem> column() const override;
    void buildColumn() override;
    double heightOfViewInWidth(const kit::View& view, double width) const override;

private:
    std::weak_ptr<PhotoConfirmViewController> weakSelf();
    void confirmAnswered(const std::optional<kit::Error>& error);

    std::shared_ptr<kit::MatchService> service_;
    kit::Data pictureFile_;
    kit::ImagePtr preview_;
    std::string initials_;
    Confirmed confirmed_;
    std::shared_ptr<PhotoAvatarView> avatarView_;
    std::shared_ptr<kit::Label> messageLabel_;
    std::shared_ptr<VLIconButton> useButton_;
    std::shared_ptr<VLIconButton> cancelButton_;
    std::shared_ptr<kit::Label> errorLabel_;
};

} // namespace velmora
