/*
 * Drives the program's first launch end to end. With the tutorial flag removed from the user
 * defaults, the splash gives way to the welcome screen inside the delegate's container. The
 * tutorial button swaps the tutorial in, and a TutorialHand plays its beats by taps and drags
 * until it finishes and the home stack takes the window. A second test skips from the welcome
 * screen instead. Both tests check that the flag is set only once the player has finished or
 * skipped.
 */
#include "app/tests/AppTestSupport.h"
#include "app/tests/endtoend/EndToEndTest.h"
#include "kit/foundation/UserDefaults.h"
#include "tutorial/tests/TutorialHand.h"
#include "tutorial/welcome/TutorialWelcomeViewController.h"
#include "ui/navigation/VLNavigationViewController.h"

#include <gtest/gtest.h>

namespace velmora::test {
namespace {

TEST_F(EndToEnd, FirstRunTutorial) {
    auto& defaults = kit::UserDefaults::sharedInstance();
    // Removing the flag makes this launch count as the first.
    defaults.removeObject(AppDelegate::kTutorialAlreadyShownKey);
    launch();
    advance(3.0 + 0.4 + 0.1);
    const auto container = delegate->containerController();
    auto welcome = delegate->welcomeViewController();
    ASSERT_EQ(container->childViewControllers().size(), 1u);
    EXPECT_EQ(container->childViewControllers()[0], welcome) << "the welcome screen follows the splash";
    // Showing the welcome screen does not set the flag; only finishing or skipping does.
    EXPECT_FALSE(defaults.boolForKey(AppDelegate::kTutorialAlreadyShownKey)) << "seeing it is not enough";
    snapshot("first-run-welcome");

    tap(*welcome->tutorialButton());
    advance(0.4 + 0.8 + 0.2);
    auto tutorial = delegate->tutorialViewController();
    ASSERT_EQ(container->childViewControllers().size(), 1u);
    EXPECT_EQ(container->childViewControllers()[0], tutorial);
    // The container stays the window's root while the tutorial plays inside it.
    EXPECT_EQ(window()->rootViewController(), container) << "the tutorial never is the window's root";
    advance(1.0);
    snapshot("first-run-tutorial");

    TutorialHand hand(*host);
    std::size_t expectedPlays = 0;
    // At most 200 beats, so a tutorial that never finishes fails instead of hanging. Each sub-step
    // that has a play is counted before the hand acts on it.
    for (int beat = 0; beat < 200 && !tutorial->isFinished(); ++beat) {
        window()->updateIfNeeded();
        auto subStep = tutorial->stepManager().currentSubStep();
        ASSERT_TRUE(subStep);
        if (subStep->play()) ++expectedPlays;
        hand.playBeat(*tutorial);
    }
    EXPECT_TRUE(tutorial->isFinished());
    EXPECT_GE(expectedPlays, 7u) << "every play of the lesson made by a tap or a drag";
    advance(0.5);
    auto stack = std::dynamic_pointer_cast<VLNavigationViewController>(window()->rootViewController());
    ASSERT_TRUE(stack) << "the home screen follows in its stack";
    EXPECT_EQ(stack->viewControllers().front(), home());
    EXPECT_TRUE(defaults.boolForKey(AppDelegate::kTutorialAlreadyShownKey));

    // The second launch goes straight home.
    delegate.reset();
    useDevice(kit::DeviceProfile::phone());
    launch();
    advance(3.0 + 0.4 + 0.1);
    stack = std::dynamic_pointer_cast<VLNavigationViewController>(window()->rootViewController());
    ASSERT_TRUE(stack);
    EXPECT_EQ(stack->viewControllers().front(), home());
}

TEST_F(EndToEnd, FirstRunSkippedFromTheWelcomeScreen) {
    kit::UserDefaults::sharedInstance().removeObject(AppDelegate::kTutorialAlreadyShownKey);
    launch();
    advance(3.0 + 0.4 + 0.1);
    // The skip button takes the player straight to the home stack and sets the flag, as finishing
    // the tutorial does.
    tap(*delegate->welcomeViewController()->skipButton());
    advance(0.5);
    auto stack = std::dynamic_pointer_cast<VLNavigationViewController>(window()->rootViewController());
    ASSERT_TRUE(stack);
    EXPECT_EQ(stack->viewControllers().front(), home());
    EXPECT_TRUE(kit::UserDefaults::sharedInstance().boolForKey(AppDelegate::kTutorialAlreadyShownKey));
}

} // namespace
} // namespace velmora::test
