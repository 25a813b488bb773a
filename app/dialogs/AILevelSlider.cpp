/*
 * Draws and drives the three-step difficulty slider. drawRect paints the track and ticks, and
 * layoutSubviews places the easy and hard captions and puts the knob on the tick for level_. A tap
 * animates the knob to the nearest tick and commits the level when the animation ends. A drag
 * follows the finger, then commits on release and glides to the tick. Both paths play the select
 * sound and notify the weakly held delegate.
 */
#include "app/dialogs/AILevelSlider.h"

#include "app/dialogs/AILevelKnob.h"
#include "core/services/Localization.h"
#include "core/services/Services.h"
#include "core/services/SoundManager.h"
#include "kit/foundation/TextCase.h"
#include "kit/graphics/Context.h"
#include "kit/views/Label.h"
#include "kit/views/PanGestureRecognizer.h"
#include "kit/views/TapGestureRecognizer.h"
#include "ui/style/ScreenTraits.h"
#include "ui/style/StyleSheet.h"
#include "ui/text/TitleText.h"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

// The highest level; the levels are 0, 1 and 2.
constexpr std::uint64_t kHardest = 2;

void playSelect() {
    if (auto sounds = Services::soundManager()) sounds->playSelect();
}

} // namespace

// build gives the recognizers lambdas that capture this, and tap later calls shared_from_this, so
// the slider must be owned by a shared_ptr.
std::shared_ptr<AILevelSlider> AILevelSlider::make() {
    auto slider = std::make_shared<AILevelSlider>();
    slider->build();
    return slider;
}

AILevelSlider::AILevelSlider() = default;

void AILevelSlider::build() {
    setBackgroundColor(kit::Color::clear());
    minLabel_ = std::make_shared<kit::Label>();
    minLabel_->setTextAlignment(kit::TextAlignment::Left);
    addSubview(minLabel_);
    maxLabel_ = std::make_shared<kit::Label>();
    maxLabel_->setTextAlignment(kit::TextAlignment::Right);
    addSubview(maxLabel_);
    knob_ = std::make_shared<AILevelKnob>();
    addSubview(knob_);
    addGestureRecognizer(
        std::make_shared<kit::TapGestureRecognizer>([this](kit::GestureRecognizer& r) { tap(r); }));
    addGestureRecognizer(
        std::make_shared<kit::PanGestureRecognizer>([this](kit::GestureRecognizer& r) { pan(r); }));
    setNeedsDisplay();
}

void AILevelSlider::setLevel(std::uint64_t level) {
    level_ = level;
    setNeedsLayout();
}

// Level f's tick sits at the margin plus f half-tracks. For a 300 × 38 slider, the track is 260
// and level 1's tick is at 20 + 130 = 150, so x = 140 and y = 38 − 6 − 16 = 16. The knob's centre
// is then at y = 26, on the track line.
kit::Rect AILevelSlider::knobFrameForLevel(std::uint64_t level) const {
    const kit::Size size = bounds().size;
    const double f = level == 2 ? 2 : level == 1 ? 1 : 0;
    const double x = sliderMargin() + f * (size.width - 2 * sliderMargin()) / 2 - std::round(knobSize() / 2);
    const double y = size.height - sliderBottomMargin() - std::round((sliderHeight() + knobSize()) / 2);
    return {std::round(x), std::round(y), knobSize(), knobSize()};
}

std::uint64_t AILevelSlider::levelFromPosition(kit::Point point) const {
    const double step = (bounds().width() - 2 * sliderMargin()) / 2;
    // A slider no wider than its margins has no track to measure along.
    if (!(step > 0)) return 0;
    // Rounds to the nearest tick. With width 300 the step is 130, so x = 100 gives round(80 / 130)
    // = 1. Points beyond either end clamp to 0 or 2.
    const double level = std::round((point.x - sliderMargin()) / step);
    return static_cast<std::uint64_t>(std::clamp(level, 0.0, static_cast<double>(kHardest)));
}

void AILevelSlider::tap(kit::GestureRecognizer& recognizer) {
    // Only a finished tap counts.
    if (recognizer.state() != kit::GestureState::Ended) return;
    const std::uint64_t level = levelFromPosition(recognizer.locationInView(this));
    // The completion holds a shared pointer, so the slider stays alive until the level is
    // committed and the delegate told.
    const auto self = std::static_pointer_cast<AILevelSlider>(shared_from_this());
    kit::View::animate(
        kKnobMoveDuration, [&] { knob_->setFrame(knobFrameForLevel(level)); },
        [self, level](bool) {
            self->setLevel(level);
            playSelect();
            if (auto listener = self->delegate()) listener->sliderPositionChanged(*self);
        });
}

