/*
 * Exercises the touch behaviour of controls and several standard views through the ViewTest
 * harness. The harness supplies a window, down, move, up and tap helpers, and a clock that
 * advance() moves forward. Most tests use the fixture's control, which spans x 100 to 200 and y
 * 100 to 150 in window coordinates, with (150, 125) at its centre. recordEvents writes that
 * control's events into log as names. The tests check event order, the state mask, how controls
 * share touches with gesture recognisers and other controls, and what switches, buttons, labels
 * and spinners show.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/layers/Layer.h"
#include "kit/views/ActivityIndicatorView.h"
#include "kit/views/Button.h"
#include "kit/views/ImageView.h"
#include "kit/views/Label.h"
#include "kit/views/LongPressGestureRecognizer.h"
#include "kit/views/Switch.h"
#include "kit/views/TapGestureRecognizer.h"
#include "kit/views/tests/ViewTestSupport.h"

namespace kit {
namespace {

using testing::ViewTest;
using Log = std::vector<std::string>;

class ControlTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        control = addView<Control>({100, 100, 100, 50});
        testing::recordEvents(*control, log);
    }
    std::shared_ptr<Control> control;
    Log log;
};

TEST_F(ControlTest, ATouchInsideAndOutsideSendsTheMatchingEvents) {
    struct Case {
        const char* name;
        std::vector<Point> path; // down, moves..., up at the last point
        Log expected;
    };
    // Each path also moves through its last point, so even the tap case sends one move, to its own
    // start, which is why it logs drag-inside. Leaving the bounds logs drag-outside then exit, and
    // coming back logs drag-inside then enter.
    const Case cases[] = {
        {"tap", {{150, 125}, {150, 125}}, {"down", "drag-inside", "up-inside"}},
        {"out and back", {{150, 125}, {250, 125}, {150, 125}},
         {"down", "drag-outside", "exit", "drag-inside", "enter", "up-inside"}},
        {"lifted outside", {{150, 125}, {150, 300}}, {"down", "drag-outside", "exit", "up-outside"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share the log, so it is emptied before each one.
        log.clear();
        down(c.path.front());
        EXPECT_TRUE(control->isHighlighted());
        for (size_t i = 1; i < c.path.size(); ++i) move(c.path[i]);
        // The highlight follows the finger: it is on only when the last point, converted into the
        // control's coordinates, lies inside its bounds. For lifted outside, (150, 300) is 150
        // points below the control's bottom edge.
        EXPECT_EQ(control->isHighlighted(), control->bounds().contains(control->convertPointFrom(c.path.back(), nullptr)));
        up(c.path.back());
        EXPECT_FALSE(control->isHighlighted());
        EXPECT_EQ(log, c.expected);
    }
}

TEST_F(ControlTest, ADisabledControlLetsTouchesThroughToWhatIsBehind) {
    // This control covers the whole 375 by 667 window and is inserted at index 0, so it sits under
    // the fixture's control.
    auto behind = std::make_shared<Control>();
    behind->setFrame({0, 0, 375, 667});
    window->insertSubviewAt(behind, 0);
    Log behindLog;
    testing::recordEvents(*behind, behindLog);
    control->setEnabled(false);
    // The state is a bit mask, and disabled alone means no other bit is set.
    EXPECT_EQ(control->state(), uint32_t(ControlStateDisabled));
    tap({150, 125});
    EXPECT_TRUE(log.empty());
    // Hit testing skips the disabled control, so the tap lands on the one behind it. That control
    // logs only down and up-inside because the finger never moves.
    EXPECT_EQ(behindLog, (Log{"down", "up-inside"}));
}

TEST_F(ControlTest, StatesCombineIntoAMask) {
    control->setSelected(true);
    down({150, 125});
    // Selected and highlighted are separate bits, so pressing adds highlighted without dropping
    // selected.
    EXPECT_EQ(control->state(), uint32_t(ControlStateSelected | ControlStateHighlighted));
    up({150, 125});
    EXPECT_EQ(control->state(), uint32_t(ControlStateSelected));
}

TEST_F(ControlTest, ALongPressTakesTheTouchFromTheControl) {
    std::vector<GestureState> pressStates;
    auto press = std::make_shared<LongPressGestureRecognizer>(
        [&](GestureRecognizer& r) { pressStates.push_back(r.state()); });
    control->addGestureRecognizer(press);

    down({150, 125});
    // 0.6 s is past the long press's half-second delay, so it begins while the finger is still
    // down. The control then gets cancel in place of any up event and drops its highlight.
    advance(0.6);
    EXPECT_FALSE(control->isHighlighted());
    up({150, 125});
    EXPECT_EQ(log, (Log{"down", "cancel"}));
    EXPECT_EQ(pressStates, (std::vector<GestureState>{GestureState::Began, GestureState::Ended}));

    // A quick tap afterwards is too short for the long press, which stays at its two states, and
    // the control gets its ordinary events again.
    log.clear();
    tap({150, 125});
    EXPECT_EQ(log, (Log{"down", "up-inside"}));
    EXPECT_EQ(pressStates.size(), 2u);
}

TEST_F(ControlTest, TapsOnAControlDoNotReachTheTapRecognisersAroundIt) {
    int backgroundTaps = 0;
    window->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([&](GestureRecognizer&) { ++backgroundTaps; }));
    tap({150, 125});
    EXPECT_EQ(log, (Log{"down", "up-inside"}));
    // The control's tracking keeps the window's tap recogniser from firing. At (20, 20), outside
    // the control, the recogniser fires once.
    EXPECT_EQ(backgroundTaps, 0);
    tap({20, 20});
    EXPECT_EQ(backgroundTaps, 1);
}

TEST_F(ControlTest, AnExclusiveControlTakesNoSecondTouch) {
    auto other = addView<Control>({100, 300, 100, 50});
    Log otherLog;
    testing::recordEvents(*other, otherLog);
    // With exclusive touch set, the control holding touch 1 keeps touch 2 from reaching the other
    // control.
    control->setExclusiveTouch(true);
    down({150, 125}, 1);
    window->touchDispatcher().touchBegan(2, {150, 325}, now());
    window->touchDispatcher().touchEnded(2, {150, 325}, now());
    up({150, 125}, 1);
    EXPECT_TRUE(otherLog.empty());
    EXPECT_EQ(log, (Log{"down", "up-inside"}));
}

TEST_F(ControlTest, ActionsCanBeRemoved) {
    int taps = 0;
    // addAction returns an id that removeAction later takes, so the first tap counts and the
    // second runs no action.
    const auto id = control->addAction(ControlEventTouchUpInside, [&](Control&) { ++taps; });
    tap({150, 125});
    control->removeAction(id);
    tap({150, 125});
    EXPECT_EQ(taps, 1);
}

TEST_F(ViewTest, SwitchFlipsOnATapAndTellsOnlyThen) {
    auto toggle = addView<Switch>({10, 10, 200, 200});
    // The switch sets its own size of 51 by 31 and keeps only the origin of the 200 by 200 frame
    // it was given.
    EXPECT_EQ(toggle->frame(), Rect(10, 10, 51, 31));
    int changes = 0;
    toggle->addAction(ControlEventValueChanged, [&](Control&) { ++changes; });
    tap({30, 25});
    EXPECT_TRUE(toggle->isOn());
    EXPECT_EQ(changes, 1);
    // Set from code, the value changes without sending ValueChanged, so the count stays at 1.
    toggle->setOn(false, true);
    EXPECT_FALSE(toggle->isOn());
    EXPECT_EQ(changes, 1);
    // Lifted outside: no change.
    down({30, 25});
    up({300, 300});
    EXPECT_FALSE(toggle->isOn());
}

TEST_F(ViewTest, NewSwitchesTakeTheDefaultOnTintOfTheirTime) {
    // The default is static state shared by every test, so the old value is kept here and put back
    // at the end.
    const Color original = Switch::defaultOnTintColor();
    auto before = std::make_shared<Switch>();
    Switch::setDefaultOnTintColor(Color::rgba(1, 0, 0));
    EXPECT_EQ(std::make_shared<Switch>()->onTintColor(), Color::rgba(1, 0, 0));
    EXPECT_EQ(before->onTintColor(), original) << "a switch already made keeps its tint";
    Switch::setDefaultOnTintColor(original);
}

// Builds a 10 by 10 image at scale 1 filled with one colour, so tests can read its pixels back.
ImagePtr solid(Color color) {
    return Image::render({10, 10}, 1, [&](Context& c) {
        c.setFillColor(color);
        c.fillRect({0, 0, 10, 10});
    });
}

TEST_F(ViewTest, ButtonShowsTheImageOfItsStateOrTheNormalOne) {
    auto button = addView<Button>({0, 0, 52, 52});
    auto normal = solid(Color::white());
    auto selected = solid(Color::black());
    button->setImage(normal);
    button->setImage(selected, ControlStateSelected);
    EXPECT_EQ(button->imageView()->image(), normal);
    button->setSelected(true);
    EXPECT_EQ(button->imageView()->image(), selected);
    button->setSelected(false);
    // Pressed without a pressed image: the normal one, darkened.
    down({26, 26});
    // No pressed image was set, so the image shown is a new one made from the normal image. Its
    // white pixels fall below 0.8 in red while staying opaque.
    auto pressed = button->imageView()->image();
    ASSERT_TRUE(pressed);
    EXPECT_NE(pressed, normal);
    EXPECT_LT(pressed->pixel(5, 5).red, 0.8);
    EXPECT_EQ(pressed->pixel(5, 5).alpha, 1);
    up({26, 26});
    EXPECT_EQ(button->imageView()->image(), normal);
    button->layoutIfNeeded();
    // After layout, the 10 by 10 image sits centred in the 52 by 52 button: (52 − 10) / 2 = 21 on
    // each axis.
    EXPECT_EQ(button->imageView()->frame(), Rect(21, 21, 10, 10));
}

TEST_F(ViewTest, LabelsAndImageViewsTakeNoTouches) {
    auto label = addView<Label>({0, 0, 100, 100});
    auto image = addView<ImageView>({0, 0, 100, 100});
    // Both views cover (50, 50), yet hit testing passes through them to the window.
    EXPECT_EQ(window->hitTest({50, 50}, nullptr), window.get());
    label->setText("Velmora");
    const Size fitted = label->sizeThatFits({});
    EXPECT_GT(fitted.width, 20);
    // Fitted sizes are rounded up to whole points.
    EXPECT_EQ(fitted.height, std::ceil(fitted.height));
    label->setNumberOfLines(0);
    label->setText("one two three four five six seven eight nine ten");
    // With no line limit and a width of 60, the ten words wrap onto more lines than twice the
    // single-line height.
    EXPECT_GT(label->sizeThatFits({60, 0}).height, fitted.height * 2);
}

TEST_F(ViewTest, ActivityIndicatorSpinsOnlyWhileAnimating) {
    ActivityIndicatorView spinner(ActivityIndicatorStyle::WhiteLarge);
    // The WhiteLarge style gives a 37 by 37 spinner that stays hidden until it animates.
    EXPECT_EQ(spinner.bounds().size, Size(37, 37));
    EXPECT_TRUE(spinner.isHidden());
    spinner.startAnimating();
    EXPECT_FALSE(spinner.isHidden());
    const double angleBefore = spinner.layer()->presentation().transform.b;
    advance(0.1);
    // The b entry of the presentation transform changes as the rotation runs, so a different value
    // after 0.1 s shows the spin is moving.
    EXPECT_NE(spinner.layer()->presentation().transform.b, angleBefore);
    spinner.stopAnimating();
    EXPECT_TRUE(spinner.isHidden());
    // Stopping hides the spinner and removes its animations from the layer.
    EXPECT_FALSE(spinner.layer()->hasAnimations());
    spinner.setHidesWhenStopped(false);
    // Turning off hides-when-stopped shows the stopped spinner at once.
    EXPECT_FALSE(spinner.isHidden());
}

} // namespace
} // namespace kit
