/*
 * Keeps a static stack of open animation blocks. `run` pushes a block with its options and a
 * shared completion group, runs the changes, then closes the group and pops the block. While a
 * block is innermost and animated, `actionFor` turns each change of one of five layer keys into a
 * basic animation that reports to that block's group when it stops. The group runs the completion
 * once it is closed and every animation it counted has stopped, passing false if any stopped
 * unfinished; a block that counted none posts its completion to the main queue with true.
 */
#include "kit/views/ViewAnimationContext.h"

#include <array>
#include <vector>

#include "kit/foundation/Clock.h"
#include "kit/foundation/RunLoop.h"
#include "kit/layers/BasicAnimation.h"
#include "kit/layers/Layer.h"

namespace kit {

namespace {

// Counts the animations of one block and runs its completion when the last one stops.
class CompletionGroup {
public:
    explicit CompletionGroup(std::function<void(bool)> completion) : completion_(std::move(completion)) {}

    void added() { ++pending_; }
    void stopped(bool finished) {
        // Once any animation stops unfinished, finished_ stays false, so the completion reports
        // false if even one was interrupted.
        finished_ = finished_ && finished;
        --pending_;
        finishIfDone();
    }
    void close() {
        closed_ = true;
        // With animations still pending, the last `stopped` call runs the completion instead, now
        // that closed_ is set.
        if (pending_ > 0 || !completion_) return;
        // Nothing moved: the completion still comes after the block, on the next pass.
        auto completion = std::move(completion_);
        completion_ = nullptr;
        dispatchMain([completion] { completion(true); });
    }

private:
    void finishIfDone() {
        // Before `close`, a count that drops to zero mid-block must not fire, since later changes
        // in the same block may still add animations.
        if (!closed_ || pending_ > 0 || !completion_) return;
        auto completion = std::move(completion_);
        completion_ = nullptr;
        completion(finished_);
    }

    std::function<void(bool)> completion_;
    int pending_ = 0;
    bool finished_ = true;
    bool closed_ = false;
};

struct Block {
    ViewAnimationOptions options;
    bool animated;
    std::shared_ptr<CompletionGroup> group;
};

std::vector<Block>& blocks() {
    static std::vector<Block> stack;
    return stack;
}

// The properties a view animates; every other layer property changes at once.
constexpr std::array<std::string_view, 5> kAnimatableKeys{"position", "bounds", "transform", "opacity",
                                                          "backgroundColor"};

TimingFunction curveFunction(ViewAnimationCurve curve) {
    switch (curve) {
    case ViewAnimationCurve::EaseIn: return TimingFunction::easeIn();
    case ViewAnimationCurve::EaseOut: return TimingFunction::easeOut();
    case ViewAnimationCurve::Linear: return TimingFunction::linear();
    case ViewAnimationCurve::EaseInOut: break;
    }
    return TimingFunction::easeInEaseOut();
}

} // namespace

void ViewAnimationContext::run(const ViewAnimationOptions& options, bool animated,
                               const std::function<void()>& changes, std::function<void(bool)> completion) {
    auto group = std::make_shared<CompletionGroup>(std::move(completion));
    blocks().push_back({options, animated, group});
    // Pops the block on every exit from `run`, including an exception from `changes`, so the stack
    // stays matched to its pushes.
    struct Pop {
        ~Pop() { blocks().pop_back(); }
    } pop;
    if (changes) changes();
    group->close();
}

LayerAction ViewAnimationContext::actionFor(Layer& layer, std::string_view key) {
    if (blocks().empty() || !blocks().back().animated) return LayerAction::none();
    bool animatable = false;
    for (auto k : kAnimatableKeys) animatable = animatable || k == key;
    if (!animatable) return LayerAction::none();

    const Block& block = blocks().back();
    auto animation = BasicAnimation::make(std::string(key));
    // With beginFromCurrentState the from value is left unset rather than read from the layer's
    // model value.
    if (!block.options.beginFromCurrentState) animation->setFromValue(layer.valueForKeyPath(key));
    animation->setDuration(block.options.duration);
    animation->setTimingFunction(curveFunction(block.options.curve));
    // A delay starts the animation later in media time, and the backwards fill holds its from
    // value until then.
    if (block.options.delay > 0) {
        animation->setBeginTime(Clock::mediaTime() + block.options.delay);
        animation->setFillMode(FillMode::Backwards);
    }
    auto group = block.group;
    // Counted while the block is still open, so `close` sees it pending and leaves the completion
    // to the last `stopped`.
    group->added();
    animation->setCompletion([group](bool finished) { group->stopped(finished); });
    return LayerAction::animate(animation);
}

} // namespace kit
