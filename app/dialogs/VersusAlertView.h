#pragma once

#include "app/dialogs/NewGameAlertViewDelegate.h"
#include "ui/popups/VLAlertView.h"

#include <memory>
#include <string>

namespace kit {
class Label;
}

namespace velmora {

class PlayerImage;

/// A new-game popup that opens with the player against an opponent: the first player's avatar,
/// "vs", and the opponent's avatar showing an icon, in one row under the title.
class VersusAlertView : public VLAlertView {
public:
    /// The seconds between the computer's plays of a game started here.
    static constexpr double kAiDelay = 0.4;
    /// The least room between the "vs" word and each avatar.
    static constexpr double kVersusGap = 6;

    std::shared_ptr<NewGameAlertViewDelegate> newGameDelegate() const;

    const std::shared_ptr<PlayerImage>& p1Image() const { return p1Image_; }
    const std::shared_ptr<kit::Label>& vsLabel() const { return vsLabel_; }
    const std::shared_ptr<PlayerImage>& p2Image() const { return p2Image_; }

protected:
    /// Adds the row to the panel; the opponent's avatar shows the icon.
    void buildVersusRow(const std::string& opponentIconName);
    /// Places the row under the title and answers its bottom edge.
    double layoutVersusRow();

private:
    std::shared_ptr<PlayerImage> p1Image_;
    std::shared_ptr<kit::Label> vsLabel_;
    std::shared_ptr<PlayerImage> p2Image_;
};

} // namespace velmora
