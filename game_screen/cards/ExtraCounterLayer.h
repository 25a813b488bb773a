#pragma once

#include "game_screen/cards/MicroTileLayer.h"
#include "kit/graphics/Color.h"
#include "kit/graphics/Point.h"
#include "kit/layers/AnimationDelegate.h"
#include "kit/layers/Layer.h"
#include "kit/layers/TextLayer.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace velmora {

/// The "+N" counter that pops over a square of the board when a capture earns extra plays, then flies
/// to the player's card and lands its small square on the target point. One layer per use: it leaves
/// the layer tree when its flight ends. Main thread only.
class ExtraCounterLayer : public kit::Layer, public kit::AnimationDelegate {
public:
    /// The key of the pop and of the flight.
    static constexpr const char* kShowAnimationKey = "show";
    static constexpr const char* kHideAnimationKey = "hide";
    /// How long the counter waits at the target, fading, after its move.
    static constexpr double kPauseDuration = 0.2;

    static std::shared_ptr<ExtraCounterLayer> make() { return std::make_shared<ExtraCounterLayer>(); }
    /// Hidden (opacity 0) until shown.
    ExtraCounterLayer();
    ~ExtraCounterLayer() override;

    /// Square and text side by side, 2 points apart, the pair centred in the bounds.
    void layoutSublayers() override;

    /// Pops "+count" up after the show delay, then after the hide delay flies so that the square
    /// lands on `target` (in the superlayer's coordinates), turning to `color` as it leaves. Answers
    /// the time of the move alone (without the hide delay and the pause at the target).
    double showCountToPointWithShowDelayHideDelayColor(std::uint64_t count, kit::Point target,
                                                       double showDelay, double hideDelay,
                                                       std::optional<kit::Color> color);

    /// Ends the counter once its flight stops, finished or not.
    void animationDidStop(const std::shared_ptr<kit::Animation>& animation, bool finished) override;

    const std::shared_ptr<MicroTileLayer>& microTileLayer() const { return microTileLayer_; }
    const std::shared_ptr<kit::TextLayer>& counterText() const { return counterText_; }

private:
    void fadeTextDuringFlight(double hideDelay, double flightDuration);
    void fadeSquareAtTarget(double hideDelay, double flightDuration);

    std::shared_ptr<MicroTileLayer> microTileLayer_;
    std::shared_ptr<kit::TextLayer> counterText_;
};

} // namespace velmora
