#pragma once

#include "ui/popups/VLPlayerAlertView.h"
#include "ui/popups/VLPlayerAlertViewDelegate.h"

#include <functional>
#include <memory>

namespace velmora {

/// Says that the match could not be ended and offers to try again: its one button runs the retry
/// with a spinner until the retry answers. A tap outside closes it without retrying.
class EndMatchAlertView : public VLPlayerAlertView, public VLPlayerAlertViewDelegate {
public:
    /// The retry answers whether it succeeded; the popup then closes, or stays for another try.
    using Retry = std::function<void(std::function<void(bool succeeded)> answer)>;

    static std::shared_ptr<EndMatchAlertView> make(std::shared_ptr<Player> opponent, Retry retry);
    explicit EndMatchAlertView(Retry retry);

    // VLPlayerAlertViewDelegate
    kit::ImagePtr iconForButtonAtIndex(std::size_t index) override;
    void buttonTappedAtIndex(std::size_t index) override;

private:
    Retry retry_;
    bool retrying_ = false;
};

} // namespace velmora
