#pragma once

#include "kit/views/NavigationControllerDelegate.h"
#include "kit/views/ViewController.h"

#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace kit {

/// A stack of screens shown one at a time: pushes and pops, animated by the delegate's animators
/// (a plain change of screens without one). There is no visible bar. While a change of screens runs,
/// further changes wait their turn and run in order once it is over, so the stack is never torn.
class NavigationController : public ViewController {
public:
    NavigationController();
    ~NavigationController() override;
    /// A stack holding `root`.
    static std::shared_ptr<NavigationController> make(const ViewControllerPtr& root);

    NavigationController* asNavigationController() override { return this; }

    const std::vector<ViewControllerPtr>& viewControllers() const { return stack_; }
    ViewControllerPtr topViewController() const { return stack_.empty() ? nullptr : stack_.back(); }
    /// Replaces the stack; animated like a push when the new top is new, like a pop otherwise.
    void setViewControllers(std::vector<ViewControllerPtr> controllers, bool animated = false);

    /// Refused (with a warning) for a missing screen or one already in a stack.
    virtual void pushViewController(const ViewControllerPtr& controller, bool animated);
    /// The screen taken off; none when the root is alone or the pop had to wait for a transition.
    virtual ViewControllerPtr popViewControllerAnimated(bool animated);
    /// Pops down to `controller`; answers the screens taken off (none when it is not in the stack).
    virtual std::vector<ViewControllerPtr> popToViewController(const ViewControllerPtr& controller,
                                                               bool animated);
    virtual std::vector<ViewControllerPtr> popToRootViewControllerAnimated(bool animated);

    /// There is never a visible bar; the flag is only kept.
    bool isNavigationBarHidden() const { return navigationBarHidden_; }
    void setNavigationBarHidden(bool hidden) { navigationBarHidden_ = hidden; }
    /// The platform's own back gesture does not exist here; the flag is only kept.
    bool isInteractivePopGestureEnabled() const { return interactivePopGestureEnabled_; }
    void setInteractivePopGestureEnabled(bool enabled) { interactivePopGestureEnabled_ = enabled; }

    std::shared_ptr<NavigationControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<NavigationControllerDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

    /// Whether a push or pop is under way.
    bool isTransitioning() const { return static_cast<bool>(transition_) || changing_; }
    /// The view the screens' views sit in (and transitions animate in).
    const std::shared_ptr<View>& containerView();

protected:
    void loadView() override;

private:
    /// Queues `change` when a transition runs; answers whether it did.
    bool deferWhileTransitioning(std::function<void()> change);
    void changeStack(std::vector<ViewControllerPtr> stack, NavigationOperation operation, bool animated);
    void startTransition(const AnimatedTransitioningPtr& animator, const ViewControllerPtr& from,
                         const ViewControllerPtr& to, const std::vector<ViewControllerPtr>& previous);
    void finishChange(const ViewControllerPtr& from, const ViewControllerPtr& to,
                      const std::vector<ViewControllerPtr>& previous, bool animated, bool completed);
    /// Makes the children the stack's screens, plus `alsoKeep` while it is still on its way out.
    void syncChildren(const ViewControllerPtr& alsoKeep);
    void showView(const ViewControllerPtr& controller);
    void runNextChange();

    std::vector<ViewControllerPtr> stack_;
    std::deque<std::function<void()>> pending_;
    std::shared_ptr<View> container_;
    ViewControllerContextTransitioningPtr transition_;
    std::weak_ptr<NavigationControllerDelegate> delegate_;
    bool changing_ = false;
    bool navigationBarHidden_ = true;
    bool interactivePopGestureEnabled_ = false;
};

} // namespace kit
