/*
 * Builds and runs the game's navigation stack. initWithRootViewController makes the stack its own
 * navigation and gesture delegate, adds a left-edge pan and installs the modal transitioning
 * delegate. Each push or pop gets a fade or slide animator from animationControllerForOperation,
 * then asks interactionControllerForAnimation, which makes an interaction controller only for a
 * back transition while the edge pan is in Began. handleTransitionGesture requests the pop on
 * Began, then feeds that controller the finger's progress and finishes or cancels it on release.
 */
#include "ui/navigation/VLNavigationViewController.h"

#include "kit/views/ScreenEdgePanGestureRecognizer.h"
#include "kit/views/View.h"
#include "ui/navigation/VLDefaultAnimatedTransitioning.h"
#include "ui/navigation/VLDefaultTransitioningDelegate.h"
#include "ui/navigation/VLFadeAnimatedTransitioning.h"
#include "ui/navigation/VLInteractionController.h"
#include "ui/screens/VLViewController.h"

namespace velmora {

namespace {
// True only for the game's own screens whose style is Fade; any other controller, or null, gets
// the slide.
bool fadesAround(const kit::ViewControllerPtr& screen) {
    auto* vl = dynamic_cast<VLViewController*>(screen.get());
    return vl && vl->transitionStyle() == VLTransitionStyle::Fade;
}
} // namespace

std::shared_ptr<VLNavigationViewController>
VLNavigationViewController::initWithRootViewController(const kit::ViewControllerPtr& root) {
    auto navigation = std::make_shared<VLNavigationViewController>();
    navigation->setNavigationBarHidden(true);
    // Passed weakly, so being its own delegate doesn't make the stack own itself.
    navigation->setDelegate(std::weak_ptr<kit::NavigationControllerDelegate>(navigation));
    auto swipe = std::make_shared<kit::ScreenEdgePanGestureRecognizer>(
        [weak = std::weak_ptr(navigation)](kit::GestureRecognizer& recognizer) {
            if (auto self = weak.lock()) self->handleTransitionGesture(recognizer);
        });
    swipe->setEdge(kit::RectEdge::Left);
    swipe->setDelegate(std::weak_ptr<kit::GestureRecognizerDelegate>(navigation));
    navigation->gestureRecognizer_ = swipe;
    navigation->view()->addGestureRecognizer(swipe);
    // The built-in pop gesture is turned off so only this edge pan pops interactively.
    navigation->setInteractivePopGestureEnabled(false);
    // A null root leaves the stack empty.
    if (root) navigation->setViewControllers({root});
    navigation->setTransitioner(std::make_shared<VLDefaultTransitioningDelegate>());
    return navigation;
}

void VLNavigationViewController::setTransitioner(
    std::shared_ptr<VLDefaultTransitioningDelegate> transitioner) {
    transitioner_ = std::move(transitioner);
    setTransitioningDelegate(transitioner_);
}

// --- Transition calls, for the screen on top ---

std::optional<TransitionInfo>
VLNavigationViewController::willTransitionForward(bool incoming, double duration,
                                                  const std::optional<TransitionInfo>& info) {
    // The top screen's reply becomes the stack's own reply.
    return sendWillTransitionForward(topViewController().get(), incoming, duration, info);
}

void VLNavigationViewController::didTransitionForward(bool incoming) {
    sendDidTransitionForward(topViewController().get(), incoming);
}

std::optional<TransitionInfo>
VLNavigationViewController::willTransitionBack(bool incoming, double duration,
                                               const std::optional<TransitionInfo>& info) {
    return sendWillTransitionBack(topViewController().get(), incoming, duration, info);
}

void VLNavigationViewController::didTransitionBack(bool incoming) {
    sendDidTransitionBack(topViewController().get(), incoming);
}

void VLNavigationViewController::pushViewController(const kit::ViewControllerPtr& controller, bool animated) {
    // The base push runs first; the checks below read its effect.
    kit::NavigationController::pushViewController(controller, animated);
    // Only when the push happened now (not refused, not waiting behind a transition).
    if (animated || topViewController() != controller || !dynamic_cast<VLViewController*>(controller.get()))
        return;
    // Zero duration, since nothing animates.
    sendWillTransitionForward(controller.get(), true, 0, std::nullopt);
    sendDidTransitionForward(controller.get(), true);
}

// --- Animators ---

bool VLNavigationViewController::shouldFade(kit::NavigationOperation operation,
                                            const kit::ViewControllerPtr& from,
                                            const kit::ViewControllerPtr& to) const {
    // A push fades if the incoming screen fades, a pop if the outgoing one does; other operations
    // slide. Example: pushing a fading game screen fades, and popping back from it fades too,
    // whatever screen lies below.
    if (operation == kit::NavigationOperation::Push) return fadesAround(to);
    if (operation == kit::NavigationOperation::Pop) return fadesAround(from);
    return false;
}

kit::AnimatedTransitioningPtr VLNavigationViewController::animationControllerForOperation(
    kit::NavigationController&, kit::NavigationOperation operation, const kit::ViewControllerPtr& from,
    const kit::ViewControllerPtr& to) {
    const bool forward = operation == kit::NavigationOperation::Push;
    if (shouldFade(operation, from, to)) return std::make_shared<VLFadeAnimatedTransitioning>(forward);
    return std::make_shared<VLDefaultAnimatedTransitioning>(forward);
}

kit::InteractiveTransitioningPtr
VLNavigationViewController::interactionControllerForAnimation(kit::NavigationController&,
                                                              const kit::AnimatedTransitioningPtr& animator) {
    auto transition = std::dynamic_pointer_cast<VLAnimatedTransitioning>(animator);
    // Only a back transition started while the edge pan is in Began gets a controller; pushes and
    // pops from elsewhere return null and run unassisted.
    if (!transition || transition->forward() || !gestureRecognizer_ ||
        gestureRecognizer_->state() != kit::GestureState::Began)
        return nullptr;
    // A fresh controller for each swipe, kept so the gesture handler can drive it; cleared when
    // the swipe ends or is cancelled.
    interactionController_ = std::make_shared<VLInteractionController>();
    interactionController_->setTransition(transition);
    return interactionController_;
}

// --- The edge swipe ---

bool VLNavigationViewController::swipeShouldFinish(double horizontalVelocity, double fraction) {
    // Either test alone suffices. Example: released at 0.3 of the width moving 150 points a second
    // pops; at 0.4 and 20 points a second it cancels.
    return horizontalVelocity >= kFinishVelocity || fraction >= kFinishFraction;
}

void VLNavigationViewController::handleTransitionGesture(kit::GestureRecognizer& recognizer) {
    auto& swipe = static_cast<kit::PanGestureRecognizer&>(recognizer);
    switch (recognizer.state()) {
    case kit::GestureState::Began:
        // The pop is requested before start because interactionController_ is only created by
        // interactionControllerForAnimation while the pan is in Began.
        popViewControllerAnimated(true);
        if (interactionController_) interactionController_->start();
        break;
    case kit::GestureState::Changed: {
        if (!interactionController_) break;
        const double width = view()->bounds().size.width;
        // Progress is the drag's x translation over the stack's width: 120 points on a 400-point
        // stack gives 0.3; a zero width gives 0, and a leftward drag gives a negative value.
        const double progress = width > 0 ? swipe.translationInView(recognizer.view()).x / width : 0;
        interactionController_->updateInteractiveTransition(progress);
        break;
    }
    case kit::GestureState::Ended: {
        if (!interactionController_) break;
        // Velocity is read in the stack's own view, along x only.
        const double velocity = swipe.velocityInView(view().get()).x;
        if (swipeShouldFinish(velocity, interactionController_->percentComplete()))
            interactionController_->finishInteractiveTransition();
        else
            interactionController_->cancelInteractiveTransition();
        // Dropped after either outcome so the next swipe starts fresh.
        interactionController_ = nullptr;
        break;
    }
    case kit::GestureState::Cancelled:
        // A cancelled pan always abandons the pop, however far it got.
        if (interactionController_) interactionController_->cancelInteractiveTransition();
        interactionController_ = nullptr;
        break;
    default:
        break;
    }
}

bool VLNavigationViewController::gestureRecognizerShouldBegin(kit::GestureRecognizer&) {
    // A pop already under way would otherwise be followed by a second one once it ends.
    if (isTransitioning()) return false;
    // A top screen that isn't one of the game's own, or an empty stack, always allows the swipe.
    auto* top = dynamic_cast<VLViewController*>(topViewController().get());
    return !top || top->allowsEdgeSwipe();
}

} // namespace velmora
