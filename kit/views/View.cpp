/*
 * Builds the view tree on top of layers: geometry, look and drawing go to the view's layer, while
 * a ViewLayerDelegate routes the layer's drawing, layout and action requests back to the view.
 * Adding, moving and removing subviews keep the subview list and sublayer order in step and send
 * superview and window callbacks around each change. A change of bounds size triggers layout,
 * redisplay and autoresizing of subviews. Touches a view does not handle pass up to its superview.
 */
#include "kit/views/View.h"

#include <algorithm>
#include <cmath>

#include "kit/layers/Layer.h"
#include "kit/layers/LayerDelegate.h"
#include "kit/layers/Transaction.h"
#include "kit/views/GestureRecognizer.h"
#include "kit/views/Screen.h"
#include "kit/views/ViewAnimationContext.h"
#include "kit/views/ViewLayoutListener.h"
#include "kit/views/Window.h"

namespace kit {

// The view's side of its layer: drawing, layout and the actions of property changes. A separate
// object so the layer can hold it weakly from the view's construction on.
class ViewLayerDelegate : public LayerDelegate {
public:
    explicit ViewLayerDelegate(View& view) : view_(&view) {}
    // Called from the view's destructor, so a layer that outlives its view stops calling into it.
    void detach() { view_ = nullptr; }

    void drawLayer(Layer& layer, Context& context) override {
        if (view_) view_->drawRect(context, layer.bounds());
    }
    // Each layout pass of the layer is bracketed by the listener's will and did calls around
    // layoutSubviews.
    void layoutSublayersOfLayer(Layer&) override {
        if (!view_) return;
        View* view = view_;
        if (auto* listener = view->layoutListener()) listener->viewWillLayoutSubviews(*view);
        view->layoutSubviews();
        if (auto* listener = view->layoutListener()) listener->viewDidLayoutSubviews(*view);
    }
    LayerAction actionForLayer(Layer& layer, std::string_view key) override {
        return ViewAnimationContext::actionFor(layer, key);
    }

private:
    View* view_;
};

View::View() : View(Rect{}) {}

// The first frame is set without actions so a new view does not animate into place; layout is then
// requested so layoutSubviews runs in the first pass.
View::View(const Rect& frame) : layer_(Layer::make()), layerDelegate_(std::make_shared<ViewLayerDelegate>(*this)) {
    layer_->setDelegate(layerDelegate_);
    layer_->setContentsScale(Screen::sharedInstance().scale());
    Transaction::withoutActions([&] { layer_->setFrame(frame); });
    layer_->setNeedsLayout();
}

// Detaches everything that points back at this view: the layer delegate, each recogniser, and each
// subview's superview pointer, since subviews may outlive it through other owners.
View::~View() {
    layerDelegate_->detach();
    for (const auto& recognizer : recognizers_) recognizer->attachTo(nullptr);
    for (const auto& subview : subviews_) subview->superview_ = nullptr;
}

// --- Geometry ---

Rect View::frame() const { return layer_->frame(); }

// Only a change of size notifies; moving a 100x50 frame from (0,0) to (20,0) keeps the bounds size
// and calls nothing.
void View::setFrame(const Rect& frame) {
    const Size oldSize = bounds().size;
    layer_->setFrame(frame);
    if (bounds().size != oldSize) boundsSizeDidChange(oldSize);
}

Rect View::bounds() const { return layer_->bounds(); }

void View::setBounds(const Rect& bounds) {
    const Size oldSize = this->bounds().size;
    layer_->setBounds(bounds);
    if (bounds.size != oldSize) boundsSizeDidChange(oldSize);
}

Point View::center() const { return layer_->position(); }

void View::setCenter(Point center) { layer_->setPosition(center); }

AffineTransform View::transform() const { return layer_->transform(); }

void View::setTransform(const AffineTransform& transform) { layer_->setTransform(transform); }

// Subviews are autoresized against the old size, so each can share out the difference between old
// and new.
void View::boundsSizeDidChange(Size oldSize) {
    setNeedsLayout();
    if (layer_->drawsContent()) layer_->setNeedsDisplay();
    if (autoresizesSubviews_) resizeSubviews(oldSize);
}

// --- Look ---

double View::alpha() const { return layer_->opacity(); }
// Out-of-range values are clamped: 1.5 becomes 1, -0.2 becomes 0.
void View::setAlpha(double alpha) { layer_->setOpacity(std::clamp(alpha, 0.0, 1.0)); }
bool View::isHidden() const { return layer_->isHidden(); }
void View::setHidden(bool hidden) { layer_->setHidden(hidden); }
Color View::backgroundColor() const { return layer_->backgroundColor(); }
void View::setBackgroundColor(const Color& color) { layer_->setBackgroundColor(color); }
bool View::clipsToBounds() const { return layer_->masksToBounds(); }
void View::setClipsToBounds(bool clips) { layer_->setMasksToBounds(clips); }

void View::setContentMode(ContentMode mode) { contentMode_ = mode; }

// --- Hierarchy ---

Window* View::window() const {
    // Walks up from the view itself, so a window answers itself.
    for (const View* v = this; v; v = v->superview_)
        if (Window* w = const_cast<View*>(v)->asWindow()) return w;
    return nullptr;
}

void View::addSubview(const std::shared_ptr<View>& view) { insertSubviewAt(view, subviews_.size()); }

void View::insertSubviewAt(const std::shared_ptr<View>& view, size_t index) {
    // A null view or the view itself is ignored.
    if (!view || view.get() == this) return;
    attachSubview(view, index);
}

void View::insertSubviewBelow(const std::shared_ptr<View>& view, const View* sibling) {
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](const ViewPtr& v) { return v.get() == sibling; });
    // A sibling that is not a subview makes this an append, on top.
    if (it == subviews_.end()) return addSubview(view);
    // The view may be a subview already, below the sibling, so find the sibling again after removal.
    insertSubviewAt(view, static_cast<size_t>(it - subviews_.begin()));
}

