#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "kit/views/View.h"

namespace kit {

/// The states a control shows; a state set is a mask of these (Normal is none of them).
enum ControlState : uint32_t {
    ControlStateNormal = 0,
    ControlStateHighlighted = 1 << 0,
    ControlStateDisabled = 1 << 1,
    ControlStateSelected = 1 << 2,
};

/// What happened to a control; actions are registered for a mask of these.
enum ControlEvent : uint32_t {
    ControlEventTouchDown = 1 << 0,
    ControlEventTouchDragInside = 1 << 2,
    ControlEventTouchDragOutside = 1 << 3,
    ControlEventTouchDragEnter = 1 << 4,
    ControlEventTouchDragExit = 1 << 5,
    ControlEventTouchUpInside = 1 << 6,
    ControlEventTouchUpOutside = 1 << 7,
    ControlEventTouchCancel = 1 << 8,
    ControlEventValueChanged = 1 << 12,
    ControlEventAllTouchEvents = 0x0FFF,
    ControlEventAllEvents = 0xFFFFFFFF,
};

/// A view that tracks a touch, shows highlighted, selected and disabled states, and sends actions to
/// whoever registered for its events (touch down, up inside or outside, value changed...).
class Control : public View {
public:
    using Action = std::function<void(Control& sender)>;
    using ActionId = uint64_t;

    using View::View;

    /// Registers `action` for the events in `events`; the answer removes it again.
    ActionId addAction(uint32_t events, Action action);
    void removeAction(ActionId id);
    void removeAllActions() { actions_.clear(); }
    /// Runs the actions registered for any of `events`, in registration order.
    void sendActionsForControlEvents(uint32_t events);

    bool isEnabled() const { return enabled_; }
    virtual void setEnabled(bool enabled);
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted);
    /// The current state mask.
    uint32_t state() const;

    bool isTracking() const { return tracking_; }
    bool isTouchInside() const { return touchInside_; }

    /// A disabled control takes no touches; they go to whatever lies behind it.
    View* hitTest(Point point, const Event* event) override;
    /// Taps on a control are its own: tap recognisers of the views around it do not begin.
    bool gestureRecognizerShouldBegin(GestureRecognizer& recognizer) override;

    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override;

protected:
    // Tracking hooks for subclasses; returning false from begin or continue stops tracking.
    virtual bool beginTracking(const Touch& touch, const Event& event);
    virtual bool continueTracking(const Touch& touch, const Event& event);
    virtual void endTracking(const Touch* touch, const Event& event);
    virtual void cancelTracking(const Event& event);
    /// Called when any state flag changes, so a subclass can refresh its look.
    virtual void stateDidChange() {}

private:
    struct Registration {
        ActionId id;
        uint32_t events;
        Action action;
    };

    std::vector<Registration> actions_;
    ActionId nextActionId_ = 1;
    bool enabled_ = true;
    bool selected_ = false;
    bool highlighted_ = false;
    bool hasTouch_ = false;
    bool tracking_ = false;
    bool touchInside_ = false;
};

} // namespace kit
