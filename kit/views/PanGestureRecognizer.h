#pragma once

#include <deque>

#include "kit/views/GestureRecognizer.h"

namespace kit {

/// Recognises a drag: begins once the finger has moved far enough, changes with each move, ends when
/// it lifts; reports how far it went and how fast it was going.
class PanGestureRecognizer : public GestureRecognizer {
public:
    /// How far the finger must move before the drag begins.
    static constexpr double kBeginDistance = 10;

    using GestureRecognizer::GestureRecognizer;

    /// The distance moved since the touch went down (or since the last `setTranslation`), in the
    /// coordinate scale of `view` (the window's when null).
    Point translationInView(const View* view) const;
    void setTranslation(Point translation, const View* view);
    /// Points per second in `view`'s coordinates, over the last moments of the drag.
    Point velocityInView(const View* view) const;

    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override;
    void reset() override;

protected:
    /// Asked before the drag begins, with the offset moved so far in window points; a subclass may
    /// fail the gesture (answer Failed), let it begin (Began) or wait (Possible).
    virtual GestureState decideToBegin(Point offset);
    Point startInWindow() const { return start_; }

private:
    struct Sample {
        double time;
        Point location;
    };

    void record(const Touch& touch);
    Point windowVectorIn(Point vector, const View* view) const;

    Point start_;
    std::deque<Sample> samples_;
};

} // namespace kit