void View::insertSubviewAbove(const std::shared_ptr<View>& view, const View* sibling) {
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](const ViewPtr& v) { return v.get() == sibling; });
    if (it == subviews_.end()) return addSubview(view);
    insertSubviewAt(view, static_cast<size_t>(it - subviews_.begin()) + 1);
}

void View::attachSubview(const std::shared_ptr<View>& view, size_t index) {
    // Holds the view alive while it is taken out of its old parent's list.
    auto keep = view;
    const bool sameParent = view->superview_ == this;
    // Within the same parent only the order changes and no callbacks run. Example: moving b in
    // [a,b,c,d] to index 3 erases it first, leaving index 2, so the list becomes [a,c,b,d].
    if (sameParent) {
        auto it = std::find(subviews_.begin(), subviews_.end(), view);
        const size_t from = static_cast<size_t>(it - subviews_.begin());
        subviews_.erase(it);
        if (from < index) --index;
    } else {
        // willMoveToWindow goes down the moved subtree only when its window changes, and before it
        // leaves its old parent.
        Window* newWindow = window();
        if (view->window() != newWindow) view->notifyWillMoveToWindow(newWindow);
        view->willMoveToSuperview(this);
        view->detachFromSuperview();
    }
    // An index past the end appends.
    index = std::min(index, subviews_.size());
    // The layer goes right below the subview it will precede, so sublayers that are not views'
    // (text layers of a screen's title) keep their place relative to the views.
    if (index < subviews_.size()) layer_->insertSublayerBelow(view->layer_, subviews_[index]->layer_);
    else if (!subviews_.empty()) layer_->insertSublayerAbove(view->layer_, subviews_.back()->layer_);
    else layer_->addSublayer(view->layer_);
    subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(index), view);
    if (sameParent) return;
    const bool windowChanged = view->superview_ == nullptr ? window() != nullptr : false;
    view->superview_ = this;
    didAddSubview(view.get());
    view->didMoveToSuperview();
    if (windowChanged || window()) view->notifyDidMoveToWindow();
    setNeedsLayout();
}

// Takes the view out of its parent's list and layer without window or superview callbacks; only
// willRemoveSubview runs. keep stops the erase from destroying the view mid-call when the parent
// held the last reference.
void View::detachFromSuperview() {
    if (!superview_) return;
    View* parent = superview_;
    parent->willRemoveSubview(this);
    auto& siblings = parent->subviews_;
    auto keep = shared_from_this();
    siblings.erase(std::remove(siblings.begin(), siblings.end(), keep), siblings.end());
    layer_->removeFromSuperlayer();
    superview_ = nullptr;
    parent->setNeedsLayout();
}

