#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "kit/graphics/Point.h"
#include "kit/views/Touch.h"

namespace kit {

class GestureRecognizer;
class View;

/// Where a recogniser stands in its touch sequence. A discrete recogniser goes from possible to
/// recognised or failed; a continuous one through began and changed to ended or cancelled.
enum class GestureState { Possible, Began, Changed, Ended, Cancelled, Failed };
inline constexpr GestureState GestureRecognized = GestureState::Ended;

/// Optional questions a recogniser asks its owner; every answer defaults to the permissive one.
class GestureRecognizerDelegate {
public:
    virtual ~GestureRecognizerDelegate() = default;
    /// Asked when the recogniser is about to leave the possible state; no makes it fail.
    virtual bool gestureRecognizerShouldBegin(GestureRecognizer&) { return true; }
    /// Asked before a new touch reaches the recogniser; no keeps the touch away from it.
    virtual bool gestureRecognizerShouldReceiveTouch(GestureRecognizer&, const Touch&) { return true; }
    /// Whether both may recognise at once; otherwise the first to recognise stops the other.
    virtual bool gestureRecognizerShouldRecognizeSimultaneously(GestureRecognizer&, GestureRecognizer&) {
        return false;
    }
};

/// Watches the touches that reach a view (and its subviews) and decides whether they form a gesture.
/// Subclasses read touches in the four touch hooks and move the state with `setState`; the window's
/// touch dispatch runs the actions, cancels the view's touches and stops competing recognisers.
class GestureRecognizer : public std::enable_shared_from_this<GestureRecognizer> {
public:
    using Action = std::function<void(GestureRecognizer&)>;

    GestureRecognizer() = default;
    explicit GestureRecognizer(Action action);
    virtual ~GestureRecognizer();
    GestureRecognizer(const GestureRecognizer&) = delete;
    GestureRecognizer& operator=(const GestureRecognizer&) = delete;

    void addAction(Action action);
    void removeAllActions() { actions_.clear(); }

    GestureState state() const { return state_; }
    /// The view the recogniser is attached to; null when detached.
    View* view() const { return view_; }

    void setDelegate(std::weak_ptr<GestureRecognizerDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<GestureRecognizerDelegate> delegate() const { return delegate_.lock(); }

    bool isEnabled() const { return enabled_; }
    /// Disabling cancels a gesture in progress and keeps the recogniser away from new touches.
    void setEnabled(bool enabled);
    /// When the gesture is recognised, the view's own touches are cancelled (yes by default).
    bool cancelsTouchesInView() const { return cancelsTouchesInView_; }
    void setCancelsTouchesInView(bool cancels) { cancelsTouchesInView_ = cancels; }

    /// The centre of the recogniser's touches in `view` (the window's coordinates when null).
    virtual Point locationInView(const View* view) const;
    size_t numberOfTouches() const { return touches_.size(); }
    Point locationOfTouch(size_t index, const View* view) const;
    const TouchSet& touches() const { return touches_; }

    // Touch hooks, called by the window's dispatch before the touched view sees the touches.
    virtual void touchesBegan(const TouchSet& touches, const Event& event);
    virtual void touchesMoved(const TouchSet& touches, const Event& event);
    virtual void touchesEnded(const TouchSet& touches, const Event& event);
    virtual void touchesCancelled(const TouchSet& touches, const Event& event);

    /// Back to possible with no touches; subclasses clear their own tracking (calling the base).
    virtual void reset();

protected:
    /// Moves the state machine. Leaving possible asks the delegate first (a refusal fails the
    /// recogniser); began, changed, ended and cancelled run the actions.
    void setState(GestureState state);
    bool isActive() const { return state_ == GestureState::Began || state_ == GestureState::Changed; }
    bool isFinished() const;

private:
    friend class TouchDispatcher;
    friend class View;

    void attachTo(View* view) { view_ = view; }
    void trackTouches(const TouchSet& touches);
    void runActions();

    View* view_ = nullptr;
    std::weak_ptr<GestureRecognizerDelegate> delegate_;
    std::vector<Action> actions_;
    GestureState state_ = GestureState::Possible;
    bool enabled_ = true;
    bool cancelsTouchesInView_ = true;
    TouchSet touches_;
};

using GestureRecognizerPtr = std::shared_ptr<GestureRecognizer>;

} // namespace kit
