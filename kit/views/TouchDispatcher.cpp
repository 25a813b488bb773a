/*
 * Turns per-finger input into Touch objects and sends each phase first to the recognisers gathered
 * when the touch went down, then to its view. touchBegan hit tests and fixes both; later calls
 * find the touch by id. Ending or cancelling removes it and resets recognisers no remaining touch
 * lists. The last lift's place, time and count feed the next touch's tap count.
 */
#include "kit/views/TouchDispatcher.h"

#include <algorithm>

#include "kit/views/GestureRecognizer.h"
#include "kit/views/View.h"
#include "kit/views/Window.h"

namespace kit {

namespace {

// A second touch this soon and this near after the last one lifted counts as a repeated tap.
constexpr double kRepeatTapInterval = 0.35;
constexpr double kRepeatTapDistance = 20;

// Only recognisers in these three states are collected for new touches or sent phases.
bool isWaiting(const GestureRecognizer& r) {
    return r.state() == GestureState::Possible || r.state() == GestureState::Began ||
           r.state() == GestureState::Changed;
}

} // namespace

Event TouchDispatcher::eventAt(double timestamp) const {
    TouchSet all;
    for (const auto& [id, touch] : touches_) all.push_back(touch);
    return Event(timestamp, std::move(all));
}

// Blocks when any touch down has an exclusive-touch view, or when the hit view is exclusive and
// another touch with a live view is down; with no touches down it never blocks.
bool TouchDispatcher::blockedByExclusiveTouch(const View* hit) const {
    for (const auto& [id, touch] : touches_) {
        auto view = touch->view();
        if (!view) continue;
        if (view->isExclusiveTouch() || (hit && hit->isExclusiveTouch())) return true;
    }
    return false;
}

// Walking up from the hit view orders the list nearest first.
void TouchDispatcher::collectRecognizers(Touch& touch, View* hit) {
    for (View* v = hit; v; v = v->superview()) {
        for (const auto& recognizer : v->gestureRecognizers()) {
            if (!recognizer->isEnabled() || !isWaiting(*recognizer)) continue;
            auto delegate = recognizer->delegate();
            if (delegate && !delegate->gestureRecognizerShouldReceiveTouch(*recognizer, touch)) continue;
            touch.recognizers_.push_back(recognizer);
        }
    }
}

void TouchDispatcher::touchBegan(int id, Point location, double timestamp) {
    // A reused id cancels the stale touch first, so its view and recognisers see it end.
    if (touches_.count(id)) touchCancelled(id, timestamp);
    auto touch = std::make_shared<Touch>(&window_, location, timestamp);
    // Example: a lift at time 1.0 at (100,100) with count 1, then a touch at 1.2 at (110,105),
    // about 11.2 points away, gives count 2; a cancel's -1 skips this test.
    if (lastTapTime_ >= 0 && timestamp - lastTapTime_ <= kRepeatTapInterval &&
        location.distanceTo(lastTapLocation_) <= kRepeatTapDistance)
        touch->tapCount_ = lastTapCount_ + 1;

    // Built before the new touch is stored, so hit testing sees only earlier touches.
    auto pendingEvent = eventAt(timestamp);
    View* hit = window_.hitTest(location, &pendingEvent);
    // A blocked or missed touch has no view and no recognisers, so its deliveries do nothing.
    if (hit && blockedByExclusiveTouch(hit)) hit = nullptr;
    if (hit) {
        touch->view_ = hit->shared_from_this();
        collectRecognizers(*touch, hit);
    } else {
        touch->deliveredToView_ = false;
    }
    touches_[id] = touch;
    deliver(touch, TouchPhase::Began, eventAt(timestamp));
}

void TouchDispatcher::touchMoved(int id, Point location, double timestamp) {
    auto it = touches_.find(id);
    if (it == touches_.end()) return;
    auto touch = it->second;
    touch->moveTo(location, timestamp, TouchPhase::Moved);
    deliver(touch, TouchPhase::Moved, eventAt(timestamp));
}

void TouchDispatcher::touchEnded(int id, Point location, double timestamp) {
    auto it = touches_.find(id);
    if (it == touches_.end()) return;
    auto touch = it->second;
    touch->moveTo(location, timestamp, TouchPhase::Ended);
    auto event = eventAt(timestamp);
    deliver(touch, TouchPhase::Ended, event);
    lastTapLocation_ = location;
    lastTapTime_ = timestamp;
    lastTapCount_ = touch->tapCount_;
    // Erased before finish, so this touch does not count as still watching its own recognisers.
    touches_.erase(id);
    finish(touch);
}

void TouchDispatcher::touchCancelled(int id, double timestamp) {
    auto it = touches_.find(id);
    if (it == touches_.end()) return;
    auto touch = it->second;
    touch->moveTo(touch->location_, timestamp, TouchPhase::Cancelled);
    auto event = eventAt(timestamp);
    deliver(touch, TouchPhase::Cancelled, event);
    touches_.erase(id);
    lastTapTime_ = -1;
    finish(touch);
}

void TouchDispatcher::cancelAllTouches(double timestamp) {
    // Copied first because touchCancelled erases from the map.
    std::vector<int> ids;
    for (const auto& [id, touch] : touches_) ids.push_back(id);
    for (int id : ids) touchCancelled(id, timestamp);
}

void TouchDispatcher::deliver(const TouchPtr& touch, TouchPhase phase, const Event& event) {
    const TouchSet touches{touch};
    auto recognizers = touch->recognizers_;
    for (const auto& recognizer : recognizers) {
        // A recogniser stops hearing touches once it failed, finished or was detached.
        if (!recognizer->view() || !isWaiting(*recognizer)) continue;
        switch (phase) {
        case TouchPhase::Began:
            // The recogniser learns its touch first; recognizerDidStart later walks these touches.
            recognizer->trackTouches(touches);
            recognizer->touchesBegan(touches, event);
            break;
        case TouchPhase::Moved:
        case TouchPhase::Stationary:
            recognizer->touchesMoved(touches, event);
            break;
        case TouchPhase::Ended:
            recognizer->touchesEnded(touches, event);
            break;
        case TouchPhase::Cancelled:
            recognizer->touchesCancelled(touches, event);
            break;
        }
    }
    // After a recogniser took the touch, its view already had touchesCancelled and hears nothing
    // more.
    if (!touch->deliveredToView_) return;
    auto view = touch->view();
    if (!view) return;
    switch (phase) {
    case TouchPhase::Began:
        view->touchesBegan(touches, event);
        break;
    case TouchPhase::Moved:
    case TouchPhase::Stationary:
        view->touchesMoved(touches, event);
        break;
    case TouchPhase::Ended:
        view->touchesEnded(touches, event);
        break;
    case TouchPhase::Cancelled:
        view->touchesCancelled(touches, event);
        break;
    }
}

// In a two-finger gesture the first lift leaves a shared recogniser alone, since the second touch
// still lists it; the last lift resets it.
void TouchDispatcher::finish(const TouchPtr& touch) {
    for (const auto& recognizer : touch->recognizers_) {
        const bool stillWatching = std::any_of(touches_.begin(), touches_.end(), [&](const auto& entry) {
            const auto& others = entry.second->recognizers_;
            return std::find(others.begin(), others.end(), recognizer) != others.end();
        });
        if (stillWatching) continue;
        // A continuous gesture whose touches are all gone cannot go on.
        if (recognizer->isActive()) recognizer->setState(GestureState::Cancelled);
        recognizer->reset();
    }
}

// Either delegate may allow the pair, each asked with its own recogniser first.
bool TouchDispatcher::recognizeTogether(GestureRecognizer& a, GestureRecognizer& b) {
    auto da = a.delegate();
    auto db = b.delegate();
    return (da && da->gestureRecognizerShouldRecognizeSimultaneously(a, b)) ||
           (db && db->gestureRecognizerShouldRecognizeSimultaneously(b, a));
}

void TouchDispatcher::recognizerDidStart(GestureRecognizer& recognizer) {
    for (const auto& touch : recognizer.touches()) {
        // Cleared before the view hears the cancel, so each touch is cancelled in its view only
        // once.
        if (recognizer.cancelsTouchesInView() && touch->deliveredToView_) {
            touch->deliveredToView_ = false;
            if (auto view = touch->view()) {
                const Event event = eventAt(touch->timestamp());
                view->touchesCancelled({touch}, event);
            }
        }
        for (const auto& other : touch->recognizers_) {
            if (other.get() == &recognizer || recognizeTogether(recognizer, *other)) continue;
            // Rivals not allowed alongside it fail if still possible, or are cancelled if active;
            // any other state is left as it is.
            if (other->state() == GestureState::Possible) other->setState(GestureState::Failed);
            else if (other->isActive()) other->setState(GestureState::Cancelled);
        }
    }
}

} // namespace kit
