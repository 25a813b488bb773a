/*
 * Support for navigation tests. ProtocolScreen records each transition and appearance call it gets
 * as a line in a shared CallLog. ScreenTest builds a phone window whose root is a navigation stack
 * over such a screen named H. Tests compare the log with expected lines, so every expected string
 * must match the text format written by note() and describe(). Screens made by screen() write into
 * the same log as home, which keeps a single order for all calls.
 */
#pragma once

#include "WidgetTestSupport.h"
#include "kit/views/Window.h"
#include "ui/navigation/VLNavigationViewController.h"
#include "ui/screens/VLViewController.h"

#include <sstream>
#include <string>
#include <vector>

namespace velmora::test {

using CallLog = std::vector<std::string>;

/// A screen that writes the transition calls it gets as "<name> <call> <incoming> <duration> <info>"
/// and answers its will-calls with `answer`; its kind questions answer as set.
class ProtocolScreen : public VLViewController {
public:
    // The log is held by reference and must outlive the screen; ScreenTest keeps it as a member
    // and drops the stack and home in TearDown.
    ProtocolScreen(std::string name, CallLog& log)
        : name_(std::move(name))
        , log_(log) {}

    std::optional<TransitionInfo> willTransitionForward(bool incoming, double duration,
                                                        const std::optional<TransitionInfo>& info) override {
        note("willForward", incoming, duration, info);
        // Returns answer unchanged; a test sets it to hand info on to the other screen of the
        // transition.
        return answer;
    }
    void didTransitionForward(bool incoming) override { note("didForward", incoming); }
    std::optional<TransitionInfo> willTransitionBack(bool incoming, double duration,
                                                     const std::optional<TransitionInfo>& info) override {
        note("willBack", incoming, duration, info);
        return answer;
    }
    void didTransitionBack(bool incoming) override { note("didBack", incoming); }
    void viewDidAppear(bool animated) override {
        VLViewController::viewDidAppear(animated);
        log_.push_back(name_ + " didAppear");
    }
    void viewDidDisappear(bool animated) override {
        VLViewController::viewDidDisappear(animated);
        log_.push_back(name_ + " didDisappear");
    }

    VLTransitionStyle transitionStyle() const override {
        // Setting game picks the fade, so a test flips that flag to get a fade transition.
        return game ? VLTransitionStyle::Fade : VLTransitionStyle::Slide;
    }
    // Setting players turns edge swipes off over this screen.
    bool allowsEdgeSwipe() const override { return !players; }

    std::optional<TransitionInfo> answer;
    bool game = false;
    bool players = false;

private:
    void note(const char* call, bool incoming, std::optional<double> duration = std::nullopt,
              const std::optional<TransitionInfo>& info = std::nullopt) {
        std::ostringstream line;
        line << name_ << ' ' << call << ' ' << (incoming ? "in" : "out");
        // Only will-calls pass a duration, so did-calls log just the name, the call and the
        // direction.
        if (duration) line << ' ' << *duration << ' ' << describe(info);
        log_.push_back(line.str());
    }
    static std::string describe(const std::optional<TransitionInfo>& info) {
        if (!info) return "nil";
        std::string text = "{";
        // A destination type equal to VLNavigationViewController logs class:stack and any other
        // type logs class:screen. The image size is cut to an int, e.g. 48.0 becomes 48.
        if (info->toViewControllerClass)
            text += *info->toViewControllerClass == typeid(VLNavigationViewController) ? "class:stack"
                                                                                       : "class:screen";
        if (info->playerImageSize) text += "size:" + std::to_string(static_cast<int>(*info->playerImageSize));
        return text + "}";
    }

    std::string name_;
    CallLog& log_;
};

/// A headless phone with a home stack as the window's root.
class ScreenTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        home = std::make_shared<ProtocolScreen>("H", log);
        home->setTitle("Velmora");
        stack = VLNavigationViewController::initWithRootViewController(home);
        window->setRootViewController(stack);
        // Lets home's first appearance run, then clears the log so tests see only their own calls.
        advance(0.1);
        log.clear();
    }
    void TearDown() override {
        // Drops the stack and home before the base teardown, while the log they write into still
        // exists.
        stack.reset();
        home.reset();
        WidgetTest::TearDown();
    }
    std::shared_ptr<ProtocolScreen> screen(const std::string& name) {
        auto s = std::make_shared<ProtocolScreen>(name, log);
        s->setTitle(name);
        return s;
    }
    static kit::LayerProperties shown(const kit::ViewControllerPtr& screen) {
        // Returns the presentation values, the state on screen mid-animation, rather than the
        // model values.
        return screen->view()->layer()->presentation();
    }

    CallLog log;
    std::shared_ptr<ProtocolScreen> home;
    std::shared_ptr<VLNavigationViewController> stack;
};

} // namespace velmora::test
