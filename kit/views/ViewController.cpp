/*
 * Manages a screen's root view and the controllers around it. The view is loaded lazily, and the
 * controller registers as its layout listener. An appearance state moves through
 * Appearing/Appeared and Disappearing/Disappeared and is forwarded to children whose views lie
 * inside this one. Parents own their children by shared pointers, while children link back weakly.
 * Modal state lives on the outermost controller of each tree: presented_ and presenting_ link
 * presenter and presented, and modalTransition_ holds a running transition context whose callback
 * ends in `finishPresentation` or `finishDismissal`.
 */
#include "kit/views/ViewController.h"

#include "kit/foundation/Log.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/views/Screen.h"
#include "kit/views/View.h"
#include "kit/views/Window.h"

#include <algorithm>

namespace kit {

ViewController::ViewController() = default;

ViewController::~ViewController() {
    // The view can outlive the controller, so the listener is cleared only if it still points
    // here; children shared elsewhere lose their parent link.
    if (view_ && view_->layoutListener() == this) view_->setLayoutListener(nullptr);
    for (const auto& child : children_)
        child->parent_.reset();
}

// --- The root view ---

const std::shared_ptr<View>& ViewController::view() {
    // loadingView_ stops a `loadView` that calls `view()` from recursing; such a call gets
    // whatever view has been set so far, possibly null.
    if (view_ || loadingView_) return view_;
    loadingView_ = true;
    loadView();
    // A `loadView` override that sets no view still ends with a plain screen-sized view.
    if (!view_) setView(std::make_shared<View>(Screen::sharedInstance().bounds()));
    loadingView_ = false;
    // Rotation observers are registered after loading, so hooks fire only for a controller that
    // has a view.
    observeRotation();
    viewDidLoad();
    return view_;
}

void ViewController::setView(std::shared_ptr<View> view) {
    if (view_ && view_->layoutListener() == this) view_->setLayoutListener(nullptr);
    view_ = std::move(view);
    if (view_) view_->setLayoutListener(this);
}

void ViewController::loadView() {
    setView(std::make_shared<View>(Screen::sharedInstance().bounds()));
}

void ViewController::observeRotation() {
    auto& center = NotificationCenter::sharedInstance();
    // The orientation is captured on every will-rotate notice, from any window, so the did-rotate
    // hook can report the orientation before the turn.
    willRotate_ = center.addObserver(Window::kWillRotateNotification, nullptr, [this](const Notification& n) {
        orientationBeforeRotation_ = Screen::sharedInstance().orientation();
        // Only notices whose sender is this view's own window reach the rotation hooks; sender and
        // window are compared by address.
        if (view_ && view_->window() && static_cast<const void*>(view_->window()) == n.sender)
            willRotateToInterfaceOrientationDuration(
                static_cast<Orientation>(n.userInfo.at("orientation").asInt()),
                n.userInfo.at("duration").asDouble());
    });
    didRotate_ = center.addObserver(Window::kDidRotateNotification, nullptr, [this](const Notification& n) {
        if (view_ && view_->window() && static_cast<const void*>(view_->window()) == n.sender)
            didRotateFromInterfaceOrientation(orientationBeforeRotation_);
    });
}

// --- Appearance ---

bool ViewController::viewContainsChild(const ViewController& child) const {
    // A child counts only while its loaded view sits inside this view; a child shown elsewhere or
    // not yet loaded gets no forwarded appearance calls.
    return view_ && child.view_ && child.view_->isDescendantOf(view_.get());
}

void ViewController::forwardAppearance(const std::function<void(ViewController&)>& call) {
    // Iterates over a copy so a hook that adds or removes children cannot invalidate the loop.
    auto children = children_;
    for (const auto& child : children)
        if (viewContainsChild(*child)) call(*child);
}

void ViewController::beginAppearanceTransition(bool appearing, bool animated) {
    const Appearance target = appearing ? Appearance::Appearing : Appearance::Disappearing;
    const Appearance settled = appearing ? Appearance::Appeared : Appearance::Disappeared;
    // Repeated calls toward the same side do nothing: appearing while Appearing or Appeared is
    // ignored, but appearing while Disappearing reverses the transition.
    if (appearance_ == target || appearance_ == settled) return;
    // Loads the view first so the will-appear or will-disappear hook can use it.
    view();
    appearance_ = target;
    appearanceAnimated_ = animated;
    if (appearing)
        viewWillAppear(animated);
    else
        viewWillDisappear(animated);
    forwardAppearance([&](ViewController& child) { child.beginAppearanceTransition(appearing, animated); });
}

void ViewController::endAppearanceTransition() {
    // Only a transition in progress ends; a settled state returns without hooks and without
    // touching the children.
    if (appearance_ == Appearance::Appearing) {
        appearance_ = Appearance::Appeared;
        viewDidAppear(appearanceAnimated_);
    } else if (appearance_ == Appearance::Disappearing) {
        appearance_ = Appearance::Disappeared;
        viewDidDisappear(appearanceAnimated_);
    } else {
        return;
    }
    forwardAppearance([](ViewController& child) { child.endAppearanceTransition(); });
}

void ViewController::settleAppearanceTransition() {
    // Moves to the settled state like `endAppearanceTransition` but calls no did-hook; this is how
    // cancelled transitions finish.
    if (appearance_ == Appearance::Appearing)
        appearance_ = Appearance::Appeared;
    else if (appearance_ == Appearance::Disappearing)
        appearance_ = Appearance::Disappeared;
    else
        return;
    forwardAppearance([](ViewController& child) { child.settleAppearanceTransition(); });
}

// --- Child screens ---

void ViewController::addChildViewController(const std::shared_ptr<ViewController>& child) {
    // Adding a controller that is already a child does nothing.
    if (!child || child->parent_.lock().get() == this) return;
    // Walks up from this controller itself, so adding self or any ancestor as a child is refused
    // before it could form a cycle.
    for (ViewController* v = this; v; v = v->parent_.lock().get())
        if (v == child.get()) {
            logWarning("A screen cannot become a child of its own child");
            return;
        }
    // Holds the child alive while it is erased from its old parent's list, which may be its only
    // owner.
    auto keep = child;
    child->willMoveToParentViewController(this);
    if (auto old = child->parent_.lock())
        old->children_.erase(std::remove(old->children_.begin(), old->children_.end(), child),
                             old->children_.end());
    // Only children_ owns the child; its link back up is weak.
    child->parent_ = weak_from_this();
    children_.push_back(child);
    child->didMoveToParentViewController(this);
}

void ViewController::removeFromParentViewController() {
    auto parent = parent_.lock();
    if (!parent) return;
    // Keeps this controller alive while the parent's list, possibly its last owner, erases it, so
    // the did-move hook still runs on a live object.
    auto keep = shared_from_this();
    willMoveToParentViewController(nullptr);
    auto& siblings = parent->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), keep), siblings.end());
    parent_.reset();
    didMoveToParentViewController(nullptr);
}

