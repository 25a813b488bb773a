#pragma once

#include "kit/views/GestureRecognizer.h"

namespace kit {

/// Recognises a touch held still for a while: begins after the minimum duration (taking the touch
/// from the view), changes as the finger moves, ends when it lifts.
class LongPressGestureRecognizer : public GestureRecognizer {
public:
    static constexpr double kDefaultMinimumPressDuration = 0.5;
    static constexpr double kAllowableMovement = 10;

    using GestureRecognizer::GestureRecognizer;
    ~LongPressGestureRecognizer() override;

    double minimumPressDuration() const { return minimumPressDuration_; }
    void setMinimumPressDuration(double seconds) { minimumPressDuration_ = seconds; }

    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override;
    void reset() override;

    /// Begins now if it watches a touch still waiting for its time (a right-click stands for a long press).
    void recognizeNow();

private:
    void pressLasted();
    void stopWaiting();

    double minimumPressDuration_ = kDefaultMinimumPressDuration;
    Point start_;
};

} // namespace kit
