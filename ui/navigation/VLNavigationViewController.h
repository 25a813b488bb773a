#pragma once

#include "kit/views/GestureRecognizer.h"
#include "kit/views/NavigationController.h"
#include "ui/screens/VLViewControllerTransitionProtocol.h"

#include <memory>

namespace kit {
class ScreenEdgePanGestureRecognizer;
}

namespace velmora {

class VLDefaultTransitioningDelegate;
class VLInteractionController;

/// Every stack of screens in the game: no bar, the game's own slides and fades, a vertical slide when
/// presented modally, and a swipe from the left edge that pops interactively. Passes the transition
/// calls it receives on to the screen on top.
class VLNavigationViewController : public kit::NavigationController,
                                   public VLViewControllerTransitionProtocol,
                                   public kit::NavigationControllerDelegate,
                                   public kit::GestureRecognizerDelegate {
public:
    /// Released faster than this (points per second, to the right), a swipe pops.
    static constexpr double kFinishVelocity = 100;
    /// Released at or past this fraction of the width, a swipe pops.
    static constexpr double kFinishFraction = 0.5;

    static std::shared_ptr<VLNavigationViewController>
    initWithRootViewController(const kit::ViewControllerPtr& root);

    // The transition calls, passed on to the screen on top.
    std::optional<TransitionInfo> willTransitionForward(bool incoming, double duration,
                                                        const std::optional<TransitionInfo>& info) override;
    void didTransitionForward(bool incoming) override;
    std::optional<TransitionInfo> willTransitionBack(bool incoming, double duration,
                                                     const std::optional<TransitionInfo>& info) override;
    void didTransitionBack(bool incoming) override;

    /// An unanimated push of one of the game's screens also tells it will-forward (no duration, no
    /// info) and did-forward.
    void pushViewController(const kit::ViewControllerPtr& controller, bool animated) override;

    kit::AnimatedTransitioningPtr animationControllerForOperation(kit::NavigationController& navigation,
                                                                  kit::NavigationOperation operation,
                                                                  const kit::ViewControllerPtr& from,
                                                                  const kit::ViewControllerPtr& to) override;
    kit::InteractiveTransitioningPtr
    interactionControllerForAnimation(kit::NavigationController& navigation,
                                      const kit::AnimatedTransitioningPtr& animator) override;
    /// Fades for pushes to and pops from screens whose transition style is a fade.
    bool shouldFade(kit::NavigationOperation operation, const kit::ViewControllerPtr& from,
                    const kit::ViewControllerPtr& to) const;

    /// The edge swipe's action.
    void handleTransitionGesture(kit::GestureRecognizer& recognizer);
    /// The swipe may begin unless the screen on top refuses it (or a transition runs).
    bool gestureRecognizerShouldBegin(kit::GestureRecognizer& recognizer) override;
    /// Whether a released swipe pops: fast enough to the right, or far enough.
    static bool swipeShouldFinish(double horizontalVelocity, double fraction);

    const std::shared_ptr<VLInteractionController>& interactionController() const {
        return interactionController_;
    }
    const std::shared_ptr<kit::ScreenEdgePanGestureRecognizer>& gestureRecognizer() const {
        return gestureRecognizer_;
    }
    const std::shared_ptr<VLDefaultTransitioningDelegate>& transitioner() const { return transitioner_; }
    /// Keeps the delegate and installs it as this stack's own transitioning delegate.
    void setTransitioner(std::shared_ptr<VLDefaultTransitioningDelegate> transitioner);

private:
    std::shared_ptr<VLInteractionController> interactionController_;
    std::shared_ptr<kit::ScreenEdgePanGestureRecognizer> gestureRecognizer_;
    std::shared_ptr<VLDefaultTransitioningDelegate> transitioner_;
};

} // namespace velmora
