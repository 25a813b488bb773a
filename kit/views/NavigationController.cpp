/*
 * Keeps a stack of view controllers and shows the top one's view in a container view that fills
 * the root view, moving between tops with or without an animator from the delegate. Each public
 * request first goes through deferWhileTransitioning, so while a change is running it is queued in
 * pending_ and replayed in order by runNextChange. changeStack updates stack_ at once, syncs the
 * child controllers, and then either starts an animated transition or finishes straight away.
 * finishChange completes the change, or on a cancelled animation restores the previous stack.
 */
#include "kit/views/NavigationController.h"

#include "kit/foundation/Log.h"
#include "kit/views/Screen.h"
#include "kit/views/View.h"

#include <algorithm>

namespace kit {

namespace {
// Compares by pointer, so a raw controller pointer can be looked up in the stack.
bool contains(const std::vector<ViewControllerPtr>& list, const ViewController* controller) {
    return std::any_of(list.begin(), list.end(),
                       [&](const ViewControllerPtr& c) { return c.get() == controller; });
}
} // namespace

NavigationController::NavigationController() = default;

NavigationController::~NavigationController() = default;

std::shared_ptr<NavigationController> NavigationController::make(const ViewControllerPtr& root) {
    auto navigation = std::make_shared<NavigationController>();
    if (root) navigation->setViewControllers({root});
    return navigation;
}

void NavigationController::loadView() {
    // The root view takes the screen's bounds, and the container fills the root and resizes with
    // it.
    auto root = std::make_shared<View>(Screen::sharedInstance().bounds());
    container_ = std::make_shared<View>(root->bounds());
    container_->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    root->addSubview(container_);
    setView(root);
    // A stack that was set before the view loaded shows its top once the view exists.
    if (auto top = topViewController()) showView(top);
}

const std::shared_ptr<View>& NavigationController::containerView() {
    // view() is read only so that the view, and with it container_, is loaded before the container
    // is returned.
    view();
    return container_;
}

void NavigationController::showView(const ViewControllerPtr& controller) {
    // Before the view loads there is no container; loadView shows the top view later.
    if (!container_) return;
    const auto& v = controller->view();
    v->setFrame(container_->bounds());
    v->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    // Added only when it is not already in the container, so showing the current top again only
    // resets its frame and mask.
    if (v->superview() != container_.get()) container_->addSubview(v);
}

// --- Requests ---

bool NavigationController::deferWhileTransitioning(std::function<void()> change) {
    if (!isTransitioning()) return false;
    // The queued closure captured its arguments by value and calls the same public method again
    // later, where all its checks run anew.
    pending_.push_back(std::move(change));
    return true;
}

void NavigationController::setViewControllers(std::vector<ViewControllerPtr> controllers, bool animated) {
    if (deferWhileTransitioning([this, controllers, animated] { setViewControllers(controllers, animated); }))
        return;
    // Null entries are dropped; if any controller is listed twice, the whole request is refused
    // and the stack stays as it was.
    controllers.erase(std::remove(controllers.begin(), controllers.end(), nullptr), controllers.end());
    for (std::size_t i = 0; i < controllers.size(); ++i)
        if (std::find(controllers.begin() + static_cast<std::ptrdiff_t>(i) + 1, controllers.end(),
                      controllers[i]) != controllers.end()) {
            logWarning("A screen can be in a navigation stack only once");
            return;
        }
    const auto top = controllers.empty() ? nullptr : controllers.back();
    // A new top that is already in the stack counts as a pop, anything else as a push. Example:
    // stack A, B, C set to A, B gives top B, which is found, so Pop; set to A, D gives Push. An
    // empty list gives a null top, which is not found, so Push.
    const auto op = contains(stack_, top.get()) ? NavigationOperation::Pop : NavigationOperation::Push;
    changeStack(std::move(controllers), op, animated);
}

void NavigationController::pushViewController(const ViewControllerPtr& controller, bool animated) {
    if (deferWhileTransitioning([this, controller, animated] { pushViewController(controller, animated); }))
        return;
    // Refuses a null controller, one already in the stack, one that has a parent or a presenter,
    // and the navigation controller itself.
    if (!controller || contains(stack_, controller.get()) || controller->parentViewController() ||
        controller->presentingViewController() || controller.get() == this) {
        logWarning("Cannot push a screen that is missing or already shown elsewhere");
        return;
    }
    auto stack = stack_;
    stack.push_back(controller);
    changeStack(std::move(stack), NavigationOperation::Push, animated);
}

ViewControllerPtr NavigationController::popViewControllerAnimated(bool animated) {
    if (deferWhileTransitioning([this, animated] { popViewControllerAnimated(animated); })) return nullptr;
    // The root is never popped: with fewer than two screens nothing happens and null is returned.
    if (stack_.size() < 2) return nullptr;
    auto popped = stack_.back();
    changeStack({stack_.begin(), stack_.end() - 1}, NavigationOperation::Pop, animated);
    return popped;
}

std::vector<ViewControllerPtr> NavigationController::popToViewController(const ViewControllerPtr& controller,
                                                                         bool animated) {
    if (deferWhileTransitioning([this, controller, animated] { popToViewController(controller, animated); }))
        return {};
    auto it = std::find(stack_.begin(), stack_.end(), controller);
    // Nothing happens when the controller is null, not in the stack, or already the top; otherwise
    // the screens above it are popped and returned, top last.
    if (!controller || it == stack_.end() || it + 1 == stack_.end()) return {};
    std::vector<ViewControllerPtr> popped(it + 1, stack_.end());
    changeStack({stack_.begin(), it + 1}, NavigationOperation::Pop, animated);
    return popped;
}

std::vector<ViewControllerPtr> NavigationController::popToRootViewControllerAnimated(bool animated) {
    if (deferWhileTransitioning([this, animated] { popToRootViewControllerAnimated(animated); })) return {};
    if (stack_.empty()) return {};
    return popToViewController(stack_.front(), animated);
}

// --- Changing the stack ---

void NavigationController::syncChildren(const ViewControllerPtr& alsoKeep) {
    // Iterates over a copy, because removing a child changes the list. Children not in the stack
    // leave, except alsoKeep, which an animated change still needs until it ends; every stack
    // entry becomes a child if it is not one already.
    auto children = childViewControllers();
    for (const auto& child : children)
        if (child != alsoKeep && !contains(stack_, child.get())) child->removeFromParentViewController();
    for (const auto& controller : stack_)
        if (controller->parentViewController().get() != this) addChildViewController(controller);
}

void NavigationController::changeStack(std::vector<ViewControllerPtr> stack, NavigationOperation operation,
                                       bool animated) {
    // keep holds this object alive until the change returns, whatever the callbacks below do to
    // its owners.
    auto keep = shared_from_this();
    const auto previous = stack_;
    const auto from = topViewController();
    stack_ = std::move(stack);
    const auto to = topViewController();
    // With the same top, or no view yet, only the children and the container change: no appearance
    // calls and no delegate calls.
    if (from == to || !isViewLoaded()) {
        syncChildren(nullptr);
        if (to && isViewLoaded()) showView(to);
        return;
    }
    changing_ = true;
    // The outgoing controller stays a child until finishChange.
    syncChildren(from);
    const bool showing = appearance() == Appearance::Appeared || appearance() == Appearance::Appearing;
    AnimatedTransitioningPtr animator;
    auto delegate = this->delegate();
    // An animator is asked for only when animation is wanted, both ends exist, the view has fully
    // appeared in a window and there is a delegate; otherwise the change is instant.
    if (animated && from && to && appearance() == Appearance::Appeared && view()->window() && delegate)
        animator = delegate->animationControllerForOperation(*this, operation, from, to);
    if (delegate && to)
        delegate->navigationControllerWillShowViewControllerAnimated(*this, to, animated && animator);
    if (animator) {
        startTransition(animator, from, to, previous);
        return;
    }
    // Without an animator, appearance calls run only while this controller is shown or appearing,
    // and they are not animated.
    if (showing) {
        if (from) from->beginAppearanceTransition(false, false);
        if (to) to->beginAppearanceTransition(true, false);
    }
    finishChange(from, to, previous, false, true);
}

void NavigationController::startTransition(const AnimatedTransitioningPtr& animator,
                                           const ViewControllerPtr& from, const ViewControllerPtr& to,
                                           const std::vector<ViewControllerPtr>& previous) {
    const Rect bounds = container_->bounds();
    const auto& toView = to->view();
    // The incoming view is sized to the container before the appearance transitions begin and
    // before the animator sees it.
    toView->setFrame(bounds);
    toView->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    from->beginAppearanceTransition(false, true);
    to->beginAppearanceTransition(true, true);

    ViewControllerContextTransitioning::Setup setup{container_, from,   to,     bounds,
                                                    Rect{},     Rect{}, bounds, true};
    std::weak_ptr<NavigationController> weakSelf =
        std::static_pointer_cast<NavigationController>(shared_from_this());
    // The completion holds this controller weakly, so if it is gone by the time the animation
    // ends, nothing is finished.
    auto context = std::make_shared<ViewControllerContextTransitioning>(
        setup, [weakSelf, from, to, previous](bool completed) {
            if (auto self = weakSelf.lock()) self->finishChange(from, to, previous, true, completed);
        });
    // transition_ keeps the context until finishChange clears it.
    transition_ = context;
    InteractiveTransitioningPtr interaction;
    if (auto delegate = this->delegate())
        interaction = delegate->interactionControllerForAnimation(*this, animator);
    context->run(animator, interaction);
}

void NavigationController::finishChange(const ViewControllerPtr& from, const ViewControllerPtr& to,
                                        const std::vector<ViewControllerPtr>& previous, bool animated,
                                        bool completed) {
    auto keep = shared_from_this();
    transition_ = nullptr;
    if (completed) {
        // The outgoing view is removed only while it is still in the container.
        if (from && from->isViewLoaded() && from->view()->superview() == container_.get())
            from->view()->removeFromSuperview();
        if (to) showView(to);
        syncChildren(nullptr);
        if (from) from->endAppearanceTransition();
        if (to) to->endAppearanceTransition();
        if (auto delegate = this->delegate(); delegate && to)
            delegate->navigationControllerDidShowViewControllerAnimated(*this, to, animated);
    } else {
        // Cancelled: the context put the views back; the stack and the screens stay as they were.
        stack_ = previous;
        syncChildren(nullptr);
        // The appearance calls are reversed, so the incoming controller disappears and the
        // outgoing one appears again, and then both settle.
        if (to) to->beginAppearanceTransition(false, true);
        if (from) from->beginAppearanceTransition(true, true);
        if (to) to->settleAppearanceTransition();
        if (from) from->settleAppearanceTransition();
    }
    // changing_ is cleared before queued changes run, so that they go ahead instead of being
    // queued again.
    changing_ = false;
    runNextChange();
}

void NavigationController::runNextChange() {
    // Runs one queued change at a time; if that change starts an animated transition, the rest
    // wait for its finishChange, which calls this again.
    if (pending_.empty() || isTransitioning()) return;
    auto next = std::move(pending_.front());
    pending_.pop_front();
    next();
    // A change that ran at once leaves the rest waiting; carry on with them.
    if (!isTransitioning()) runNextChange();
}

} // namespace kit
