/*
 * Drives VLButton through WidgetTest's host, which delivers touches to the window, and checks its
 * scale, background colour, alpha, sounds and tap count. The fixture adds one 200 by 50 button at
 * (50, 100), and inside is its centre. taps counts touch-up-inside actions. advance moves the
 * clock, so the press and release animations can be sampled midway.
 */
#include "WidgetTestSupport.h"
#include "ui/animation/VLAnimation.h"
#include "ui/buttons/VLButton.h"
#include "ui/style/StyleSheet.h"
#include "ui/style/ThemeHandler.h"

#include <gtest/gtest.h>

namespace velmora::test {
namespace {

class VLButtonTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        button = std::make_shared<VLButton>(kit::Rect{50, 100, 200, 50});
        window->addSubview(button);
        button->addAction(kit::ControlEventTouchUpInside, [this](kit::Control&) { ++taps; });
    }
    std::shared_ptr<VLButton> button;
    int taps = 0;
    const kit::Point inside{150, 125};
};

TEST_F(VLButtonTest, PressShrinksAndHoldsReleaseScalesBackAndSoundsTheMenu) {
    host->touchDown(inside);
    // 0.05 s into the press the button is shrinking but has not yet reached 0.96.
    advance(0.05);
    EXPECT_LT(scaleOf(*button->layer()), 1);
    EXPECT_GT(scaleOf(*button->layer()), 0.96);
    advance(1);
    EXPECT_NEAR(scaleOf(*button->layer()), 0.96, 1e-6) << "the press is held while the finger stays";
    // Touching down plays no sound; the "menu" sound comes with the completed tap.
    EXPECT_TRUE(sounds->names.empty());

    host->touchUp(inside);
    advance(0.05);
    EXPECT_GT(scaleOf(*button->layer()), 0.96);
    EXPECT_LT(scaleOf(*button->layer()), 1);
    // 0.11 s after the finger lifts, the release has brought the scale back to 1.
    advance(0.06);
    EXPECT_NEAR(scaleOf(*button->layer()), 1, 1e-6);
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(sounds->names, std::vector<std::string>{"menu"});
}

TEST_F(VLButtonTest, TheSameHighlightTwiceAnimatesOnce) {
    button->setHighlighted(true);
    auto press = button->layer()->animationForKey(VLAnimation::kPressedAnimationKey);
    // A second highlight with no change keeps the same press animation instead of restarting it.
    button->setHighlighted(true);
    EXPECT_EQ(button->layer()->animationForKey(VLAnimation::kPressedAnimationKey), press);
    button->setHighlighted(false);
    advance(0.2);
    button->setHighlighted(false);
    EXPECT_FALSE(button->layer()->hasAnimations()) << "no pulse for a release that changed nothing";
}

TEST_F(VLButtonTest, ALostPressSpringsBackWhenSelectedAndPulsesOtherwise) {
    for (bool selected : {true, false}) {
        SCOPED_TRACE(selected ? "selected" : "not selected");
        button->setSelected(selected);
        button->setHighlighted(true);
        // Removing the press before the release makes the release find no press to undo.
        button->layer()->removeAnimationForKey(
            VLAnimation::kPressedAnimationKey); // as when a layer is rebuilt
        button->setHighlighted(false);
        advance(0.1);
        // The release is back at 1 after 0.1 s; the pulse is then at its deepest.
        EXPECT_NEAR(scaleOf(*button->layer()), selected ? 1 : 0.96, 0.005);
        // Lets the pulse or spring finish before the next case starts.
        advance(0.3);
    }
}

TEST_F(VLButtonTest, BackgroundFollowsTheState) {
    auto sheet = StyleSheet::sharedInstance();
    struct Case {
        bool highlighted, selected;
        std::optional<kit::Color> expected;
    };
    // Selection wins over highlighting: selected buttons show player1Color either way.
    const Case cases[] = {
        {false, false, sheet->buttonBackgroundColor()},
        {true, false, sheet->standardTileColor()},
        {false, true, sheet->player1Color()},
        {true, true, sheet->player1Color()},
    };
    for (const auto& c : cases) {
        button->setSelected(c.selected);
        button->setHighlighted(c.highlighted);
        EXPECT_TRUE(colorNear(button->backgroundColor(), *c.expected)) << c.highlighted << c.selected;
    }
}

TEST_F(VLButtonTest, ADisabledButtonIsFadedAndTakesNoTaps) {
    button->setEnabled(false);
    EXPECT_DOUBLE_EQ(button->alpha(), 0.6);
    host->tap(inside);
    EXPECT_EQ(taps, 0);
    EXPECT_TRUE(sounds->names.empty());

    button->setEnabled(true);
    EXPECT_DOUBLE_EQ(button->alpha(), 1);
    host->tap(inside);
    EXPECT_EQ(taps, 1);
}

TEST_F(VLButtonTest, DisablingDuringAPressLetsTheButtonSpringBack) {
    host->touchDown(inside);
    advance(0.2);
    // Disabling mid-press releases the button, so it is back at scale 1 and the later touch-up
    // counts no tap.
    button->setEnabled(false);
    advance(0.2);
    EXPECT_NEAR(scaleOf(*button->layer()), 1, 1e-6);
    host->touchUp(inside);
    EXPECT_EQ(taps, 0);
}

TEST_F(VLButtonTest, SoundCanBeSwitchedOffPerButton) {
    button->setShouldPlaySound(false);
    host->tap(inside);
    EXPECT_EQ(taps, 1);
    EXPECT_TRUE(sounds->names.empty());
}

TEST_F(VLButtonTest, CornersAndColoursFollowDeviceAndTheme) {
    EXPECT_DOUBLE_EQ(button->layer()->cornerRadius(), 4);
    useDevice(kit::DeviceProfile::tablet());
    // Corner radius is decided when a button is made: 4 points on a phone and 6 on a tablet.
    EXPECT_DOUBLE_EQ(VLButton().layer()->cornerRadius(), 6);

    ThemeHandler::sharedInstance()->setTheme(std::string(ThemeHandler::kHiddenTheme));
    // After a theme change the button keeps its old colours until refreshColors is called.
    button->refreshColors();
    EXPECT_TRUE(colorNear(button->backgroundColor(), *StyleSheet::sharedInstance()->buttonBackgroundColor()));
}

} // namespace
} // namespace velmora::test