NavigationController* ViewController::navigationController() {
    // Starts at the parent, so a navigation controller asking this finds an enclosing one, not
    // itself.
    for (auto v = parent_.lock(); v; v = v->parent_.lock())
        if (NavigationController* navigation = v->asNavigationController()) return navigation;
    return nullptr;
}

// --- Modal presentation ---

ViewController* ViewController::outermost() {
    ViewController* v = this;
    while (auto parent = v->parent_.lock())
        v = parent.get();
    return v;
}

const ViewController* ViewController::outermost() const {
    return const_cast<ViewController*>(this)->outermost();
}

std::shared_ptr<ViewController> ViewController::presentingViewController() const {
    // Walks up the tree and returns the first presenter recorded, which is normally on the
    // outermost controller.
    for (const ViewController* v = this; v; v = v->parent_.lock().get())
        if (auto presenter = v->presenting_.lock()) return presenter;
    return nullptr;
}

std::shared_ptr<ViewController> ViewController::presentedViewController() const {
    // Presentations are recorded on the outermost controller, so every controller in a tree
    // reports the same presented screen.
    return outermost()->presented_;
}

bool ViewController::isModalTransitionRunning() const {
    const ViewController* top = outermost();
    if (top->modalTransition_) return true;
    // The presenter also holds the context while it presents or dismisses this tree, so the
    // presented side asks it too.
    auto presenter = top->presenting_.lock();
    return presenter && presenter->modalTransition_;
}

