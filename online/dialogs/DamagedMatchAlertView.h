#pragma once

#include "ui/popups/VLPlayerAlertView.h"
#include "ui/popups/VLPlayerAlertViewDelegate.h"

#include <functional>
#include <memory>
#include <vector>

namespace velmora {

class OnlineGame;

/// The popup of a match whose data this program cannot read: says so in the player's words and offers
/// what can be done: read it again, forfeit it while it is open, or remove it once it is over for the
/// player. A failed action leaves the popup for another try.
class DamagedMatchAlertView : public VLPlayerAlertView, public VLPlayerAlertViewDelegate {
public:
    enum class Choice { Reload, Forfeit, Remove };
    /// Hears of a reload that read the match: the game can open.
    using Reloaded = std::function<void(const std::shared_ptr<OnlineGame>&)>;

    static std::shared_ptr<DamagedMatchAlertView> make(std::shared_ptr<OnlineGame> game, Reloaded reloaded);
    DamagedMatchAlertView(std::shared_ptr<OnlineGame> game, std::vector<Choice> choices, Reloaded reloaded);

    const std::shared_ptr<OnlineGame>& game() const { return game_; }
    const std::vector<Choice>& choices() const { return choices_; }
    void choose(Choice choice);

    // VLPlayerAlertViewDelegate
    kit::ImagePtr iconForButtonAtIndex(std::size_t index) override;
    void buttonTappedAtIndex(std::size_t index) override;

private:
    std::shared_ptr<OnlineGame> game_;
    std::vector<Choice> choices_;
    Reloaded reloaded_;
};

} // namespace velmora
