// The first-run welcome screen.
#include "TutorialScreenTestSupport.h"
#include "tutorial/welcome/TutorialWelcomeViewController.h"

#include <gtest/gtest.h>

using namespace velmora;
using namespace velmora::test;

namespace {

// Records each delegate call in order, so a test can tell that a tap reached only its own method.
struct WelcomeRecorder : TutorialWelcomeDelegate {
    std::vector<std::string> calls;
    void showTutorial() override { calls.push_back("showTutorial"); }
    void showMenu() override { calls.push_back("showMenu"); }
};

} // namespace

class TutorialWelcomeTest : public TutorialScreenTest {
protected:
    // The delegate is set before the screen becomes root. advance lets the appearance run, and
    // layoutIfNeeded forces viewDidLayoutSubviews so the frames are final when read.
    std::shared_ptr<TutorialWelcomeViewController> showWelcome() {
        auto welcome = std::make_shared<TutorialWelcomeViewController>();
        welcome->setDelegate(recorder);
        window->setRootViewController(welcome);
        advance(0.5);
        welcome->view()->layoutIfNeeded();
        return welcome;
    }
    // The screen keeps only a weak pointer to its delegate, so this member is what keeps the
    // recorder alive.
    std::shared_ptr<WelcomeRecorder> recorder = std::make_shared<WelcomeRecorder>();
};

TEST_F(TutorialWelcomeTest, EachButtonSendsOnlyItsOwnWayOnWithoutASoundOfItsOwn) {
    auto welcome = showWelcome();
    TutorialHand hand(*host);
    // Counting the sounds before the taps leaves out any sounds the screen made while appearing.
    const auto soundsBefore = sounds->names.size();
    hand.tap(*welcome->tutorialButton());
    EXPECT_EQ(recorder->calls, std::vector<std::string>{"showTutorial"});
    hand.tap(*welcome->skipButton());
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"showTutorial", "showMenu"}));
    EXPECT_LE(sounds->names.size() - soundsBefore, 2u) << "at most the buttons' own sounds";
}

// The expected frames repeat the phone layout. For a 375 × 667 view, the width is 375 − 32 = 343
// in both orientations. x is 16 in portrait and round(324 / 2) = 162 in landscape.
TEST_F(TutorialWelcomeTest, CentresItsBlockBelowTheLogoAtTheShorterSideOnAPhone) {
    for (const auto orientation : {kit::Orientation::Portrait, kit::Orientation::LandscapeLeft}) {
        host->rotate(orientation);
        auto welcome = showWelcome();
        const kit::Size size = welcome->view()->bounds().size;
        const double width = std::min(size.width, size.height) - 32;
        const kit::Rect message = welcome->messageLabel()->frame();
        EXPECT_DOUBLE_EQ(message.size.width, width);
        EXPECT_DOUBLE_EQ(message.origin.x, std::round((size.width - width) / 2));
        EXPECT_DOUBLE_EQ(welcome->tutorialButton()->frame().origin.y, message.maxY() + 16);
        EXPECT_DOUBLE_EQ(welcome->skipButton()->frame().origin.y,
                         welcome->tutorialButton()->frame().maxY() + 16);
        const double logoBottom = welcome->logoImageView()->frame().maxY();
        const double above = message.origin.y - logoBottom;
        const double below = size.height - welcome->skipButton()->frame().maxY();
        // The 1-point tolerance absorbs the rounding of (free + block) / 2 in the layout.
        EXPECT_NEAR(above, below, 1.0) << "the block sits in the middle of the space below the logo";
    }
}

// Takes four snapshots, one for each of the two devices in each of the two themes, each named
// after its device and theme.
TEST_F(TutorialWelcomeTest, Pictures) {
    for (const auto& [device, deviceName] : {std::pair{kit::DeviceProfile::phone(), "phone"},
                                             std::pair{kit::DeviceProfile::tablet(), "tablet"}}) {
        for (const auto& [theme, themeName] :
             {std::pair{"1-green-orange-light", "light"}, std::pair{"3-purple-amber-dark", "dark"}}) {
            useDeviceAndTheme(device, theme);
            showWelcome();
            tutorialSnapshot(std::string("welcome-") + deviceName + "-" + themeName);
        }
    }
}