void ViewController::presentViewController(const std::shared_ptr<ViewController>& controller, bool animated,
                                           std::function<void()> completion) {
    // The outermost controller of the tree presents, whichever controller of it was asked.
    auto presenter = outermost()->shared_from_this();
    if (!controller || controller == presenter || controller->presenting_.lock() ||
        controller->parent_.lock()) {
        logWarning("Cannot present a screen that is missing, already shown or part of another screen");
        return;
    }
    // A presenter shows one screen at a time, and it cannot start while a presentation or
    // dismissal is still running.
    if (presenter->presented_ || presenter->isModalTransitionRunning()) {
        logWarning("Cannot present a screen while another one is presented or a presentation runs");
        return;
    }
    Window* window = presenter->view_ ? presenter->view_->window() : nullptr;
    if (!window) {
        logWarning("Cannot present from a screen that is not in a window");
        return;
    }

    // The links are set before the presented view loads, so its `viewDidLoad` can already find its
    // presenter.
    presenter->presented_ = controller;
    controller->presenting_ = presenter;
    // The host fills the window and follows its size; the presented view fills the host and
    // follows it in turn.
    auto host = std::make_shared<View>(window->bounds());
    host->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    window->addSubview(host);
    controller->presentationHost_ = host;
    const auto& toView = controller->view();
    toView->setFrame(host->bounds());
    toView->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);

    // Both transitions begin before any animator is sought, so the will-hooks run even for a
    // presentation without animation.
    presenter->beginAppearanceTransition(false, animated);
    controller->beginAppearanceTransition(true, animated);

    AnimatedTransitioningPtr animator;
    InteractiveTransitioningPtr interaction;
    if (auto delegate = controller->transitioningDelegate(); delegate && animated) {
        animator = delegate->animationControllerForPresented(controller, presenter, shared_from_this());
        if (animator) interaction = delegate->interactionControllerForPresentation(animator);
    }
    // Without an animator (not animated, no delegate, or the delegate returned none), the view
    // goes in at once and the completion runs before this call returns.
    if (!animator) {
        host->addSubview(toView);
        presenter->finishPresentation(controller, true, completion);
        return;
    }
    ViewControllerContextTransitioning::Setup setup{
        host,   presenter,      controller, presenter->view_->frame(), presenter->view_->frame(),
        Rect{}, host->bounds(), true};
    // The presenter is held weakly, so a presenter freed mid-transition is not finished; the
    // presented controller and completion stay held until the context calls back.
    std::weak_ptr<ViewController> weakPresenter = presenter;
    auto context = std::make_shared<ViewControllerContextTransitioning>(
        setup, [weakPresenter, controller, completion](bool completed) {
            if (auto p = weakPresenter.lock()) p->finishPresentation(controller, completed, completion);
        });
    // Stored before `run`, so a transition that finishes synchronously still finds and clears it
    // in `finishPresentation`.
    presenter->modalTransition_ = context;
    context->run(animator, interaction);
}

void ViewController::finishPresentation(const std::shared_ptr<ViewController>& presented, bool completed,
                                        const std::function<void()>& completion) {
    auto keep = shared_from_this();
    // Taken out first, so `isModalTransitionRunning` is already false inside the hooks and the
    // completion.
    auto context = std::move(modalTransition_);
    modalTransition_ = nullptr;
    if (completed) {
        if (context && view_) context->fromViewPlacement().restorePlace(*view_);
        // An animator may leave the presented view outside its host; on completion it is put back
        // into the host.
        if (presented->view_->superview() != presented->presentationHost_.get())
            presented->presentationHost_->addSubview(presented->view_);
        endAppearanceTransition();
        presented->endAppearanceTransition();
        if (completion) completion();
        return;
    }
    // Cancelled: the context has put the views back; take the presentation down again.
    presented->beginAppearanceTransition(false, true);
    beginAppearanceTransition(true, true);
    if (presented->presentationHost_) presented->presentationHost_->removeFromSuperview();
    presented->presentationHost_.reset();
    presented->presenting_.reset();
    presented_.reset();
    presented->settleAppearanceTransition();
    settleAppearanceTransition();
}

