#pragma once

#include "app/dialogs/VersusAlertView.h"
#include "kit/foundation/Observation.h"
#include "kit/graphics/Image.h"
#include "online/center/OnlineStatus.h"

#include <memory>

namespace velmora {

class VLIconButton;

/// The popup of the home screen's new-game button: the player against an unknown opponent, and the
/// three kinds of game (online, on this device, against the computer). The online button follows
/// the online sign-in while the popup is open.
class NewGameAlertView : public VersusAlertView {
public:
    static constexpr std::uint64_t kDefaultAiLevel = 2;

    static std::shared_ptr<NewGameAlertView> make();
    NewGameAlertView();

    void layoutSubviews() override;
    /// The computer button opens the computer-game dialog in place of this one; the others go to the
    /// delegate and leave this popup open.
    void buttonTapped(VLIconButton& button);
    /// Spinner while the sign-in is being set up, disabled for good once it was cancelled.
    void onlineStatusChanged(OnlineStatus status);

    const std::shared_ptr<VLIconButton>& gameCenterButton() const { return gameCenterButton_; }
    const std::shared_ptr<VLIconButton>& localButton() const { return localButton_; }
    const std::shared_ptr<VLIconButton>& aiButton() const { return aiButton_; }

private:
    void build();
    std::shared_ptr<VLIconButton> makeButton(kit::ImagePtr icon, const char* titleKey);

    std::shared_ptr<VLIconButton> gameCenterButton_;
    std::shared_ptr<VLIconButton> localButton_;
    std::shared_ptr<VLIconButton> aiButton_;
    kit::Observation onlineStatusObservation_;
    bool onlineCancelled_ = false;
};

} // namespace velmora
