/*
 * Implements a control's action registry, its highlighted, selected and disabled state, and the
 * touch tracking that turns one touch into control events. touchesBegan claims a single touch,
 * touchesMoved follows it in and out of the bounds, and touchesEnded or touchesCancelled release
 * it. Each step updates the highlight, calls the matching tracking hook and then sends the actions
 * registered for its events.
 */
#include "kit/views/Control.h"

#include <algorithm>

#include "kit/views/TapGestureRecognizer.h"

namespace kit {

Control::ActionId Control::addAction(uint32_t events, Action action) {
    // Ids count up from 1, so removing one id never removes a later registration.
    const ActionId id = nextActionId_++;
    actions_.push_back({id, events, std::move(action)});
    return id;
}

void Control::removeAction(ActionId id) {
    std::erase_if(actions_, [id](const Registration& r) { return r.id == id; });
}

void Control::sendActionsForControlEvents(uint32_t events) {
    auto self = shared_from_this(); // an action may remove the control from its superview
    // Iterating a copy keeps the loop valid when an action adds or removes actions; such changes
    // take effect from the next send.
    auto actions = actions_;
    for (auto& registration : actions)
        if ((registration.events & events) && registration.action) registration.action(*this);
}

void Control::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // Disabling drops the highlight directly, so stateDidChange runs only once for the change.
    if (!enabled) highlighted_ = false;
    stateDidChange();
}

void Control::setSelected(bool selected) {
    if (selected_ == selected) return;
    selected_ = selected;
    stateDidChange();
}

void Control::setHighlighted(bool highlighted) {
    if (highlighted_ == highlighted) return;
    highlighted_ = highlighted;
    stateDidChange();
}

uint32_t Control::state() const {
    uint32_t s = ControlStateNormal;
    if (highlighted_) s |= ControlStateHighlighted;
    if (!enabled_) s |= ControlStateDisabled;
    if (selected_) s |= ControlStateSelected;
    return s;
}

View* Control::hitTest(Point point, const Event* event) {
    if (!enabled_) return nullptr;
    return View::hitTest(point, event);
}

bool Control::gestureRecognizerShouldBegin(GestureRecognizer& recognizer) {
    // Only tap recognisers attached to other views are refused; the control's own taps and every
    // other kind of recogniser still begin.
    const bool foreignTap = dynamic_cast<TapGestureRecognizer*>(&recognizer) && recognizer.view() != this;
    return !foreignTap;
}

bool Control::beginTracking(const Touch&, const Event&) { return true; }
bool Control::continueTracking(const Touch&, const Event&) { return true; }
void Control::endTracking(const Touch*, const Event&) {}
void Control::cancelTracking(const Event&) {}

void Control::touchesBegan(const TouchSet& touches, const Event& event) {
    // A second touch while one is held is ignored, and only the first touch of the set is used.
    if (!enabled_ || hasTouch_) return;
    auto self = shared_from_this();
    const Touch& touch = *touches.front();
    hasTouch_ = true;
    touchInside_ = true;
    // The highlight and TouchDown are sent even when beginTracking returns false; that only skips
    // the continue and end hooks.
    tracking_ = beginTracking(touch, event);
    setHighlighted(true);
    sendActionsForControlEvents(ControlEventTouchDown);
}

void Control::touchesMoved(const TouchSet& touches, const Event& event) {
    if (!hasTouch_) return;
    auto self = shared_from_this();
    const Touch& touch = *touches.front();
    const bool wasInside = touchInside_;
    touchInside_ = pointInside(touch.locationInView(this), &event);
    setHighlighted(touchInside_);
    if (tracking_) tracking_ = continueTracking(touch, event);
    uint32_t events = touchInside_ ? ControlEventTouchDragInside : ControlEventTouchDragOutside;
    // A drag crossing out of the bounds sends DragOutside and DragExit together in one call.
    if (wasInside != touchInside_) events |= touchInside_ ? ControlEventTouchDragEnter : ControlEventTouchDragExit;
    sendActionsForControlEvents(events);
}

void Control::touchesEnded(const TouchSet& touches, const Event& event) {
    if (!hasTouch_) return;
    hasTouch_ = false;
    auto self = shared_from_this();
    const Touch& touch = *touches.front();
    touchInside_ = pointInside(touch.locationInView(this), &event);
    if (tracking_) endTracking(&touch, event);
    tracking_ = false;
    setHighlighted(false);
    // A control disabled during the touch still loses its highlight but sends no touch-up event.
    if (enabled_) sendActionsForControlEvents(touchInside_ ? ControlEventTouchUpInside : ControlEventTouchUpOutside);
    touchInside_ = false;
}

void Control::touchesCancelled(const TouchSet&, const Event& event) {
    if (!hasTouch_) return;
    hasTouch_ = false;
    auto self = shared_from_this();
    if (tracking_) cancelTracking(event);
    tracking_ = false;
    touchInside_ = false;
    setHighlighted(false);
    sendActionsForControlEvents(ControlEventTouchCancel);
}

} // namespace kit