void ViewController::dismissViewControllerAnimated(bool animated, std::function<void()> completion) {
    ViewController* top = outermost();
    // On a presenter it dismisses what that presenter shows; on a presented screen it asks its
    // presenter, so a presented screen can dismiss itself.
    if (top->presented_) return top->dismissPresented(animated, std::move(completion));
    if (auto presenter = top->presenting_.lock())
        return presenter->dismissPresented(animated, std::move(completion));
    logWarning("Nothing to dismiss: the screen neither presents nor was presented");
}

// Removes every screen presented above `presented`, top first and without animation, so only
// `presented` is left to dismiss.
void ViewController::tearDownPresentedChain(const std::shared_ptr<ViewController>& presented) {
    auto above = presented->presented_;
    if (!above) return;
    tearDownPresentedChain(above);
    above->beginAppearanceTransition(false, false);
    if (above->view_) above->view_->removeFromSuperview();
    if (above->presentationHost_) above->presentationHost_->removeFromSuperview();
    above->presentationHost_.reset();
    above->presenting_.reset();
    presented->presented_.reset();
    above->endAppearanceTransition();
}

void ViewController::dismissPresented(bool animated, std::function<void()> completion) {
    auto presented = presented_;
    if (!presented) return;
    // Refuses while any controller along the presented chain is running a transition.
    for (ViewController* v = this; v; v = v->presented_.get())
        if (v->modalTransition_) {
            logWarning("Cannot dismiss while a presentation or dismissal runs");
            return;
        }
    tearDownPresentedChain(presented);
    presented->beginAppearanceTransition(false, animated);
    beginAppearanceTransition(true, animated);

    AnimatedTransitioningPtr animator;
    InteractiveTransitioningPtr interaction;
    if (auto delegate = presented->transitioningDelegate(); delegate && animated) {
        animator = delegate->animationControllerForDismissedController(presented);
        if (animator) interaction = delegate->interactionControllerForDismissal(animator);
    }
    // Without an animator, a host, or a loaded presenter view, the dismissal completes at once and
    // synchronously.
    if (!animator || !presented->presentationHost_ || !view_) {
        finishDismissal(presented, true, completion);
        return;
    }
    const auto& host = presented->presentationHost_;
    ViewControllerContextTransitioning::Setup setup{host,   presented, shared_from_this(), host->bounds(),
                                                    Rect{}, Rect{},    view_->frame(),     true};
    std::weak_ptr<ViewController> weakSelf = weak_from_this();
    // The presenter is held weakly as in presentation, so a presenter freed mid-transition is not
    // finished.
    auto context = std::make_shared<ViewControllerContextTransitioning>(
        setup, [weakSelf, presented, completion](bool completed) {
            if (auto self = weakSelf.lock()) self->finishDismissal(presented, completed, completion);
        });
    modalTransition_ = context;
    context->run(animator, interaction);
}

void ViewController::finishDismissal(const std::shared_ptr<ViewController>& presented, bool completed,
                                     const std::function<void()>& completion) {
    auto keep = shared_from_this();
    auto context = std::move(modalTransition_);
    modalTransition_ = nullptr;
    // Cancelled: both sides begin the opposite transitions and settle, leaving the presented
    // screen shown without any did-hooks.
    if (!completed) {
        beginAppearanceTransition(false, true);
        presented->beginAppearanceTransition(true, true);
        settleAppearanceTransition();
        presented->settleAppearanceTransition();
        return;
    }
    if (context && view_) {
        // Puts the presenter's view back where the context recorded it and gives it the final
        // frame the context holds.
        context->toViewPlacement().restorePlace(*view_);
        view_->setFrame(context->toViewPlacement().frame);
    }
    // The view and host leave the window and all links are cleared before the did-hooks run, so
    // hooks already see the dismissed state.
    if (presented->view_) presented->view_->removeFromSuperview();
    if (presented->presentationHost_) presented->presentationHost_->removeFromSuperview();
    presented->presentationHost_.reset();
    presented->presenting_.reset();
    presented_.reset();
    presented->endAppearanceTransition();
    endAppearanceTransition();
    if (completion) completion();
}

} // namespace kit
