/*
 * Keeps a global stack of transaction frames, each holding the animation settings and an optional
 * completion group. begin copies the innermost frame so that nested transactions inherit its
 * settings. commit pops that frame and tells its group the transaction ended. A setter called with
 * no transaction open pushes an implicit frame, and a task posted to the main run loop pops it
 * later. Getters read a static default frame while the stack is empty.
 */
#include "kit/layers/Transaction.h"

#include "kit/foundation/RunLoop.h"
#include "kit/layers/TransactionGroup.h"

namespace kit {
namespace {

// One level of the stack. implicit marks a frame pushed by a setter rather than by begin.
struct Frame {
    bool implicit = false;
    bool disableActions = false;
    double duration = Transaction::kDefaultDuration;
    std::optional<TimingFunction> timing;
    std::shared_ptr<TransactionGroup> group;
};

std::vector<Frame>& stack() {
    static std::vector<Frame> frames;
    return frames;
}

Frame implicitFrame() {
    return Frame{};
}

// With nothing open, the getters see a default frame: duration kDefaultDuration, actions on, no
// curve.
const Frame& current() {
    static const Frame outside = implicitFrame();
    return stack().empty() ? outside : stack().back();
}

// Settings made outside begin/commit hold until the end of the current pass of the run loop.
Frame& ensureFrame() {
    if (stack().empty()) {
        Frame f;
        f.implicit = true;
        stack().push_back(f);
        dispatchMain([] {
            while (!stack().empty() && stack().front().implicit) {
                auto group = std::move(stack().back().group);
                stack().pop_back();
                if (group) group->committed();
            }
        });
    }
    return stack().back();
}

} // namespace

void Transaction::begin() {
    // The new frame copies the settings but not the group, so a completion belongs to one
    // transaction only.
    Frame f = stack().empty() ? implicitFrame() : stack().back();
    f.implicit = false;
    f.group.reset();
    stack().push_back(std::move(f));
}

void Transaction::commit() {
    // Only the run loop task ends an implicit frame, so a commit without a matching begin does
    // nothing.
    if (stack().empty() || stack().back().implicit) return;
    // The group is taken and the frame popped before committed runs, so the stack is already
    // consistent when the group acts.
    auto group = std::move(stack().back().group);
    stack().pop_back();
    if (group) group->committed();
}

bool Transaction::disableActions() {
    return current().disableActions;
}
double Transaction::animationDuration() {
    return current().duration;
}
TimingFunction Transaction::animationTimingFunction() {
    return current().timing.value_or(TimingFunction::defaultCurve());
}

void Transaction::setDisableActions(bool disable) {
    ensureFrame().disableActions = disable;
}

void Transaction::setAnimationDuration(double seconds) {
    ensureFrame().duration = seconds;
}

void Transaction::setAnimationTimingFunction(std::optional<TimingFunction> f) {
    ensureFrame().timing = f;
}

void Transaction::setCompletion(std::function<void()> completion) {
    ensureFrame().group = std::make_shared<TransactionGroup>(std::move(completion));
}

void Transaction::withoutActions(const std::function<void()>& changes) {
    begin();
    setDisableActions(true);
    changes();
    commit();
}

// Gathers the group of every open frame, outermost first, so an animation added now counts towards
// each enclosing completion.
std::vector<std::shared_ptr<TransactionGroup>> Transaction::openGroups() {
    std::vector<std::shared_ptr<TransactionGroup>> groups;
    for (const auto& f : stack())
        if (f.group) groups.push_back(f.group);
    return groups;
}

} // namespace kit