void AILevelSlider::pan(kit::GestureRecognizer& recognizer) {
    switch (recognizer.state()) {
    case kit::GestureState::Began:
        panJustBegan_ = true;
        break;
    case kit::GestureState::Changed: {
        const double width = bounds().width();
        // Keeps the knob's centre between the track ends. max() keeps the upper bound no lower
        // than the lower one on a slider narrower than two margins, as std::clamp requires.
        const double x = std::clamp(recognizer.locationInView(this).x, sliderMargin(),
                                    std::max(sliderMargin(), width - sliderMargin()));
        const kit::Point centre{x, knob_->center().y};
        // The first move of a drag animates briefly, so the knob glides to the finger instead of
        // jumping. Later moves follow it directly.
        if (panJustBegan_)
            kit::View::animate(kFirstPanMoveDuration, [&] { knob_->setCenter(centre); });
        else
            knob_->setCenter(centre);
        panJustBegan_ = false;
        break;
    }
    case kit::GestureState::Ended: {
        // The level comes from where the knob was dropped, not from the finger's last position.
        setLevel(levelFromPosition(knob_->center()));
        const kit::Rect target = knobFrameForLevel(level_);
        const double distance = std::abs(target.midX() - knob_->center().x);
        const double fifth = bounds().width() / 5;
        // The duration scales with distance: 0.1 s per fifth of the width. With width 300 (fifth
        // 60), 30 points away gives 0.05 s; zero width moves at once. Unlike a tap, the delegate
        // is told before the glide ends.
        settleKnobOn(level_, fifth > 0 ? distance * 0.1 / fifth : 0);
        if (auto listener = delegate()) listener->sliderPositionChanged(*this);
        panJustBegan_ = false;
        break;
    }
    default:
        // A cancelled or failed drag only clears the flag; the knob stays where it was dragged.
        panJustBegan_ = false;
        break;
    }
}

void AILevelSlider::settleKnobOn(std::uint64_t level, double duration) {
    kit::View::animate(
        duration, [&] { knob_->setFrame(knobFrameForLevel(level)); }, [](bool) { playSelect(); });
}

void AILevelSlider::drawRect(kit::Context& context, const kit::Rect&) {
    const kit::Size size = bounds().size;
    const kit::Color text = StyleSheet::sharedInstance()->textColor().value_or(kit::Color::black());
    context.setFillColor(text.withAlpha(0.5));
    const double track = size.width - 2 * sliderMargin();
    // Three ticks at the track's start, middle and end, at the same positions knobFrameForLevel
    // uses.
    for (int i = 0; i <= 2; ++i) {
        const kit::Rect tick{sliderMargin() + i * track / 2,
                             size.height - sliderHeight() - sliderBottomMargin(), 1, sliderHeight()};
        context.fillRect(tick.integral());
    }
    // A 1-point line through the middle of the ticks, level with the knob's centre.
    const kit::Rect line{sliderMargin(), size.height - sliderBottomMargin() - sliderHeight() / 2, track, 1};
    context.fillRect(line.integral());
}

// If no attributes fit maxWidth, the label keeps its earlier text, but the colour is still
// reapplied.
void AILevelSlider::refreshLabel(kit::Label& label, const char* key, double maxWidth) {
    const std::string text = kit::uppercased(Localization::sharedInstance().localizedString(key));
    const double fontSize = ScreenTraits::isTablet() ? 12 : 10;
    if (auto attributes = TitleText::subtitleAttributes(text, fontSize, std::nullopt, maxWidth))
        label.setAttributedText(kit::AttributedString(text, *attributes));
    if (auto color = StyleSheet::sharedInstance()->textColor()) label.setTextColor(*color);
}

void AILevelSlider::layoutSubviews() {
    kit::View::layoutSubviews();
    const kit::Size size = bounds().size;
    // Each caption fits its text to half the width minus 5 points, while its frame takes a full
    // half.
    const double labelWidth = (size.width - 10) / 2;
    refreshLabel(*minLabel_, "easy", labelWidth);
    refreshLabel(*maxLabel_, "hard", labelWidth);
    const double half = std::round(size.width / 2);
    // The captions fill the height above the track and its bottom margin.
    const double labelHeight = size.height - sliderHeight() - sliderBottomMargin();
    minLabel_->setFrame({0, 0, half, labelHeight});
    maxLabel_->setFrame({half, 0, half, labelHeight});
    // This is where the layout scheduled by setLevel lands the knob on its tick.
    knob_->setFrame(knobFrameForLevel(level_));
}

} // namespace velmora
