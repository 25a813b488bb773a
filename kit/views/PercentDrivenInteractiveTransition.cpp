/*
 * Pauses the container layer's clock so the animator's animations can be shown at any fraction of
 * their duration. On finish or cancel, it plays them frame by frame at real speed to the end or
 * the start, then restores the layer's original timing. The phase goes from Idle to Driving once
 * and ends in Done without ever returning to Idle, so each driver handles a single transition.
 */
#include "kit/views/PercentDrivenInteractiveTransition.h"

#include "kit/foundation/Clock.h"
#include "kit/foundation/RunLoop.h"
#include "kit/layers/Layer.h"
#include "kit/views/View.h"
#include "kit/views/ViewControllerContextTransitioning.h"

#include <algorithm>

namespace kit {

PercentDrivenInteractiveTransition::PercentDrivenInteractiveTransition() = default;
PercentDrivenInteractiveTransition::~PercentDrivenInteractiveTransition() = default;

Layer* PercentDrivenInteractiveTransition::containerLayer() const {
    auto context = context_.lock();
    return context && context->containerView() ? context->containerView()->layer().get() : nullptr;
}

double PercentDrivenInteractiveTransition::unpausedTime(double mediaTime) const {
    Layer* layer = containerLayer();
    auto parent = layer ? layer->superlayer() : nullptr;
    const double parentTime = parent ? parent->localTime(mediaTime) : mediaTime;
    // For example, a parent time of 12 with begin time 0, speed 1 and offset 0 gives 12.
    return (parentTime - original_.beginTime) * original_.speed + original_.timeOffset;
}

void PercentDrivenInteractiveTransition::startInteractiveTransition(
    const std::shared_ptr<ViewControllerContextTransitioning>& context) {
    // Only an idle driver starts, and only with a container view and an animator; otherwise
    // nothing happens.
    if (!context || phase_ != Phase::Idle || !context->containerView() || !context->animator()) return;
    context_ = context;
    Layer& layer = *context->containerView()->layer();
    // The timing is saved before anything changes it, so handBackClock can restore it exactly.
    original_ = {layer.speed(), layer.beginTime(), layer.timeOffset()};
    phase_ = Phase::Driving;
    percent_ = 0;
    startTime_ = layer.localTime(Clock::mediaTime());
    auto animator = context->animator();
    duration_ = std::max(0.0, animator->transitionDuration(context));
    animator->animateTransition(context);
    if (context->isCompleted()) return; // the animator finished at once
    // With speed 0 the local time is just the time offset, so setting the offset to the start
    // freezes the animations on their first frame.
    layer.setSpeed(0);
    layer.setTimeOffset(startTime_);
}

void PercentDrivenInteractiveTransition::updateInteractiveTransition(double percent) {
    auto context = context_.lock();
    if (phase_ != Phase::Driving || !context || context->isCompleted()) return;
    percent_ = std::clamp(percent, 0.0, 1.0);
    context->updateInteractiveTransition(percent_);
    // For example, with a duration of 0.35 and a percent of 0.5, the offset becomes startTime_
    // plus 0.175.
    if (Layer* layer = containerLayer()) layer->setTimeOffset(startTime_ + percent_ * duration_);
}

void PercentDrivenInteractiveTransition::finishInteractiveTransition() {
    auto context = context_.lock();
    if (phase_ != Phase::Driving || !context) return;
    // The phase is set first because step and handBackClock read it to tell which end is the
    // target.
    phase_ = Phase::Finishing;
    context->finishInteractiveTransition();
    runTo(startTime_ + duration_);
}

void PercentDrivenInteractiveTransition::cancelInteractiveTransition() {
    auto context = context_.lock();
    if (phase_ != Phase::Driving || !context) return;
    phase_ = Phase::Cancelling;
    context->cancelInteractiveTransition();
    runTo(startTime_);
}

void PercentDrivenInteractiveTransition::runTo(double target) {
    auto context = context_.lock();
    if (!context || context->isCompleted() || !containerLayer()) return;
    // The run starts from the frame now shown, not from either end.
    runFrom_ = startTime_ + percent_ * duration_;
    runTarget_ = target;
    runStartMedia_ = Clock::mediaTime();
    frames_ = RunLoop::sharedInstance().addFrameObserver([this](double mediaTime) { return step(mediaTime); });
}

bool PercentDrivenInteractiveTransition::step(double mediaTime) {
    auto context = context_.lock();
    Layer* layer = containerLayer();
    if (!layer || context->isCompleted()) {
        frames_.reset();
        return false;
    }
    // The animations move at their own pace, frame by frame, the way the finger left them.
    const double travelled = mediaTime - runStartMedia_;
    // The offset advances one second per media second toward the target and stops exactly on it.
    // For example, going from startTime_ + 0.175 toward startTime_ + 0.35, after 0.1 seconds the
    // offset is startTime_ + 0.275 and the percent is about 0.79.
    const double offset = runTarget_ >= runFrom_ ? std::min(runTarget_, runFrom_ + travelled)
                                                 : std::max(runTarget_, runFrom_ - travelled);
    layer->setTimeOffset(offset);
    percent_ = duration_ > 0 ? (offset - startTime_) / duration_ : (phase_ == Phase::Finishing ? 1 : 0);
    if (offset != runTarget_) return true;
    // Held at the end (or the start) until the container's own clock has passed the animations'
    // end, so that giving the clock back neither replays nor rewinds anything.
    if (unpausedTime(mediaTime) < startTime_ + duration_ - 1e-9) return true;
    handBackClock();
    return false;
}

void PercentDrivenInteractiveTransition::handBackClock() {
    // Ending the frame observation first keeps step from running again.
    frames_.reset();
    auto context = context_.lock();
    Layer* layer = containerLayer();
    if (!layer || !context) return;
    // On cancel, the start state is shown before the timing is restored, while the layer still
    // holds the start frame.
    if (phase_ == Phase::Cancelling) context->showStartStateForCancel();
    phase_ = Phase::Done;
    layer->setSpeed(original_.speed);
    layer->setBeginTime(original_.beginTime);
    layer->setTimeOffset(original_.timeOffset);
}

} // namespace kit