// The public removal: window and superview callbacks bracket the detach, with keep holding the
// view alive throughout.
void View::removeFromSuperview() {
    if (!superview_) return;
    auto keep = shared_from_this();
    const bool inWindow = window() != nullptr;
    if (inWindow) notifyWillMoveToWindow(nullptr);
    willMoveToSuperview(nullptr);
    detachFromSuperview();
    didMoveToSuperview();
    if (inWindow) notifyDidMoveToWindow();
}

void View::bringSubviewToFront(const View* view) {
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](const ViewPtr& v) { return v.get() == view; });
    if (it == subviews_.end()) return;
    auto keep = *it;
    subviews_.erase(it);
    subviews_.push_back(keep);
    // The layer moves with the view so drawing order follows subview order.
    layer_->addSublayer(keep->layer_);
}

void View::sendSubviewToBack(const View* view) {
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](const ViewPtr& v) { return v.get() == view; });
    if (it == subviews_.end()) return;
    auto keep = *it;
    subviews_.erase(it);
    subviews_.insert(subviews_.begin(), keep);
    layer_->insertSublayer(keep->layer_, 0);
}

bool View::isDescendantOf(const View* view) const {
    // Starts at the view itself, so every view counts as its own descendant.
    for (const View* v = this; v; v = v->superview_)
        if (v == view) return true;
    return false;
}

void View::notifyWillMoveToWindow(Window* window) {
    // Parents hear the window change before their subviews.
    willMoveToWindow(window);
    for (const auto& subview : subviews_) subview->notifyWillMoveToWindow(window);
}

void View::notifyDidMoveToWindow() {
    didMoveToWindow();
    // Copied because a didMoveToWindow callback may add or remove subviews during the walk.
    auto children = subviews_;
    for (const auto& subview : children) subview->notifyDidMoveToWindow();
}

void View::willMoveToSuperview(View*) {}
void View::didMoveToSuperview() {}
void View::willMoveToWindow(Window*) {}
void View::didMoveToWindow() {}
void View::didAddSubview(View*) {}
void View::willRemoveSubview(View*) {}

// --- Layout ---

void View::layoutSubviews() {}

void View::setNeedsLayout() { layer_->setNeedsLayout(); }

bool View::needsLayout() const { return layer_->needsLayout(); }

void View::layoutIfNeeded() { layer_->layoutIfNeeded(); }

// By default the current size, so sizeToFit on a plain view leaves its frame as is.
Size View::sizeThatFits(Size) const { return bounds().size; }

void View::sizeToFit() {
    const Size size = sizeThatFits(bounds().size);
    Rect f = frame();
    f.size = size;
    setFrame(f);
}

void View::resizeSubviews(Size oldSize) {
    const Size newSize = bounds().size;
    // Copied so autoresizing callbacks that change the subview list do not disturb the walk.
    auto children = subviews_;
    for (const auto& subview : children) subview->autoresize(oldSize, newSize);
}

namespace {

// Shares a change of the superview's length among the flexible parts of one axis, in proportion to
// their current lengths (equally when they are all zero).
void distribute(double delta, double& margin1, bool flex1, double& length, bool flexLength, double& margin2,
                bool flex2) {
    // Example: delta 30 with a flexible left margin of 10 and flexible width of 20 gives total 30,
    // so the margin gains 10 and the width 20; two flexible parts of length 0 gain 15 each.
    const double total = (flex1 ? margin1 : 0) + (flexLength ? length : 0) + (flex2 ? margin2 : 0);
    const int count = int(flex1) + int(flexLength) + int(flex2);
    if (count == 0) return;
    auto share = [&](double part) { return total > 0 ? delta * part / total : delta / count; };
    const double d1 = flex1 ? share(margin1) : 0;
    const double dl = flexLength ? share(length) : 0;
    margin1 += d1;
    length += dl;
    // The last margin takes the remainder, so the changes add up to delta whenever any part is
    // flexible; it gets about zero when it is not flexible itself.
    margin2 += delta - d1 - dl;
}

} // namespace

void View::autoresize(Size oldSuperSize, Size newSuperSize) {
    const uint32_t m = autoresizingMask_;
    if (m == AutoresizingNone) return;
    Rect f = frame();
    // The right and bottom margins are measured against the old superview size.
    double left = f.x(), width = f.width(), right = oldSuperSize.width - f.maxX();
    double top = f.y(), height = f.height(), bottom = oldSuperSize.height - f.maxY();
    // Example: in a 100-wide superview, a view at x 10 and width 80 with only flexible width
    // becomes 140 wide when the superview grows to 160, keeping both 10-point margins.
    distribute(newSuperSize.width - oldSuperSize.width, left, m & AutoresizingFlexibleLeftMargin, width,
               m & AutoresizingFlexibleWidth, right, m & AutoresizingFlexibleRightMargin);
    distribute(newSuperSize.height - oldSuperSize.height, top, m & AutoresizingFlexibleTopMargin, height,
               m & AutoresizingFlexibleHeight, bottom, m & AutoresizingFlexibleBottomMargin);
    // Lengths are floored at 0 when a superview shrinks past them.
    setFrame({left, top, std::max(0.0, width), std::max(0.0, height)});
}

