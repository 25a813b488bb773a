#include "kit/views/PercentDrivenInteractiveTransition.h"

#include "kit/foundation/Clock.h"
#include "kit/foundation/RunLoop.h"
#include "kit/layers/Layer.h"
#include "kit/views/View.h"
#include "kit/views/ViewControllerContextTransitioning.h"

#include <algorithm>

namespace kit {

namespace {
// Far enough past any transition animation's end that all of them count as over.
constexpr double kPastTheEnd = 1e6;

Layer* containerLayer(const std::shared_ptr<ViewControllerContextTransitioning>& context) {
    return context && context->containerView() ? context->containerView()->layer().get() : nullptr;
}
} // namespace

PercentDrivenInteractiveTransition::PercentDrivenInteractiveTransition() = default;
PercentDrivenInteractiveTransition::~PercentDrivenInteractiveTransition() = default;

double PercentDrivenInteractiveTransition::parentTime() const {
    Layer* layer = containerLayer(context_.lock());
    const double now = Clock::mediaTime();
    if (!layer) return now;
    auto parent = layer->superlayer();
    return parent ? parent->localTime(now) : now;
}

void PercentDrivenInteractiveTransition::startInteractiveTransition(
    const std::shared_ptr<ViewControllerContextTransitioning>& context) {
    if (!context || phase_ != Phase::Idle || context_.lock() == context) return;
    Layer* layer = containerLayer(context);
    auto animator = context->animator();
    if (!layer || !animator) return;
    context_ = context;
    phase_ = Phase::Driving;
    percent_ = 0;
    startTime_ = layer->localTime(Clock::mediaTime());
    duration_ = std::max(0.0, animator->transitionDuration(context));
    animator->animateTransition(context);
    if (context->isCompleted()) return; // the animator finished at once
    layer->setSpeed(0);
    layer->setTimeOffset(startTime_);
}

void PercentDrivenInteractiveTransition::updateInteractiveTransition(double percent) {
    auto context = context_.lock();
    if (phase_ != Phase::Driving || !context || context->isCompleted()) return;
    percent_ = std::clamp(percent, 0.0, 1.0);
    context->updateInteractiveTransition(percent_);
    if (Layer* layer = containerLayer(context)) layer->setTimeOffset(startTime_ + percent_ * duration_);
}

void PercentDrivenInteractiveTransition::finishInteractiveTransition() {
    auto context = context_.lock();
    if (phase_ != Phase::Driving || !context) return;
    phase_ = Phase::Finishing;
    context->finishInteractiveTransition();
    if (context->isCompleted()) return;
    if (Layer* layer = containerLayer(context)) {
        // Time runs again from where the finger left the animations.
        layer->setBeginTime(parentTime());
        layer->setTimeOffset(startTime_ + percent_ * duration_);
        layer->setSpeed(1);
    }
}

void PercentDrivenInteractiveTransition::cancelInteractiveTransition() {
    auto context = context_.lock();
    if (phase_ != Phase::Driving || !context) return;
    phase_ = Phase::Cancelling;
    context->cancelInteractiveTransition();
    if (context->isCompleted()) return;
    cancelFromOffset_ = startTime_ + percent_ * duration_;
    cancelStartMedia_ = Clock::mediaTime();
    if (percent_ <= 0) return endCancel();
    frames_ = RunLoop::main().addFrameObserver([this](double mediaTime) {
        stepBack(mediaTime);
        return phase_ == Phase::Cancelling;
    });
}

void PercentDrivenInteractiveTransition::stepBack(double mediaTime) {
    auto context = context_.lock();
    Layer* layer = containerLayer(context);
    if (phase_ != Phase::Cancelling || !layer || context->isCompleted()) {
        frames_.reset();
        return;
    }
    const double offset = cancelFromOffset_ - (mediaTime - cancelStartMedia_);
    if (offset <= startTime_) return endCancel();
    layer->setTimeOffset(offset);
    percent_ = duration_ > 0 ? (offset - startTime_) / duration_ : 0;
}

void PercentDrivenInteractiveTransition::endCancel() {
    auto context = context_.lock();
    frames_.reset();
    percent_ = 0;
    Layer* layer = containerLayer(context);
    if (!layer || context->isCompleted()) return;
    // Show the start state now, then let every animation reach its end at once so the animator
    // hears of it and completes the (cancelled) transition.
    context->showStartStateForCancel();
    layer->setBeginTime(parentTime());
    layer->setTimeOffset(startTime_ + kPastTheEnd);
    layer->setSpeed(1);
}

} // namespace kit
