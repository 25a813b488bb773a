#pragma once

#include "ui/popups/VLPlayerAlertView.h"
#include "ui/popups/VLPlayerAlertViewDelegate.h"

#include <functional>
#include <memory>

namespace velmora {

class Game;

/// Asks before a game and its replay go for good: Remove does `remove`, Keep closes the question.
class RemoveGameAlertView : public VLPlayerAlertView, public VLPlayerAlertViewDelegate {
public:
    enum ButtonIndex : std::size_t { RemoveButton = 0, KeepButton = 1 };

    /// Shows the question over the key window.
    static std::shared_ptr<RemoveGameAlertView> ask(const std::shared_ptr<Game>& game, std::function<void()> remove);

    explicit RemoveGameAlertView(std::function<void()> remove);

    // VLPlayerAlertViewDelegate
    kit::ImagePtr iconForButtonAtIndex(std::size_t index) override;
    void buttonTappedAtIndex(std::size_t index) override;

private:
    std::function<void()> remove_;
};

} // namespace velmora
