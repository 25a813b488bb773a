/*
 * Turns pan gestures, wheel turns and run-loop frames into changes of the bounds' origin, which is
 * the content offset. A drag runs handlePan → beginDrag, dragTo, endDrag; dragTo rubber-bands past
 * the edges, and endDrag hands each axis to its own ScrollAxisMotion, which stepMotion samples on
 * every frame until both are idle and the frame observer is dropped. Every offset change goes
 * through applyOffset, which moves the bounds without implicit animation, repositions the
 * indicator and tells the subclass, then the delegate. dragging_, the two motions, animating_ and
 * frames_ together say whether the content moves, and clamping and the indicator read that.
 */
#include "kit/views/ScrollView.h"

#include "kit/foundation/Clock.h"
#include "kit/foundation/RunLoop.h"
#include "kit/layers/Layer.h"
#include "kit/layers/Transaction.h"
#include "kit/views/PanGestureRecognizer.h"

#include <algorithm>
#include <cmath>

namespace kit {

namespace {

// How stiff the content feels when pulled past an edge: the closer to 1, the more it follows the finger.
constexpr double kRubberBandStiffness = 0.55;
// Thickness of the indicator; its corner radius is half of it, so both ends are round.
constexpr double kIndicatorWidth = 2.5;
constexpr double kIndicatorInset = 3;
// However long the content, the indicator never gets shorter than this.
constexpr double kIndicatorMinimumLength = 36;

// Returns a reference so callers such as dragTo can rewrite the chosen component in place.
double& along(Point& p, bool y) {
    return y ? p.y : p.x;
}
double along(Size s, bool y) {
    return y ? s.height : s.width;
}

// A drag mostly along a way the content cannot move is not the list's: it is left to the
// recognisers around it (the edge swipe back over a list that scrolls up and down).
class ScrollPanGestureRecognizer : public PanGestureRecognizer {
public:
    using PanGestureRecognizer::PanGestureRecognizer;

protected:
    // Only a Began decision is refined. Equal x and y counts as vertical: a move of (30, 5) is
    // across, and with maximumContentOffset().x at 0 and no horizontal bounce it fails.
    GestureState decideToBegin(Point offset) override {
        const GestureState decision = PanGestureRecognizer::decideToBegin(offset);
        // On a view that is not a ScrollView, the base decision stands.
        auto* scroll = dynamic_cast<ScrollView*>(view());
        if (decision != GestureState::Began || !scroll) return decision;
        const bool across = std::abs(offset.x) > std::abs(offset.y);
        const Point max = scroll->maximumContentOffset();
        const bool movesAcross = across ? max.x > 0 || scroll->alwaysBounceHorizontal()
                                        : max.y > 0 || scroll->alwaysBounceVertical();
        return movesAcross ? GestureState::Began : GestureState::Failed;
    }
};

} // namespace

ScrollView::ScrollView()
    : ScrollView(Rect{}) {}

ScrollView::ScrollView(const Rect& frame)
    : View(frame) {
    setClipsToBounds(true);
    // A touch may outlive the view and end its drag later: the recogniser reaches the view through
    // its attachment, which the view's end clears, never through a pointer of its own.
    pan_ = std::make_shared<ScrollPanGestureRecognizer>([](GestureRecognizer& r) {
        // Fires for every state change of the pan; handlePan reads the state itself.
        if (auto* self = dynamic_cast<ScrollView*>(r.view())) self->handlePan();
    });
    addGestureRecognizer(pan_);
}

ScrollView::~ScrollView() = default;

void ScrollView::setContentSize(Size size) {
    // An unchanged size skips the clamp and the indicator work.
    if (contentSize_ == size) return;
    contentSize_ = size;
    // Shrinking content pulls a resting offset back into range, e.g. content 1000 → 300 with a
    // 200-point view at offset 600 clamps to 100.
    clampOffsetWhenIdle();
    updateIndicator();
}

void ScrollView::setContentOffset(Point offset) {
    // Stops any glide first, or the next frame would overwrite the offset just set.
    stopMotion();
    applyOffset(offset);
}

void ScrollView::setContentOffset(Point offset, bool animated) {
    if (!animated) return setContentOffset(offset);
    stopMotion();
    const double now = Clock::mediaTime();
    const Point from = contentOffset();
    // Both axes animate, even one whose value does not change. animating_ then keeps
    // isDecelerating false for this kind of motion.
    motionX_.animateTo(now, from.x, offset.x, kScrollAnimationDuration);
    motionY_.animateTo(now, from.y, offset.y, kScrollAnimationDuration);
    animating_ = true;
    startMotion();
}

Point ScrollView::maximumContentOffset() const {
    return {maximumOffset(Axis::X), maximumOffset(Axis::Y)};
}

void ScrollView::setShowsVerticalScrollIndicator(bool shows) {
    showsVerticalScrollIndicator_ = shows;
    updateIndicator();
}

bool ScrollView::isDecelerating() const {
    return !animating_ && (!motionX_.isIdle() || !motionY_.isIdle());
}

View* ScrollView::hitTest(Point point, const Event* event) {
    // A null event never lands here, so a hit test without an event leaves lastTouchStoppedGlide_
    // unchanged.
    const bool landsHere = event && pointInside(point, event) && !isHidden() && isUserInteractionEnabled();
    // Recorded for every touch that lands, so a later touch on resting content resets it to false.
    if (landsHere) lastTouchStoppedGlide_ = isDecelerating();
    if (landsHere && lastTouchStoppedGlide_) {
        // Stopping leaves nothing moving, so updateIndicator hides the indicator. Content caught
        // past an edge stays there until touchesEnded springs it back.
        stopMotion();
        updateIndicator();
        return this;
    }
    return View::hitTest(point, event);
}

bool ScrollView::scrollByWheel(Point delta) {
    const Point max = maximumContentOffset();
    const bool movesX = delta.x != 0 && max.x > 0;
    const bool movesY = delta.y != 0 && max.y > 0;
    // E.g. delta (0, 10) with a maximum offset of (0, 0) returns false, leaving the turn to an
    // outer view.
    if (!movesX && !movesY) return false;
    // During a drag the turn is taken but ignored, so the finger keeps control.
    if (dragging_) return true;
    stopMotion();
    const Point offset = contentOffset();
    // Clamped with no bounce: at y 95 with a maximum of 100, a turn of 10 gives 100.
    applyOffset({movesX ? std::clamp(offset.x + delta.x, 0.0, max.x) : offset.x,
                 movesY ? std::clamp(offset.y + delta.y, 0.0, max.y) : offset.y});
    return true;
}

void ScrollView::touchesEnded(const TouchSet& touches, const Event& event) {
    settleCaughtContent();
    View::touchesEnded(touches, event);
}

void ScrollView::touchesCancelled(const TouchSet& touches, const Event& event) {
    settleCaughtContent();
    View::touchesCancelled(touches, event);
}

void ScrollView::settleCaughtContent() {
    // A touch that caught the content past an edge and let go without dragging lets it spring back.
    if (!dragging_ && motionX_.isIdle() && motionY_.isIdle()) endDrag({});
}

void ScrollView::addContentSubview(const std::shared_ptr<View>& view) {
    // Keeps the indicator above every content view once it exists.
    if (indicator_ && indicator_->superview() == this)
        insertSubviewBelow(view, indicator_.get());
    else
        addSubview(view);
}

// Only the vertical offset is chosen; x stays as it is.
void ScrollView::scrollRectToPosition(const Rect& rect, ScrollPosition position, bool animated) {
    const Rect b = bounds();
    double y = b.origin.y;
    switch (position) {
    case ScrollPosition::Top:
        y = rect.minY();
        break;
    case ScrollPosition::Middle:
        y = rect.midY() - b.height() / 2;
        break;
    case ScrollPosition::Bottom:
        y = rect.maxY() - b.height();
        break;
    case ScrollPosition::None:
        // With bounds 0..100 and a row at 150..180, y becomes 80. A row above the view takes the
        // next branch, and for a row taller than the view that branch wins, so its top shows.
        if (rect.maxY() > b.maxY()) y = rect.maxY() - b.height();
        if (rect.minY() < y) y = rect.minY();
        break;
    }
    // Rows near either end cannot scroll the content past its range.
    y = std::clamp(y, 0.0, maximumOffset(Axis::Y));
    setContentOffset({b.origin.x, y}, animated);
}

void ScrollView::boundsSizeDidChange(Size oldSize) {
    View::boundsSizeDidChange(oldSize);
    clampOffsetWhenIdle();
    updateIndicator();
}

// --- Dragging ---

void ScrollView::handlePan() {
    switch (pan_->state()) {
    case GestureState::Began:
        beginDrag();
        dragTo(pan_->translationInView(this));
        break;
    case GestureState::Changed:
        dragTo(pan_->translationInView(this));
        break;
    case GestureState::Ended:
        // Negated because the offset moves against the finger: dragging down lowers the offset.
        endDrag(pan_->velocityInView(this) * -1.0);
        break;
    case GestureState::Cancelled:
        // A cancelled drag never glides; it only springs back from an edge.
        endDrag({});
        break;
    default:
        break;
    }
}

void ScrollView::beginDrag() {
    // Catches any glide or spring under the finger.
    stopMotion();
    dragging_ = true;
    // A drag that catches the content while it springs back starts from where the finger would have
    // had to pull it, so the content does not jump under the finger.
    const Point offset = contentOffset();
    // E.g. a 100-point view showing -20 gives a start of about -45.45, which rubberBand maps back
    // to -20.
    dragStartOffset_ = {unstretched(offset.x, Axis::X), unstretched(offset.y, Axis::Y)};
}

void ScrollView::dragTo(Point translation) {
    // A finger moving down (positive translation) lowers the offset.
    Point offset = dragStartOffset_ - translation;
    for (Axis axis : {Axis::X, Axis::Y}) {
        double& value = along(offset, axis == Axis::Y);
        // An axis that cannot scroll is pinned at 0.
        if (!canScroll(axis))
            value = 0;
        else if (bouncesAlong(axis))
            value = rubberBand(value, axis);
        else
            value = std::clamp(value, 0.0, maximumOffset(axis));
    }
    applyOffset(offset);
}

void ScrollView::endDrag(Point velocity) {
    dragging_ = false;
    const double now = Clock::mediaTime();
    const Point offset = contentOffset();
    ScrollAxisMotion* motions[] = {&motionX_, &motionY_};
    for (Axis axis : {Axis::X, Axis::Y}) {
        const bool y = axis == Axis::Y;
        ScrollAxisMotion& motion = *motions[y ? 1 : 0];
        const double value = y ? offset.y : offset.x;
        // An axis that cannot scroll gets no speed, so it never glides.
        const double speed = canScroll(axis) ? (y ? velocity.y : velocity.x) : 0;
        const double edge = std::clamp(value, 0.0, maximumOffset(axis));
        // E.g. a value of -30 springs to 0, while a value of 200 released at 30 points per second
        // (below kMinimumGlideSpeed) just stops.
        if (value != edge)
            motion.springTo(now, value, speed, edge);
        else if (std::abs(speed) >= kMinimumGlideSpeed)
            motion.glide(now, value, speed);
        else
            motion.stop();
    }
    // With both axes idle, dragging_ is already false, so this hides the indicator; otherwise
    // frames drive the motion.
    if (motionX_.isIdle() && motionY_.isIdle())
        updateIndicator();
    else
        startMotion();
}

double ScrollView::rubberBand(double offset, Axis axis) const {
    // The minimum of 1 keeps a zero-length view from dividing by zero.
    const double length = std::max(1.0, viewLength(axis));
    auto resist = [&](double beyond) {
        // The shown distance approaches one view length but never reaches it. In a 100-point view,
        // pulling 100 points past the edge shows about 35.5.
        return (1 - 1 / (beyond * kRubberBandStiffness / length + 1)) * length;
    };
    const double max = maximumOffset(axis);
    if (offset < 0) return -resist(-offset);
    if (offset > max) return max + resist(offset - max);
    return offset;
}

double ScrollView::unstretched(double offset, Axis axis) const {
    const double length = std::max(1.0, viewLength(axis));
    auto pull = [&](double shown) {
        // The cap of 0.99 keeps an offset shown a full length or more past the edge (set directly)
        // from dividing by zero; it yields a pull of 180 lengths.
        const double fraction = std::min(shown / length, 0.99);
        return (1 / (1 - fraction) - 1) * length / kRubberBandStiffness;
    };
    const double max = maximumOffset(axis);
    if (offset < 0) return -pull(-offset);
    if (offset > max) return max + pull(offset - max);
    return offset;
}

// --- Motion after release and animated scrolls ---

void ScrollView::startMotion() {
    // A held observation means frames already arrive; one observer serves both axes.
    if (frames_) return;
    // The observer's return value is stepMotion's busy flag. The lambda captures this, and
    // frames_.reset() in stopMotion and stepMotion is what ends it.
    frames_ = RunLoop::sharedInstance().addFrameObserver([this](double now) { return stepMotion(now); });
    // Now that a motion runs, this shows the indicator.
    updateIndicator();
}

void ScrollView::stopMotion() {
    motionX_.stop();
    motionY_.stop();
    animating_ = false;
    frames_.reset();
}

bool ScrollView::stepMotion(double now) {
    // Both axes are sampled at the same time and applied once, so each frame gives one scroll
    // callback.
    Point offset = contentOffset();
    const bool busyX = stepAxis(motionX_, Axis::X, now, offset.x);
    const bool busyY = stepAxis(motionY_, Axis::Y, now, offset.y);
    const bool busy = busyX || busyY;
    if (!busy) {
        animating_ = false;
        frames_.reset(); // safe here: the run loop keeps the running observer alive for this call
    }
    applyOffset(offset);
    // applyOffset returns early when the last frame does not move, so the indicator is hidden here
    // explicitly.
    if (!busy) updateIndicator();
    return busy;
}

bool ScrollView::stepAxis(ScrollAxisMotion& motion, Axis axis, double now, double& offset) {
    // An idle axis leaves its offset untouched.
    if (motion.isIdle()) return false;
    // Read before sampling, since a finished sample turns the motion idle.
    const ScrollAxisMotion::Kind kind = motion.kind();
    const ScrollAxisMotion::Sample sample = motion.sampleAt(now);
    offset = sample.offset;
    // Springs and animations run as sampled; their targets are not clamped here.
    if (kind != ScrollAxisMotion::Kind::Gliding) return !sample.finished;
    // A glide that runs past an edge springs back from there, or stops at it when it may not bounce.
    const double edge = std::clamp(offset, 0.0, maximumOffset(axis));
    if (offset == edge) return !sample.finished;
    if (bouncesAlong(axis)) {
        motion.springTo(now, offset, sample.velocity, edge);
        // The axis is reported busy even if the glide's sample had finished, because the new
        // spring still has to run.
        return true;
    }
    offset = edge;
    motion.stop();
    return false;
}

void ScrollView::clampOffsetWhenIdle() {
    // Skipped while dragging or moving, so it never fights the rubber band or a spring that is
    // returning.
    if (dragging_ || !motionX_.isIdle() || !motionY_.isIdle()) return;
    const Point offset = contentOffset();
    const Point clamped{std::clamp(offset.x, 0.0, maximumOffset(Axis::X)),
                        std::clamp(offset.y, 0.0, maximumOffset(Axis::Y))};
    if (clamped != offset) applyOffset(clamped);
}

void ScrollView::applyOffset(Point offset) {
    Rect b = bounds();
    // An unchanged origin triggers no indicator, subclass or delegate work.
    if (b.origin == offset) return;
    b.origin = offset;
    // Without actions, the bounds change is not implicitly animated; each frame places the content
    // itself.
    Transaction::withoutActions([&] { View::setBounds(b); });
    updateIndicator();
    // The subclass updates its views before the delegate hears of the scroll.
    contentOffsetDidChange();
    if (auto d = delegate()) d->scrollViewDidScroll(*this);
}

// --- Geometry of the scrollable range ---

double ScrollView::viewLength(Axis axis) const {
    return along(bounds().size, axis == Axis::Y);
}

double ScrollView::maximumOffset(Axis axis) const {
    // E.g. content 1000 and view 300 give 700, and content 200 gives 0.
    return std::max(0.0, along(contentSize_, axis == Axis::Y) - viewLength(axis));
}

bool ScrollView::bouncesAlong(Axis axis) const {
    if (!bounces_) return false;
    const bool always = axis == Axis::Y ? alwaysBounceVertical_ : alwaysBounceHorizontal_;
    // Content exactly as long as the view does not bounce unless the matching always flag is set.
    return always || along(contentSize_, axis == Axis::Y) > viewLength(axis);
}

bool ScrollView::canScroll(Axis axis) const {
    return maximumOffset(axis) > 0 || bouncesAlong(axis);
}

// --- Indicator ---

void ScrollView::updateIndicator() {
    const Rect b = bounds();
    const bool moving = dragging_ || !motionX_.isIdle() || !motionY_.isIdle();
    // Content taller than the view makes maximumOffset(Axis::Y) positive, so the division below is
    // never by zero.
    const bool wanted =
        showsVerticalScrollIndicator_ && moving && contentSize_.height > b.height() && b.height() > 0;
    if (!wanted) {
        if (indicator_) indicator_->setHidden(true);
        return;
    }
    if (!indicator_) {
        indicator_ = std::make_shared<View>();
        indicator_->setUserInteractionEnabled(false);
        indicator_->setBackgroundColor(Color::gray(0.5, 0.6));
        indicator_->layer()->setCornerRadius(kIndicatorWidth / 2);
    }
    // Re-added if it was removed; raised if views were added over it.
    if (indicator_->superview() != this)
        addSubview(indicator_);
    else if (subviews().back() != indicator_)
        bringSubviewToFront(indicator_.get());
    const double track = b.height() - 2 * kIndicatorInset;
    // View 200 and content 1000 give a track of 194 and a length of max(36, 38.8) = 38.8.
    const double length = std::max(kIndicatorMinimumLength, track * b.height() / contentSize_.height);
    // Clamped so an overscrolled offset keeps the indicator inside its track. At offset 400 of 800
    // the progress is 0.5, giving y = 400 + 3 + 0.5 × 155.2 = 480.6 in content coordinates.
    const double progress = std::clamp(b.origin.y / maximumOffset(Axis::Y), 0.0, 1.0);
    Transaction::withoutActions([&] {
        indicator_->setHidden(false);
        indicator_->setFrame({b.maxX() - kIndicatorInset - kIndicatorWidth,
                              b.origin.y + kIndicatorInset + progress * (track - length), kIndicatorWidth,
                              length});
    });
}

} // namespace kit
