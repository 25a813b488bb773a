#pragma once

#include "kit/foundation/Observation.h"
#include "kit/views/DeviceProfile.h"
#include "kit/views/TransitioningDelegate.h"
#include "kit/views/ViewControllerContextTransitioning.h"
#include "kit/views/ViewLayoutListener.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {

class NavigationController;
class View;
class Window;

/// One screen: a root view loaded on first use, the appearance calls around its showing and hiding,
/// its child screens, and the screens it presents modally. Held by shared pointers; main thread only.
class ViewController : public std::enable_shared_from_this<ViewController>, private ViewLayoutListener {
public:
    /// Where a screen stands in its showing or hiding.
    enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };

    ViewController();
    ~ViewController() override;
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    // --- The root view ---
    /// The root view, loaded (`loadView`, then `viewDidLoad`) on first request.
    const std::shared_ptr<View>& view();
    bool isViewLoaded() const { return static_cast<bool>(view_); }
    /// Sets the root view without loading; `loadView` overrides use it.
    void setView(std::shared_ptr<View> view);
    /// Makes the root view; the base makes a plain view the size of the screen.
    virtual void loadView();
    virtual void viewDidLoad() {}

    // --- Appearance (the screen's containers call these through the appearance transitions) ---
    virtual void viewWillAppear(bool /*animated*/) {}
    virtual void viewDidAppear(bool /*animated*/) {}
    virtual void viewWillDisappear(bool /*animated*/) {}
    virtual void viewDidDisappear(bool /*animated*/) {}
    /// Around each layout pass of the root view.
    virtual void viewWillLayoutSubviews() {}
    virtual void viewDidLayoutSubviews() {}
    /// Before the window turns, while the screen's view is in it.
    virtual void willRotateToInterfaceOrientationDuration(Orientation /*to*/, double /*duration*/) {}
    /// After the window turned, while the screen's view is in it.
    virtual void didRotateFromInterfaceOrientation(Orientation /*from*/) {}

    Appearance appearance() const { return appearance_; }
    /// Starts showing (true) or hiding the screen: the will-call, passed on to the child screens
    /// whose views are inside this one. Repeating the current direction does nothing.
    void beginAppearanceTransition(bool appearing, bool animated);
    /// The matching did-call, passed on likewise.
    void endAppearanceTransition();
    /// Ends an appearance transition without any call (a cancelled change that was answered by the
    /// reverse will-call leaves the screen as it was).
    void settleAppearanceTransition();

    // --- Title ---
    const std::optional<std::string>& title() const { return title_; }
    virtual void setTitle(std::optional<std::string> title) { title_ = std::move(title); }

    // --- Child screens ---
    /// Adds a child (leaving its old parent); the caller puts its view where it belongs.
    void addChildViewController(const std::shared_ptr<ViewController>& child);
    void removeFromParentViewController();
    std::shared_ptr<ViewController> parentViewController() const { return parent_.lock(); }
    const std::vector<std::shared_ptr<ViewController>>& childViewControllers() const { return children_; }
    virtual void willMoveToParentViewController(ViewController* /*parent*/) {}
    virtual void didMoveToParentViewController(ViewController* /*parent*/) {}
    /// The nearest screen at or above this one that is a navigation stack.
    NavigationController* navigationController();
    virtual NavigationController* asNavigationController() { return nullptr; }

    // --- Modal presentation ---
    /// Shows `controller` over the whole window, from the outermost screen of this one's parents.
    /// Refused (with a warning, no completion) while that screen already presents one, while a
    /// presentation of it is under way, or when it is not in a window.
    void presentViewController(const std::shared_ptr<ViewController>& controller, bool animated,
                               std::function<void()> completion = {});
    /// Sent to a presenting screen (or a child of it): dismisses what it presented and anything
    /// presented above. Sent to a presented screen (or a child of it): dismisses that screen.
    void dismissViewControllerAnimated(bool animated, std::function<void()> completion = {});
    /// The screen that presented this one (or the nearest parent that was presented).
    std::shared_ptr<ViewController> presentingViewController() const;
    /// The screen this one (or its outermost parent) presents.
    std::shared_ptr<ViewController> presentedViewController() const;
    /// Supplies the animators of this screen's own presentation and dismissal. Held weakly.
    std::shared_ptr<TransitioningDelegate> transitioningDelegate() const {
        return transitioningDelegate_.lock();
    }
    void setTransitioningDelegate(std::weak_ptr<TransitioningDelegate> delegate) {
        transitioningDelegate_ = std::move(delegate);
    }
    /// Whether a presentation or dismissal of (or by) this screen's outermost parent is running.
    bool isModalTransitionRunning() const;

private:
    void viewWillLayoutSubviews(View&) override { viewWillLayoutSubviews(); }
    void viewDidLayoutSubviews(View&) override { viewDidLayoutSubviews(); }

    ViewController* outermost();
    const ViewController* outermost() const;
    bool viewContainsChild(const ViewController& child) const;
    void forwardAppearance(const std::function<void(ViewController&)>& call);
    void observeRotation();
    void finishPresentation(const std::shared_ptr<ViewController>& presented, bool completed,
                            const std::function<void()>& completion);
    void dismissPresented(bool animated, std::function<void()> completion);
    void finishDismissal(const std::shared_ptr<ViewController>& presented, bool completed,
                         const std::function<void()>& completion);
    /// Takes down what `presented` shows above itself, without animation.
    static void tearDownPresentedChain(const std::shared_ptr<ViewController>& presented);

    std::shared_ptr<View> view_;
    std::optional<std::string> title_;
    std::weak_ptr<ViewController> parent_;
    std::vector<std::shared_ptr<ViewController>> children_;
    std::weak_ptr<ViewController> presenting_;
    std::shared_ptr<ViewController> presented_;
    // The window-covering view that holds this screen's view while it is presented.
    std::shared_ptr<View> presentationHost_;
    std::shared_ptr<ViewControllerContextTransitioning> modalTransition_;
    std::weak_ptr<TransitioningDelegate> transitioningDelegate_;
    Appearance appearance_ = Appearance::Disappeared;
    bool appearanceAnimated_ = false;
    bool loadingView_ = false;
    Orientation orientationBeforeRotation_ = Orientation::Portrait;
    Observation willRotate_;
    Observation didRotate_;
};

using ViewControllerPtr = std::shared_ptr<ViewController>;

} // namespace kit
