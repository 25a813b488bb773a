/*
 * Tests KeyboardInput, which takes key presses for a window and turns them into control presses,
 * focus moves and text editing; pressKey returns whether the key was used. Escape, Backspace and
 * Alt+Left press the frontmost back button a touch could reach. Tab, Shift+Tab and the arrows move
 * a focus ring over enabled, reachable controls, and Return or Space press the focused one. A view
 * holding the text focus takes every key except Escape. The fixture's button helper adds a control
 * whose touch-up-inside action appends its name to pressed.
 */
#include <string>
#include <vector>

#include "kit/layers/Layer.h"
#include "kit/views/BackButton.h"
#include "kit/views/KeyboardInput.h"
#include "kit/views/Switch.h"
#include "kit/views/TextInputView.h"
#include "kit/views/tests/ViewTestSupport.h"

namespace kit {
namespace {

using testing::ViewTest;

// Records what the keyboard sends as text: inserted strings as they are, and editing keys as key
// followed by the enum's integer value.
class TypedText : public TextInputView {
public:
    void insertText(const std::string& text) override { log.push_back(text); }
    void pressEditingKey(EditingKey key) override { log.push_back("key" + std::to_string(static_cast<int>(key))); }
    std::vector<std::string> log;
};

class KeyboardTest : public ViewTest {
protected:
    template <typename B = Button>
    std::shared_ptr<B> button(const Rect& frame, const std::string& name, View* parent = nullptr) {
        auto b = addView<B>(frame, parent);
        b->addAction(ControlEventTouchUpInside, [this, name](Control&) { pressed.push_back(name); });
        return b;
    }
    bool press(Key key, bool shift = false, bool alt = false) { return keyboard.pressKey(*window, {key, shift, alt}); }
    std::shared_ptr<Control> focused() { return keyboard.focusedControl(); }
    std::vector<std::string> pressed;
    KeyboardInput keyboard;
};

TEST_F(KeyboardTest, EscapePressesTheFrontmostWayBackThatATouchCouldReach) {
    auto back = button<BackButton>({0, 0, 52, 52}, "back");
    EXPECT_TRUE(press(Key::Escape));
    EXPECT_TRUE(press(Key::Backspace));
    EXPECT_TRUE(press(Key::Left, false, true));
    EXPECT_EQ(pressed, (std::vector<std::string>{"back", "back", "back"}));

    // Covered by a popup's dimmed cover, hidden, or on a screen of its own lower down: not reached.
    pressed.clear();
    // A full-window view added on top covers the back button, so no touch could reach it and
    // Escape goes unused.
    auto cover = addView({0, 0, 375, 667});
    EXPECT_FALSE(press(Key::Escape));
    cover->removeFromSuperview();
    back->setHidden(true);
    EXPECT_FALSE(press(Key::Escape));
    back->setHidden(false);
    // A second back button added later lies in front of the first and takes Escape.
    button<BackButton>({0, 0, 52, 52}, "front");
    EXPECT_TRUE(press(Key::Escape));
    EXPECT_EQ(pressed, std::vector<std::string>{"front"});
}

// Holding Escape goes back one screen, not one for each of the keyboard's repeats; typing or not.
TEST_F(KeyboardTest, AHeldEscapeGoesBackOnlyOnce) {
    button<BackButton>({0, 0, 52, 52}, "back");
    auto field = addView<TypedText>({0, 100, 300, 40});
    for (const bool typing : {false, true}) {
        SCOPED_TRACE(typing ? "typing" : "not typing");
        if (typing) field->becomeTextFocus();
        pressed.clear();
        EXPECT_TRUE(keyboard.pressKey(*window, {Key::Escape}));
        for (int repeats = 0; repeats < 3; ++repeats)
            EXPECT_FALSE(keyboard.pressKey(*window, {Key::Escape, false, false, true}));
        EXPECT_EQ(pressed, std::vector<std::string>{"back"});
    }
    // Escape never reaches the field as text, even while it holds the text focus.
    EXPECT_TRUE(field->log.empty());
}

TEST_F(KeyboardTest, TheTextFocusKeepsEveryKeyButEscapeWhichStillGoesBack) {
    button<BackButton>({0, 0, 52, 52}, "back");
    auto field = addView<TypedText>({0, 100, 300, 40});
    field->becomeTextFocus();
    for (Key key : {Key::Backspace, Key::Return, Key::Tab, Key::Left})
        EXPECT_TRUE(press(key));
    EXPECT_TRUE(pressed.empty());
    // All four keys are used, but only three leave entries in the field's log.
    EXPECT_EQ(field->log, (std::vector<std::string>{"key0", "key1", "key2"}));

    EXPECT_TRUE(press(Key::Escape));
    EXPECT_EQ(pressed, std::vector<std::string>{"back"});
    // Escape goes past the field to the back button and adds nothing to the field's log.
    EXPECT_EQ(field->log.size(), 3u);
}

TEST_F(KeyboardTest, TheRingStaysInsideTheWindow) {
    // A control in the middle gets the ring all round it; one at the window's corner, all of its ring in
    // view.
    auto middle = button({100, 300, 100, 40}, "middle");
    auto corner = button({375 - 60, 0, 60, 40}, "corner");
    const Rect shown = window->bounds();
    press(Key::Tab);
    // The first Tab focuses corner, at the top of the window, before middle.
    ASSERT_EQ(focused(), corner);
    const Rect atCorner = keyboard.ring()->frame();
    EXPECT_TRUE(shown.contains(atCorner)) << atCorner.minX() << "," << atCorner.minY() << " " << atCorner.maxX();
    EXPECT_EQ(atCorner.maxX(), shown.maxX());
    EXPECT_EQ(atCorner.minY(), 0);
    // The ring sits 3 points outside the control on each side where the window leaves room. At the
    // corner, the top and right sides are pulled in to the window's edges.
    EXPECT_EQ(atCorner.minX(), 375 - 60 - 3) << "still outside the control where there is room";
    press(Key::Tab);
    ASSERT_EQ(focused(), middle);
    // middle has room all round, so its ring is 3 points out on each side: (97, 297) with a size
    // of 100 + 6 by 40 + 6.
    EXPECT_EQ(keyboard.ring()->frame(), (Rect{97, 297, 106, 46}));
}

TEST_F(KeyboardTest, TabInTypedTextMarksTheEntryItMovedTo) {
    class Form : public TypedText {
    public:
        // The ring is drawn around the entry that current names rather than around the whole form.
        std::shared_ptr<View> focusRingView() const override { return entries[current]; }
        void pressEditingKey(EditingKey key) override {
            // Tab steps current round the entries, and other editing keys do nothing here.
            if (key == EditingKey::Tab) current = (current + 1) % entries.size();
        }
        std::vector<std::shared_ptr<View>> entries;
        std::size_t current = 0;
    };
    auto form = addView<Form>({0, 300, 375, 200});
    form->entries = {addView({20, 100, 200, 40}), addView({20, 160, 200, 40})};
    form->becomeTextFocus();
    EXPECT_TRUE(keyboard.ring()->isHidden()) << "no ring before the keyboard is used";
    EXPECT_TRUE(press(Key::Tab));
    ASSERT_FALSE(keyboard.ring()->isHidden());
    // The first Tab moved current from 0 to 1, so the ring surrounds (20, 160, 200, 40) grown by 3
    // points on each side.
    EXPECT_EQ(keyboard.ring()->frame(), (Rect{17, 157, 206, 46}));
    EXPECT_TRUE(press(Key::Tab));
    // Another Tab wraps current back to 0, the first entry.
    EXPECT_EQ(keyboard.ring()->frame(), (Rect{17, 97, 206, 46}));
}

TEST_F(KeyboardTest, TabAndTheArrowsMoveTheFocusRingAndReturnOrSpacePress) {
    // Two rows of two, and one out of reach behind a cover.
    auto a = button({20, 100, 100, 40}, "a");
    auto b = button({200, 100, 100, 40}, "b");
    auto c = button({20, 300, 100, 40}, "c");
    auto d = button({200, 300, 100, 40}, "d");
    auto disabled = button({20, 500, 100, 40}, "disabled");
    disabled->setEnabled(false);
    EXPECT_FALSE(press(Key::Return)) << "nothing focused yet";
    press(Key::Tab);
    EXPECT_EQ(focused(), a);
    keyboard.placeRing(*window);
    EXPECT_FALSE(keyboard.ring()->isHidden());
    // placeRing positions the ring around the focused control and shows it.
    EXPECT_TRUE(keyboard.ring()->frame().contains(a->frame()));
    press(Key::Tab);
    EXPECT_EQ(focused(), b);
    press(Key::Down);
    // Down from b goes to d below it, and Left from d goes to c.
    EXPECT_EQ(focused(), d);
    press(Key::Left);
    EXPECT_EQ(focused(), c);
    // From c, two Tabs pass d and then wrap to a.
    press(Key::Tab);
    press(Key::Tab);
    EXPECT_EQ(focused(), a) << "round, past the disabled one";
    press(Key::Tab, true);
    // Shift+Tab goes backwards from a and wraps to d.
    EXPECT_EQ(focused(), d);
    EXPECT_TRUE(press(Key::Return));
    EXPECT_TRUE(press(Key::Space));
    EXPECT_EQ(pressed, (std::vector<std::string>{"d", "d"}));

    // A switch flips.
    auto toggle = addView<Switch>({20, 600, 51, 31});
    while (focused() != toggle) press(Key::Tab);
    // Space flips a focused switch as well as pressing buttons.
    press(Key::Space);
    EXPECT_TRUE(toggle->isOn());

    // Once covered, the focus and its ring go.
    addView({0, 0, 375, 667});
    keyboard.placeRing(*window);
    // With the cover on, placeRing finds the focused control unreachable and clears the focus.
    EXPECT_EQ(focused(), nullptr);
    EXPECT_TRUE(keyboard.ring()->isHidden());
}

} // namespace
} // namespace kit
