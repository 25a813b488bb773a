#pragma once

namespace velmora {

class AILevelSlider;

/// Told when the difficulty slider settles on a level.
class AILevelSliderDelegate {
public:
    virtual ~AILevelSliderDelegate() = default;
    virtual void sliderPositionChanged(AILevelSlider& slider) = 0;
};

} // namespace velmora
