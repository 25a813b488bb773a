#pragma once

#include "kit/foundation/Observation.h"
#include "kit/views/ScrollAxisMotion.h"
#include "kit/views/ScrollPosition.h"
#include "kit/views/ScrollViewDelegate.h"
#include "kit/views/View.h"

#include <memory>

namespace kit {

class PanGestureRecognizer;

/// A view whose content is larger than itself and moves under a drag: the content offset is the
/// bounds' origin; a release glides on and slows down with the run loop's frames, an overscrolled
/// edge springs back, and a thin indicator shows the vertical position while it moves.
class ScrollView : public View {
public:
    /// How long an animated change of the content offset takes.
    static constexpr double kScrollAnimationDuration = 0.3;
    /// Slower releases than this (points per second) do not glide.
    static constexpr double kMinimumGlideSpeed = 40;

    ScrollView();
    explicit ScrollView(const Rect& frame);
    ~ScrollView() override;

    Size contentSize() const { return contentSize_; }
    void setContentSize(Size size);

    /// The point of the content shown at the view's top left corner.
    Point contentOffset() const { return bounds().origin; }
    /// Moves the content at once (stopping any glide or animation); not clamped.
    void setContentOffset(Point offset);
    /// With `animated`, eases to the offset over kScrollAnimationDuration, frame by frame.
    void setContentOffset(Point offset, bool animated);
    /// The largest offset that still shows content to the bottom right edge (never below zero).
    Point maximumContentOffset() const;

    /// Whether a drag may pull the content past its edges (where it may scroll at all).
    bool bounces() const { return bounces_; }
    void setBounces(bool bounces) { bounces_ = bounces; }
    /// Lets the content bounce vertically even when it is not taller than the view.
    bool alwaysBounceVertical() const { return alwaysBounceVertical_; }
    void setAlwaysBounceVertical(bool always) { alwaysBounceVertical_ = always; }
    bool alwaysBounceHorizontal() const { return alwaysBounceHorizontal_; }
    void setAlwaysBounceHorizontal(bool always) { alwaysBounceHorizontal_ = always; }
    bool showsVerticalScrollIndicator() const { return showsVerticalScrollIndicator_; }
    void setShowsVerticalScrollIndicator(bool shows);

    /// A finger is moving the content.
    bool isDragging() const { return dragging_; }
    /// The content moves on after the finger lifted (gliding or springing back to an edge).
    bool isDecelerating() const;

    void setDelegate(std::weak_ptr<ScrollViewDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<ScrollViewDelegate> delegate() const { return delegate_.lock(); }

    PanGestureRecognizer& panGestureRecognizer() const { return *pan_; }

    /// Moves the content by a mouse wheel's turn, within the content (no bounce). False when the
    /// content cannot move along the turn at all, so an outer scroll view may take it.
    bool scrollByWheel(Point delta);

    /// A touch that lands while the content glides only stops it: it reaches no view inside.
    View* hitTest(Point point, const Event* event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override;

protected:
    /// Called after every change of the content offset; subclasses bring their visible views up to date.
    virtual void contentOffsetDidChange() {}
    void boundsSizeDidChange(Size oldSize) override;
    /// Scrolls so that `rect` (content coordinates) sits at `position`, within the scrollable range.
    void scrollRectToPosition(const Rect& rect, ScrollPosition position, bool animated);
    /// Adds a view of the content above the others but below the scroll indicator.
    void addContentSubview(const std::shared_ptr<View>& view);
    /// Whether the touch that went down last only stopped a glide (lists then select nothing).
    bool lastTouchStoppedGlide() const { return lastTouchStoppedGlide_; }

private:
    enum class Axis { X, Y };

    void handlePan();
    void beginDrag();
    void dragTo(Point translation);
    void endDrag(Point velocity);
    void applyOffset(Point offset);
    void startMotion();
    void stopMotion();
    bool stepMotion(double now);
    bool stepAxis(ScrollAxisMotion& motion, Axis axis, double now, double& offset);
    void clampOffsetWhenIdle();
    void settleCaughtContent();

    bool canScroll(Axis axis) const;
    bool bouncesAlong(Axis axis) const;
    double viewLength(Axis axis) const;
    double maximumOffset(Axis axis) const;
    double rubberBand(double offset, Axis axis) const;
    /// The inverse of rubberBand: how far a finger pulls to show an overscrolled offset.
    double unstretched(double offset, Axis axis) const;

    void updateIndicator();

    Size contentSize_;
    bool bounces_ = true;
    bool alwaysBounceVertical_ = false;
    bool alwaysBounceHorizontal_ = false;
    bool showsVerticalScrollIndicator_ = true;
    bool dragging_ = false;
    bool animating_ = false;
    bool lastTouchStoppedGlide_ = false;
    Point dragStartOffset_;
    ScrollAxisMotion motionX_;
    ScrollAxisMotion motionY_;
    Observation frames_;
    std::shared_ptr<PanGestureRecognizer> pan_;
    std::shared_ptr<View> indicator_;
    std::weak_ptr<ScrollViewDelegate> delegate_;
};

using ScrollViewPtr = std::shared_ptr<ScrollView>;

} // namespace kit
