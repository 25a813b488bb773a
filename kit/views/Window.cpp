/*
 * Implements the top of the view tree. One process-wide weak slot names the key window. The root
 * view is kept as subview 0, sized to the bounds. Setting the root view controller brackets the
 * view swap with the appearance calls of both screens. Rotation posts a notification before and
 * after the orientation and frame change. The wheel and text-focus lookups walk up the superview
 * chain.
 */
#include "kit/views/Window.h"

#include "kit/foundation/NotificationCenter.h"
#include "kit/layers/AnimationScheduler.h"
#include "kit/views/Screen.h"
#include "kit/views/ScrollView.h"
#include "kit/views/TextInputView.h"
#include "kit/views/ViewController.h"

namespace kit {

namespace {
// Weak, so being key does not keep a window alive; once it is destroyed `keyWindow()` returns
// null.
std::weak_ptr<Window>& keyWindowSlot() {
    static std::weak_ptr<Window> slot;
    return slot;
}
} // namespace

Window::Window() : Window(Screen::sharedInstance().bounds()) {}

Window::Window(const Rect& frame) : View(frame), dispatcher_(*this) {}

Window::~Window() = default;

void Window::makeKeyAndVisible() {
    keyWindowSlot() = std::static_pointer_cast<Window>(shared_from_this());
    setHidden(false);
    AnimationScheduler::sharedInstance().setShownRoot(layer());
}

bool Window::isKeyWindow() const { return keyWindowSlot().lock().get() == this; }

std::shared_ptr<Window> Window::keyWindow() { return keyWindowSlot().lock(); }

void Window::setRootView(std::shared_ptr<View> view) {
    // Setting the same view again does nothing and leaves it at its current index.
    if (view == rootView_) return;
    if (rootView_) rootView_->removeFromSuperview();
    rootView_ = std::move(view);
    if (!rootView_) return;
    rootView_->setFrame(bounds());
    rootView_->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    // Index 0 puts the root view under the window's other subviews. The flexible mask keeps it
    // filling the window when `rotateTo` resizes it.
    insertSubviewAt(rootView_, 0);
}

void Window::setRootViewController(std::shared_ptr<ViewController> controller) {
    if (controller == rootViewController_) return;
    auto old = std::move(rootViewController_);
    // Both will-calls run before the views swap and both did-calls after, leaving screen first,
    // all unanimated.
    if (old) old->beginAppearanceTransition(false, false);
    if (controller) controller->beginAppearanceTransition(true, false);
    rootViewController_ = controller;
    // Asking for `view()` loads the arriving screen's view if it was never loaded.
    setRootView(controller ? controller->view() : nullptr);
    if (old) old->endAppearanceTransition();
    if (controller) controller->endAppearanceTransition();
}

void Window::rotateTo(Orientation orientation, double duration) {
    Screen& screen = Screen::sharedInstance();
    // Turning to the current orientation posts nothing.
    if (screen.orientation() == orientation) return;
    Dictionary info{{"orientation", Value(static_cast<int64_t>(orientation))}, {"duration", Value(duration)}};
    NotificationCenter::sharedInstance().post(kWillRotateNotification, this, info);
    // Will-observers still see the old orientation and size; did-observers hear after layout has
    // run at the new bounds.
    screen.setOrientation(orientation);
    setFrame(screen.bounds());
    layoutIfNeeded();
    NotificationCenter::sharedInstance().post(kDidRotateNotification, this, info);
}

bool Window::scrollWheel(Point location, Point delta) {
    layoutIfNeeded();
    // Walks from the deepest hit view outward. A scroll view that cannot move along the delta
    // passes the turn to the next one above.
    for (View* v = hitTest(location, nullptr); v; v = v->superview())
        if (auto* scroll = dynamic_cast<ScrollView*>(v); scroll && scroll->scrollByWheel(delta)) return true;
    return false;
}

void Window::updateIfNeeded() { layoutIfNeeded(); }

std::shared_ptr<TextInputView> Window::textFocus() const {
    auto view = textFocus_.lock();
    // Null when the focused view is gone, sits in another window, or it or any ancestor is hidden.
    if (!view || view->window() != this) return nullptr;
    for (const View* v = view.get(); v; v = v->superview())
        if (v->isHidden()) return nullptr;
    return view;
}

void Window::setTextFocus(const std::shared_ptr<TextInputView>& view) { textFocus_ = view; }

} // namespace kit
