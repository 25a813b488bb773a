/*
 * Shows the local player's photo or initials and lets the player replace or remove it. Each time
 * the screen appears it loads the player from the service again, then asks its own
 * PlayerPhotoCache for the photo. A file chosen in the file chooser or dropped on the window is
 * read, cropped to a preview and handed to PhotoConfirmViewController. A confirmation, like a
 * removal, ends in photoChanged, which drops the held photo and reloads. Every asynchronous answer
 * comes back through a weak pointer, so a closed screen ignores it.
 */
#include "online/photos/PlayerPhotoViewController.h"

#include "kit/foundation/FileIO.h"
#include "kit/foundation/Log.h"
#include "kit/gamekit/MatchService.h"
#include "kit/host/Application.h"
#include "kit/host/FileChooser.h"
#include "kit/views/Label.h"
#include "online/game/OnlinePlayer.h"
#include "online/photos/PhotoAvatarView.h"
#include "online/photos/PhotoConfirmViewController.h"
#include "online/photos/PhotoDecoding.h"
#include "online/photos/PlayerPhotoCache.h"
#include "online/service/ServiceErrorText.h"
#include "ui/buttons/VLIconButton.h"
#include "ui/images/Icons.h"

namespace velmora {

namespace {

// The initials other players see while there is no photo.
std::string initialsOf(const kit::GamePlayer& player) {
    // A throwaway OnlinePlayer is built so the initials are made the same way as an online
    // player's short title.
    auto shown = Player::make<OnlinePlayer>();
    shown->setGkPlayer(player);
    return shown->shortTitle();
}

} // namespace

PlayerPhotoViewController::PlayerPhotoViewController(std::shared_ptr<kit::MatchService> service)
    : service_(std::move(service))
    , photos_(std::make_shared<PlayerPhotoCache>(service_)) {
    setTitleKey("online_photo");
    // Starts from the service's local player, which reload later replaces. Without a service,
    // player_ stays empty and reload does nothing.
    if (service_) player_ = service_->localPlayer().player;
}

std::weak_ptr<PlayerPhotoViewController> PlayerPhotoViewController::weakSelf() {
    // The screen must be owned by a shared_ptr; otherwise shared_from_this throws
    // std::bad_weak_ptr.
    return std::static_pointer_cast<PlayerPhotoViewController>(shared_from_this());
}

void PlayerPhotoViewController::buildColumn() {
    avatarView_ = std::make_shared<PhotoAvatarView>();
    messageLabel_ = makeLabel(16, false);
    statusLabel_ = makeLabel(14, true);
    auto weak = weakSelf();
    chooseButton_ = makeButton([weak] {
        if (auto self = weak.lock()) self->chooseFile();
    });
    chooseButton_->setIconImage(Icons::tintedIconNamed("new-game-icon"));
    removeButton_ = makeButton([weak] {
        if (auto self = weak.lock()) self->removePhoto();
    });
    removeButton_->setIconImage(Icons::tintedIconNamed("cancel-icon"));
    // Laid out only once the buttons have their titles: a button keeps the title's width of its
    // first layout.
    avatarView_->setInitials(initialsOf(player_));
    // The remove button shows only while the player has a photo version; playerLoaded sets this
    // again.
    removeButton_->setHidden(!hasPhoto());
}

std::vector<ServiceViewController::ColumnItem> PlayerPhotoViewController::column() const {
    return {{avatarView_, 16}, {messageLabel_, 24}, {chooseButton_, 12}, {removeButton_, 16}, {statusLabel_, 16}};
}

double PlayerPhotoViewController::heightOfViewInWidth(const kit::View& view, double width) const {
    // The avatar row has a fixed height of its own; every other row is measured by the base class.
    if (&view == avatarView_.get()) return PhotoAvatarView::rowHeight();
    return ServiceViewController::heightOfViewInWidth(view, width);
}

void PlayerPhotoViewController::viewWillAppear(bool animated) {
    ServiceViewController::viewWillAppear(animated);
    auto weak = weakSelf();
    // Only while the screen shows: a picture dropped anywhere else is none of its business.
    dropObservation_ = kit::NotificationCenter::sharedInstance().addObserver(
        kit::Application::kDidReceiveDroppedFileNotification, nullptr, [weak](const kit::Notification& dropped) {
            auto self = weak.lock();
            auto path = dropped.userInfo.find(kit::Application::kDroppedFilePathKey);
            // A drop is ignored while another screen, such as the confirm screen, is presented
            // over this one, so two confirm screens cannot stack.
            if (!self || path == dropped.userInfo.end() || self->presentedViewController()) return;
            self->pictureFileChosen(path->second.asString());
        });
    // Each appearance fetches the player again, so a photo changed elsewhere is shown.
    reload();
}

void PlayerPhotoViewController::viewDidDisappear(bool animated) {
    ServiceViewController::viewDidDisappear(animated);
    // Resetting the observation stops drops from reaching a screen that is no longer shown.
    dropObservation_.reset();
}

void PlayerPhotoViewController::refreshTexts() {
    ServiceViewController::refreshTexts();
    // Texts may be refreshed before buildColumn has made the views; in that case only the base
    // class's texts change.
    if (!messageLabel_) return;
    messageLabel_->setText(localized("online_photo_message"));
    chooseButton_->setTitle(localized("online_photo_choose"));
    removeButton_->setTitle(localized("online_photo_remove"));
    relayoutColumn();
}

void PlayerPhotoViewController::refreshColors() {
    ServiceViewController::refreshColors();
    if (!avatarView_) return;
    avatarView_->refreshColors();
    chooseButton_->refreshColors();
    removeButton_->refreshColors();
}

void PlayerPhotoViewController::reload() {
    // Without a service or a player ID there is nothing to ask, and the screen keeps the initials
    // it has.
    if (!service_ || player_.playerID.empty()) return;
    auto weak = weakSelf();
    service_->loadPlayers({player_.playerID},
                          [weak](std::vector<kit::GamePlayer> players, std::optional<kit::Error> error) {
                              auto self = weak.lock();
                              if (!self) return;
                              // A load error goes to the status line, and the player already shown
                              // is kept.
                              if (error) return self->showStatus(ServiceErrorText::textForError(*error));
                              if (!players.empty()) self->playerLoaded(std::move(players.front()));
                          });
}

void PlayerPhotoViewController::playerLoaded(kit::GamePlayer player) {
    player_ = std::move(player);
    avatarView_->setInitials(initialsOf(player_));
    removeButton_->setHidden(!hasPhoto());
    relayoutColumn();
    // With no photo version the cache is not asked, and the avatar's photo is cleared.
    if (!hasPhoto()) return avatarView_->setPhoto(nullptr);
    auto weak = weakSelf();
    const std::string version = player_.photoVersion;
    // The version is captured so that an answer for an older version, arriving after a newer
    // playerLoaded, is dropped.
    photos_->photo(player_.playerID, version, kit::PhotoSize::Normal,
                   [weak, version](kit::ImagePtr photo, std::optional<kit::Error>) {
                       auto self = weak.lock();
                       // A failed download leaves the initials.
                       if (self && self->player_.photoVersion == version) self->avatarView_->setPhoto(photo);
                   });
}

void PlayerPhotoViewController::showStatus(const std::string& text) {
    statusLabel_->setText(text);
    relayoutColumn();
}

void PlayerPhotoViewController::chooseFile() {
    // The loading state doubles as a guard: a second tap while the chooser is open does nothing.
    if (chooseButton_->isLoading()) return;
    chooseButton_->setLoading(true);
    auto weak = weakSelf();
    kit::FileChooser::choosePicture(localized("online_photo_choose"),
                                    [weak](std::optional<std::filesystem::path> path, std::optional<kit::Error> error) {
                                        auto self = weak.lock();
                                        if (!self) return;
                                        self->chooseButton_->setLoading(false);
                                        // NoPortal means no desktop file chooser is available, and
                                        // it gets its own message. An answer with neither a path
                                        // nor an error changes nothing.
                                        if (error && error->code == kit::FileChooser::NoPortal)
                                            return self->showStatus(localized("online_photo_no_chooser"));
                                        if (error) return self->showStatus(localized("online_error_failed"));
                                        if (path) self->pictureFileChosen(*path);
                                    });
}

void PlayerPhotoViewController::pictureFileChosen(const std::filesystem::path& path) {
    auto file = kit::readFile(path, kMaxPictureFileBytes);
    // A read failure, such as a file over kMaxPictureFileBytes, is carried into the same Expected.
    // Both failures then take one path: the full message is logged and the player sees a single
    // text.
    auto preview = file ? previewOfPictureFile(file.value()) : kit::Expected<kit::ImagePtr>(file.error());
    if (!preview) {
        kit::logInfo("Picture file refused as a photo: " + preview.error().message);
        return showStatus(localized("online_photo_unreadable"));
    }
    // Clears any earlier error line before the confirm screen opens.
    showStatus({});
    auto weak = weakSelf();
    auto confirm = std::make_shared<PhotoConfirmViewController>(service_, std::move(file).value(),
                                                                std::move(preview).value(), initialsOf(player_),
                                                                [weak] {
                                                                    if (auto self = weak.lock()) self->photoChanged();
                                                                });
    presentViewController(confirm, true);
}

std::shared_ptr<PhotoConfirmViewController> PlayerPhotoViewController::confirmScreen() const {
    // Null unless the presented screen is a confirm screen.
    return std::dynamic_pointer_cast<PhotoConfirmViewController>(presentedViewController());
}

void PlayerPhotoViewController::removePhoto() {
    // Guards against a second removal while one is under way.
    if (removeButton_->isLoading()) return;
    removeButton_->setLoading(true);
    auto weak = weakSelf();
    service_->removePhoto([weak](std::optional<kit::Error> error) {
        auto self = weak.lock();
        if (!self) return;
        self->removeButton_->setLoading(false);
        if (error) return self->showStatus(ServiceErrorText::textForError(*error));
        self->photoChanged();
    });
}

void PlayerPhotoViewController::photoChanged() {
    showStatus({});
    // The held photo is dropped so the cache keeps none of the old picture. The player is then
    // loaded again to learn the new photo version, or that there is none.
    photos_->forgetPlayer(player_.playerID);
    reload();
}

} // namespace velmora
