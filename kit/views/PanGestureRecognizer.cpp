/*
 * Follows one finger's drag in window coordinates. Each touch is recorded as a timed sample, and
 * the distance from the start point decides when the drag begins. Translation and velocity are
 * computed from the samples and rescaled into a view's coordinates only when asked.
 */
#include "kit/views/PanGestureRecognizer.h"

#include "kit/views/View.h"

namespace kit {

namespace {
// The velocity looks at this much of the most recent motion.
constexpr double kVelocityWindow = 0.1;
} // namespace

Point PanGestureRecognizer::windowVectorIn(Point vector, const View* view) const {
    if (!view) return vector;
    // Converting both the vector and the origin and then subtracting cancels the view's position,
    // which leaves only its scale and rotation. A null view keeps the window vector.
    return view->convertPointFrom(vector, nullptr) - view->convertPointFrom(Point{}, nullptr);
}

Point PanGestureRecognizer::translationInView(const View* view) const {
    if (samples_.empty()) return {};
    return windowVectorIn(samples_.back().location - start_, view);
}

void PanGestureRecognizer::setTranslation(Point translation, const View* view) {
    if (samples_.empty()) return;
    Point inWindow = translation;
    if (view) inWindow = view->convertPointTo(translation, nullptr) - view->convertPointTo(Point{}, nullptr);
    // Moves the start point so that the next translationInView in the same view answers exactly
    // `translation`. With no samples there is no drag to adjust.
    start_ = samples_.back().location - inWindow;
}

Point PanGestureRecognizer::velocityInView(const View* view) const {
    if (samples_.size() < 2) return {};
    const Sample& last = samples_.back();
    // The oldest sample still within the window; when only the last one is, the one before it, so a
    // finger that stopped before lifting reports no speed.
    size_t first = samples_.size() - 2;
    while (first > 0 && last.time - samples_[first - 1].time <= kVelocityWindow) --first;
    const Sample& from = samples_[first];
    const double dt = last.time - from.time;
    // Two samples with the same timestamp would divide by zero, so they report no speed.
    if (dt <= 0) return {};
    return windowVectorIn((last.location - from.location) * (1.0 / dt), view);
}

void PanGestureRecognizer::record(const Touch& touch) {
    samples_.push_back({touch.timestamp(), touch.locationInWindow()});
    while (samples_.size() > 2 && samples_.back().time - samples_[1].time > kVelocityWindow) samples_.pop_front();
}

GestureState PanGestureRecognizer::decideToBegin(Point offset) {
    // For example, an offset of (6, 8) is exactly 10 points away and begins the drag.
    return std::hypot(offset.x, offset.y) >= kBeginDistance ? GestureState::Began : GestureState::Possible;
}

void PanGestureRecognizer::touchesBegan(const TouchSet& touches, const Event& event) {
    // A second finger fails a drag that has not yet begun. A drag already running ignores the
    // extra finger and keeps its start point and samples.
    if (event.allTouches().size() > 1) {
        if (state() == GestureState::Possible) setState(GestureState::Failed);
        return;
    }
    start_ = touches.front()->locationInWindow();
    samples_.clear();
    record(*touches.front());
}

void PanGestureRecognizer::touchesMoved(const TouchSet& touches, const Event&) {
    record(*touches.front());
    if (isActive()) {
        setState(GestureState::Changed);
        return;
    }
    const GestureState decision = decideToBegin(touches.front()->locationInWindow() - start_);
    if (decision != GestureState::Possible) setState(decision);
}

void PanGestureRecognizer::touchesEnded(const TouchSet& touches, const Event&) {
    record(*touches.front());
    // A finger lifted before the drag began fails the gesture.
    setState(isActive() ? GestureState::Ended : GestureState::Failed);
}

void PanGestureRecognizer::touchesCancelled(const TouchSet&, const Event&) {
    setState(isActive() ? GestureState::Cancelled : GestureState::Failed);
}

void PanGestureRecognizer::reset() {
    GestureRecognizer::reset();
    samples_.clear();
    start_ = {};
}

} // namespace kit
