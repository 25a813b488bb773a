#pragma once

#include "app/dialogs/AILevelSliderDelegate.h"
#include "kit/views/View.h"

#include <cstdint>
#include <memory>

namespace kit {
class GestureRecognizer;
class Label;
} // namespace kit

namespace velmora {

class AILevelKnob;

/// The difficulty slider of the computer-game dialog: a track with three ticks (easy, medium, hard)
/// and a knob that a tap or a drag moves to a tick.
class AILevelSlider : public kit::View {
public:
    static constexpr double kKnobMoveDuration = 0.25;
    static constexpr double kFirstPanMoveDuration = 0.1;

    static std::shared_ptr<AILevelSlider> make();
    AILevelSlider();

    static constexpr double sliderHeight() { return 12; }
    static constexpr double sliderBottomMargin() { return 6; }
    static constexpr double sliderMargin() { return 20; }
    static constexpr double knobSize() { return 20; }
    static constexpr double height() { return sliderHeight() + 20 + sliderBottomMargin(); }

    std::uint64_t level() const { return level_; }
    /// Stores the level and places the knob on its tick at the next layout.
    void setLevel(std::uint64_t level);
    std::shared_ptr<AILevelSliderDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<AILevelSliderDelegate> delegate) { delegate_ = std::move(delegate); }

    /// The knob's frame on the tick of a level (an unknown level takes easy's tick).
    kit::Rect knobFrameForLevel(std::uint64_t level) const;
    /// The nearest level to a point along the track; easy on a slider too narrow for a track.
    std::uint64_t levelFromPosition(kit::Point point) const;

    void tap(kit::GestureRecognizer& recognizer);
    void pan(kit::GestureRecognizer& recognizer);

    void drawRect(kit::Context& context, const kit::Rect& rect) override;
    void layoutSubviews() override;

    const std::shared_ptr<AILevelKnob>& knob() const { return knob_; }

private:
    void build();
    void settleKnobOn(std::uint64_t level, double duration);
    void refreshLabel(kit::Label& label, const char* key, double maxWidth);

    bool panJustBegan_ = false;
    std::weak_ptr<AILevelSliderDelegate> delegate_;
    std::uint64_t level_ = 0;
    std::shared_ptr<kit::Label> minLabel_;
    std::shared_ptr<kit::Label> maxLabel_;
    std::shared_ptr<AILevelKnob> knob_;
};

} // namespace velmora
