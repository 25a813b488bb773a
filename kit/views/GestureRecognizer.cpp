/*
 * Implements the state machine shared by gesture recognisers: subclasses feed touches through the
 * touch hooks and trackTouches, and report progress through setState. setState filters
 * transitions, lets the delegate and the touched views veto a start, tells the window's touch
 * dispatcher when a gesture starts, and runs the actions. A finished recogniser ignores further
 * states until reset returns it to Possible with no touches.
 */
#include "kit/views/GestureRecognizer.h"

#include <algorithm>

#include "kit/views/TouchDispatcher.h"
#include "kit/views/View.h"
#include "kit/views/Window.h"

namespace kit {

GestureRecognizer::GestureRecognizer(Action action) { addAction(std::move(action)); }

GestureRecognizer::~GestureRecognizer() = default;

void GestureRecognizer::addAction(Action action) {
    if (action) actions_.push_back(std::move(action));
}

void GestureRecognizer::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (enabled) return;
    // Disabling mid-gesture cancels it; one still Possible with touches fails, and an idle one
    // just stays Possible.
    if (isActive()) setState(GestureState::Cancelled);
    else if (state_ == GestureState::Possible && !touches_.empty()) setState(GestureState::Failed);
}

Point GestureRecognizer::locationInView(const View* view) const {
    if (touches_.empty()) return {};
    Point sum;
    for (const auto& touch : touches_) sum += touch->locationInView(view);
    // The centroid of the tracked touches: touches at (0,0) and (10,20) give (5,10).
    return sum * (1.0 / static_cast<double>(touches_.size()));
}

Point GestureRecognizer::locationOfTouch(size_t index, const View* view) const {
    if (index >= touches_.size()) return {};
    return touches_[index]->locationInView(view);
}

void GestureRecognizer::touchesBegan(const TouchSet&, const Event&) {}
void GestureRecognizer::touchesMoved(const TouchSet&, const Event&) {}
void GestureRecognizer::touchesEnded(const TouchSet&, const Event&) {}
void GestureRecognizer::touchesCancelled(const TouchSet&, const Event&) {}

void GestureRecognizer::reset() {
    state_ = GestureState::Possible;
    touches_.clear();
}

bool GestureRecognizer::isFinished() const {
    return state_ == GestureState::Ended || state_ == GestureState::Cancelled || state_ == GestureState::Failed;
}

void GestureRecognizer::setState(GestureState state) {
    if (isFinished()) return; // a finished recogniser waits for its reset
    // From Possible, both Began and Ended (a discrete gesture) count as a start.
    const bool starting = state_ == GestureState::Possible &&
                          (state == GestureState::Began || state == GestureState::Ended);
    if (starting) {
        auto delegate = delegate_.lock();
        if (delegate && !delegate->gestureRecognizerShouldBegin(*this)) state = GestureState::Failed;
        // The touched view has a say too: a control keeps its taps from its ancestors' recognisers.
        for (const auto& touch : touches_)
            if (auto touched = touch->view(); touched && !touched->gestureRecognizerShouldBegin(*this))
                state = GestureState::Failed;
    }
    // Changed, ended and cancelled only follow a gesture that began (or ended for a discrete one).
    if (state_ == GestureState::Possible && (state == GestureState::Changed || state == GestureState::Cancelled))
        state = GestureState::Failed;
    state_ = state;
    // Keeps the recogniser alive while the dispatcher and actions run.
    auto self = shared_from_this();
    if (starting && state_ != GestureState::Failed && view_)
        if (Window* window = view_->window()) window->touchDispatcher().recognizerDidStart(*this);
    // Actions run for every accepted state, including Cancelled after a begun gesture, but never
    // for Failed.
    if (state_ != GestureState::Failed) runActions();
}

void GestureRecognizer::runActions() {
    // A copy, so an action that adds actions does not disturb this loop.
    auto actions = actions_;
    for (auto& action : actions) action(*this);
}

// Adds only touches not yet tracked, keeping their first-seen order, which locationOfTouch
// indexes.
void GestureRecognizer::trackTouches(const TouchSet& touches) {
    for (const auto& touch : touches)
        if (std::find(touches_.begin(), touches_.end(), touch) == touches_.end()) touches_.push_back(touch);
}


} // namespace kit
