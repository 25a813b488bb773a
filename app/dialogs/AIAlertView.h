#pragma once

#include "app/dialogs/AILevelSliderDelegate.h"
#include "app/dialogs/NewGameAlertViewDelegate.h"
#include "ui/players/PlayerImageDelegate.h"
#include "ui/popups/VLAlertView.h"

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
class AIAlertView : public VLAlertView, public PlayerImageDelegate, public AILevelSliderDelegate {
public:
    static constexpr double kAiDelay = 0.4;
    static constexpr std::uint64_t kStartLevel = 1;

    static std::shared_ptr<AIAlertView> make();
    AIAlertView();

    std::shared_ptr<NewGameAlertViewDelegate> newGameDelegate() const;
    /// The player starts unless changed.
    void didShow() override;
    void layoutSubviews() override;

    /// Exactly the tapped avatar is highlighted: its side starts.
    void playerImageTapped(PlayerImage& playerImage) override;
    void sliderPositionChanged(AILevelSlider& slider) override;
    /// Hands the choices to the delegate, then dismisses the popup.
    void playTapped();

    std::uint64_t level() const { return level_; }
    const std::shared_ptr<PlayerImage>& p1Image() const { return p1Image_; }
    const std::shared_ptr<kit::Label>& vsLabel() const { return vsLabel_; }
    const std::shared_ptr<PlayerImage>& p2Image() const { return p2Image_; }
    const std::shared_ptr<kit::Label>& difficultyLabel() const { return difficultyLabel_; }
    const std::shared_ptr<AILevelSlider>& slider() const { return slider_; }
    const std::shared_ptr<VLIconButton>& playButton() const { return playButton_; }

private:
    void build();
    double refreshDifficultyText(double maxWidth);

    std::shared_ptr<PlayerImage> p1Image_;
    std::shared_ptr<kit::Label> vsLabel_;
    std::shared_ptr<PlayerImage> p2Image_;
    std::shared_ptr<kit::Label> difficultyLabel_;
    std::shared_ptr<AILevelSlider> slider_;
    std::shared_ptr<VLIconButton> playButton_;
    std::uint64_t level_ = kStartLevel;
};

} // namespace velmora
