#pragma once

#include "app/dialogs/AILevelSliderDelegate.h"
#include "app/dialogs/VersusAlertView.h"
#include "ui/players/PlayerImageDelegate.h"

#include <cstdint>
#include <memory>

namespace kit {
class Label;
}

namespace velmora {

class AILevelSlider;
class PlayerImage;
class VLIconButton;

/// The popup that sets up a game against the computer: who starts (a tap on an avatar), the
/// difficulty on a three-step slider, and Play.
class AIAlertView : public VersusAlertView, public PlayerImageDelegate, public AILevelSliderDelegate {
public:
    static constexpr std::uint64_t kStartLevel = 1;

    static std::shared_ptr<AIAlertView> make();
    AIAlertView();

    /// The player starts unless changed.
    void didShow() override;
    void layoutSubviews() override;

    /// Exactly the tapped avatar is highlighted: its side starts.
    void playerImageTapped(PlayerImage& playerImage) override;
    void sliderPositionChanged(AILevelSlider& slider) override;
    /// Hands the choices to the delegate, then dismisses the popup.
    void playTapped();

    std::uint64_t level() const { return level_; }
    const std::shared_ptr<AILevelSlider>& slider() const { return slider_; }
    const std::shared_ptr<VLIconButton>& playButton() const { return playButton_; }

private:
    void build();
    double refreshDifficultyText(double maxWidth);

    std::shared_ptr<kit::Label> difficultyLabel_;
    std::shared_ptr<AILevelSlider> slider_;
    std::shared_ptr<VLIconButton> playButton_;
    std::uint64_t level_ = kStartLevel;
};

} // namespace velmora
