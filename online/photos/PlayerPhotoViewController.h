#pragma once

#include "kit/foundation/Expected.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/gamekit/GamePlayer.h"
#include "online/service/ServiceViewController.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace kit {
class Label;
class MatchService;
} // namespace kit

namespace velmora {

class PhotoAvatarView;
class PhotoConfirmViewController;
class PlayerPhotoCache;
class VLIconButton;

/// The local player's photo on Velmora Online: shows it (or the initials), takes a picture file
/// dropped on the window or chosen in the desktop's file chooser to the confirm screen, and removes
/// the photo. Dismisses itself when closed.
class PlayerPhotoViewController : public ServiceViewController {
public:
    /// Picture files larger than this are refused before they are read whole.
    static constexpr std::size_t kMaxPictureFileBytes = 16u << 20;

    explicit PlayerPhotoViewController(std::shared_ptr<kit::MatchService> service);

    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void refreshTexts() override;
    void refreshColors() override;

    /// Reads the picture file and opens the confirm screen with it; says why when it cannot be used.
    void pictureFileChosen(const std::filesystem::path& path);
    void chooseFile();
    void removePhoto();
    /// Loads the local player and its photo again.
    void reload();

    bool hasPhoto() const { return !player_.photoVersion.empty(); }
    const std::shared_ptr<PhotoAvatarView>& avatarView() const { return avatarView_; }
    const std::shared_ptr<VLIconButton>& chooseButton() const { return chooseButton_; }
    const std::shared_ptr<VLIconButton>& removeButton() const { return removeButton_; }
    const std::shared_ptr<kit::Label>& statusLabel() const { return statusLabel_; }
    std::shared_ptr<PhotoConfirmViewController> confirmScreen() const;

protected:
    std::vector<ColumnItem> column() const override;
    void buildColumn() override;
    double heightOfViewInWidth(const kit::View& view, double width) const override;

private:
    std::weak_ptr<PlayerPhotoViewController> weakSelf();
    void playerLoaded(kit::GamePlayer player);
    void showStatus(const std::string& text);
    void photoChanged();

    std::shared_ptr<kit::MatchService> service_;
    std::shared_ptr<PlayerPhotoCache> photos_;
    kit::GamePlayer player_;
    kit::Observation dropObservation_;
    std::shared_ptr<PhotoAvatarView> avatarView_;
    std::shared_ptr<kit::Label> messageLabel_;
    std::shared_ptr<VLIconButton> chooseButton_;
    std::shared_ptr<VLIconButton> removeButton_;
    std::shared_ptr<kit::Label> statusLabel_;
};

} // namespace velmora