// --- Hit testing and conversion ---

View* View::hitTest(Point point, const Event* event) {
    // Hidden, non-interactive or nearly transparent views (alpha below 0.01) take no hits, and
    // neither does anything inside them.
    if (isHidden() || !userInteractionEnabled_ || alpha() < 0.01) return nullptr;
    if (!pointInside(point, event)) return nullptr;
    // Front-most subviews are tried first, each with the point converted into its own coordinates;
    // the view itself answers only when none claims the point.
    for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
        View* subview = it->get();
        if (View* hit = subview->hitTest(subview->convertPointFrom(point, this), event)) return hit;
    }
    return this;
}

bool View::pointInside(Point point, const Event*) const { return bounds().contains(point); }

namespace {
// A null view becomes a null layer for the layer's conversions.
const Layer* layerOrRoot(const View* other) { return other ? other->layer().get() : nullptr; }
} // namespace

Point View::convertPointTo(Point point, const View* other) const {
    return layer_->convertPointToLayer(point, layerOrRoot(other));
}

Point View::convertPointFrom(Point point, const View* other) const {
    return layer_->convertPointFromLayer(point, layerOrRoot(other));
}

Rect View::convertRectTo(const Rect& rect, const View* other) const {
    return layer_->convertRectToLayer(rect, layerOrRoot(other));
}

Rect View::convertRectFrom(const Rect& rect, const View* other) const {
    return layer_->convertRectFromLayer(rect, layerOrRoot(other));
}

// --- Drawing ---

void View::drawRect(Context&, const Rect&) {}

void View::setNeedsDisplay() { layer_->setNeedsDisplay(); }

// --- Gestures and touches ---

void View::addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer) {
    if (!recognizer) return;
    // A recogniser on another view is taken off it first.
    if (View* old = recognizer->view(); old && old != this) old->removeGestureRecognizer(recognizer.get());
    if (std::find(recognizers_.begin(), recognizers_.end(), recognizer) != recognizers_.end()) return;
    recognizers_.push_back(recognizer);
    recognizer->attachTo(this);
}

void View::removeGestureRecognizer(const GestureRecognizer* recognizer) {
    auto it = std::find_if(recognizers_.begin(), recognizers_.end(),
                           [&](const GestureRecognizerPtr& r) { return r.get() == recognizer; });
    if (it == recognizers_.end()) return;
    (*it)->attachTo(nullptr);
    recognizers_.erase(it);
}

bool View::gestureRecognizerShouldBegin(GestureRecognizer&) { return true; }

void View::touchesBegan(const TouchSet& touches, const Event& event) {
    // By default each touch phase passes up the superview chain, so an ancestor receives touches
    // its subviews leave alone.
    if (superview_) superview_->touchesBegan(touches, event);
}
void View::touchesMoved(const TouchSet& touches, const Event& event) {
    if (superview_) superview_->touchesMoved(touches, event);
}
void View::touchesEnded(const TouchSet& touches, const Event& event) {
    if (superview_) superview_->touchesEnded(touches, event);
}
void View::touchesCancelled(const TouchSet& touches, const Event& event) {
    if (superview_) superview_->touchesCancelled(touches, event);
}

// --- Animations ---

void View::animate(double duration, const std::function<void()>& animations, std::function<void(bool)> completion) {
    ViewAnimationOptions options;
    options.duration = duration;
    animate(options, animations, std::move(completion));
}

void View::animate(const ViewAnimationOptions& options, const std::function<void()>& animations,
                   std::function<void(bool)> completion) {
    // Only a positive duration is passed as animated.
    ViewAnimationContext::run(options, options.duration > 0, animations, std::move(completion));
}

void View::performWithoutAnimation(const std::function<void()>& changes) {
    // Runs the changes with default options, not animated, and with no completion.
    ViewAnimationContext::run({}, false, changes, nullptr);
}

} // namespace kit
