#pragma once

#include "ui/popups/VLPlayerAlertView.h"
#include "ui/popups/VLPlayerAlertViewDelegate.h"

#include <memory>

namespace velmora {

class OnlineGame;

/// The popup of a match whose invitation the opponent declined: the opponent, and one button that
/// removes the match. On error the popup stays for another try.
class DeclinedAlertView : public VLPlayerAlertView, public VLPlayerAlertViewDelegate {
public:
    /// A popup wired to itself; set its game before showing it.
    static std::shared_ptr<DeclinedAlertView> make();
    DeclinedAlertView();

    const std::shared_ptr<OnlineGame>& game() const { return game_; }
    /// Shows the game's opponent as the popup's player.
    void setGame(std::shared_ptr<OnlineGame> game);

    void removeMatch();

    // VLPlayerAlertViewDelegate
    kit::ImagePtr iconForButtonAtIndex(std::size_t index) override;
    void buttonTappedAtIndex(std::size_t index) override;

private:
    std::shared_ptr<OnlineGame> game_;
};

} // namespace velmora
