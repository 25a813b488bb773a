// Where the hint bubble puts its panel and arrows for the points it is given, and where the tutorial
// screen's points lie against the squares and plays-left rows they name.
#include "TutorialScreenTestSupport.h"
#include "game_screen/cards/BasePlayerCard.h"
#include "tutorial/bubble/TutorialPopoverView.h"
#include "tutorial/script/TutorialHint.h"
#include "core/services/LanguagesHandler.h"
#include "ui/style/StyleSheet.h"
#include "ui/style/ThemeHandler.h"
#include "ui/tests/WidgetTestSupport.h"

#include <cmath>

#include <gtest/gtest.h>

namespace velmora::test {
namespace {

// The screen's side of the bubble, with points chosen by the test.
struct FixedTargets : TutorialPopoverViewDelegate {
    // Taps are ignored here; only the target points and the board's left edge matter.
    void popoverTapped() override {}
    // Every hint gets the same points, whatever its position or target.
    std::vector<kit::Point> positionsFromHint(const TutorialHint&) override { return points; }
    double gameboardOriginX() override { return originX; }
    std::vector<kit::Point> points;
    double originX = 20;
};

// Every hint carries the same key, so only its position and the fixture's points change between
// cases.
std::shared_ptr<TutorialHint> hintAt(const char* position) {
    return std::make_shared<TutorialHint>(
        kit::Value(kit::Dictionary{{"message_key", "tuto_welcome"}, {"position", position}}));
}

class TutorialHintBubble : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        // The bubble covers the whole window and its panel is 300 wide, the width the cases below
        // expect.
        bubble = TutorialPopoverView::make();
        bubble->setDelegate(targets);
        window->addSubview(bubble);
        bubble->setFrame(window->bounds());
        bubble->setPopupWidth(300);
    }
    // The background view is the panel. Its frame is in the bubble's coordinates, which here line
    // up with the window's because the bubble covers it.
    kit::Rect panel() const { return bubble->backgroundView()->frame(); }

    std::shared_ptr<FixedTargets> targets = std::make_shared<FixedTargets>();
    std::shared_ptr<TutorialPopoverView> bubble;
};

TEST_F(TutorialHintBubble, PlacesThePanelAndItsArrowsByTheTargets) {
    constexpr auto up = TutorialPopoverArrowTypeUp;
    constexpr auto down = TutorialPopoverArrowTypeDown;
    // Each case gives the target points, the panel edge expected on them, the panel's x and one
    // arrow type per point, in point order.
    const struct {
        const char* what;
        const char* position;
        std::vector<kit::Point> points;
        double anchor; // the panel's top when below, middle when middle, bottom when above
        double x;
        std::vector<TutorialPopoverArrowType> arrows;
    } cases[] = {
        {"below a square", "below", {{120, 200}}, 200, 20, {up}},
        {"above a row", "above", {{200, 500}}, 500, 20, {down}},
        {"below two squares: under the lower", "below", {{120, 150}, {200, 260}}, 260, 20, {up, up}},
        {"above two squares: over the upper", "above", {{120, 150}, {200, 260}}, 150, 20, {down, down}},
        {"across two squares, the half made whole", "middle", {{120, 100}, {200, 301}}, 201, 20, {up, down}},
        {"a target left of the board", "below", {{150, 200}, {10, 200}}, 200, -22, {up, up}},
        {"no target: the middle of the screen", "below", {}, 334, 20, {}},
    };
    // For each case the points are swapped in and the hint is shown without animation. The clock
    // then moves 0.5 so the panel settles before its frame is read.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        targets->points = c.points;
        bubble->setHintAnimatedDelay(hintAt(c.position), false, 0);
        advance(0.5);
        const kit::Rect frame = panel();
        const std::string position = c.position;
        // The edge measured follows the placement: the top for below, the rounded middle for
        // middle and the bottom for above, matching the anchor column.
        const double anchor = position == "below"    ? frame.origin.y
                              : position == "middle" ? frame.origin.y + std::round(frame.size.height / 2)
                                                     : frame.origin.y + frame.size.height;
        EXPECT_EQ(anchor, c.anchor);
        EXPECT_EQ(frame.origin.x, c.x);
        EXPECT_EQ(frame.size.width, 300);
        EXPECT_EQ(bubble->backgroundView()->alpha(), 1);
        ASSERT_EQ(bubble->arrows().size(), c.arrows.size());
        for (std::size_t i = 0; i < c.arrows.size(); ++i) {
            const auto& arrow = *bubble->arrows()[i];
            EXPECT_EQ(arrow.type(), c.arrows[i]) << "arrow " << i;
            // The middle of the arrow's base, in the panel, lies on the target point.
            EXPECT_EQ(arrow.position(), c.points[i] - frame.origin) << "arrow " << i;
            EXPECT_EQ(arrow.bounds().size, (kit::Size{16, 12}));
        }
    }
}

TEST_F(TutorialHintBubble, ATapLineMakesThePanelTallerOnlyWhileItTakesTaps) {
    // The same hint is shown twice: first while the bubble ignores taps, then while it accepts
    // them. The second panel must be more than 5 taller and must still start at the target's y of
    // 200.
    targets->points = {{120, 200}};
    bubble->setHintAnimatedDelay(hintAt("below"), false, 0);
    advance(0.5);
    const double quiet = panel().size.height;
    bubble->setUserInteractionEnabled(true);
    bubble->setHintAnimatedDelay(hintAt("below"), false, 0);
    advance(0.5);
    EXPECT_GT(panel().size.height, quiet + 5);
    EXPECT_EQ(panel().origin.y, 200) << "still hanging from its target";
}

// A light theme's panel is the screen's colour, set apart by its shadow; on a dark screen the shadow
// does not show.
TEST_F(TutorialHintBubble, ThePanelStandsOutFromADarkScreen) {
    // The bubble is rebuilt after each theme change so it takes that theme's colours. The window
    // takes the theme's background, or white when the theme has none.
    for (const char* theme : {"3-purple-amber-dark", "4-blue-green-dark"}) {
        SCOPED_TRACE(theme);
        ThemeHandler::sharedInstance()->setTheme(std::string(theme));
        window->setBackgroundColor(StyleSheet::sharedInstance()->backgroundColor().value_or(kit::Color::white()));
        bubble->removeFromSuperview();
        bubble = TutorialPopoverView::make();
        bubble->setDelegate(targets);
        window->addSubview(bubble);
        bubble->setFrame(window->bounds());
        bubble->setPopupWidth(300);
        targets->points = {{120, 200}};
        bubble->setHintAnimatedDelay(hintAt("below"), false, 0);
        advance(0.5);
        const auto picture = host->render();
        const kit::Rect frame = panel();
        // Inside the panel's margin, beside the text, against the screen to its right.
        const kit::Color inside = picture->colorAt({frame.minX() + 6, frame.midY()});
        const kit::Color outside = picture->colorAt({frame.maxX() + 20, frame.midY()});
        // The three channel differences are summed and the sum must pass 0.05, so a panel drawn in
        // almost the screen's own colour fails.
        const double difference = std::abs(inside.red - outside.red) + std::abs(inside.green - outside.green) +
                                  std::abs(inside.blue - outside.blue);
        EXPECT_GT(difference, 0.05) << inside.hexString() << " on " << outside.hexString();
    }
}

// The screen's side for a hint placed either way: the squares' top edges above, their bottom edges below.
struct SidedTargets : FixedTargets {
    // The points depend on the side the hint asks for, so the side the bubble picks shows in the
    // points it received.
    std::vector<kit::Point> positionsFromHint(const TutorialHint& hint) override {
        return hint.position() == TutorialHintPositionBelow ? below : points;
    }
    std::vector<kit::Point> below;
};

TEST_F(TutorialHintBubble, APanelWithNoRoomOnItsSideGoesToTheOtherSideOfItsTargets) {
    auto sided = std::make_shared<SidedTargets>();
    bubble->setDelegate(sided);
    const double height = window->bounds().size.height;
    // A row from 10 to 70 leaves no room above for the panel, so it goes below. A row ending 10
    // from the bottom edge sends it above.
    const struct {
        const char* what;
        const char* position;
        double top, bottom; // the square's edges
        TutorialHintPosition placement;
    } cases[] = {
        {"room above: stays above", "above", 300, 360, TutorialHintPositionAbove},
        {"room below: stays below", "below", 300, 360, TutorialHintPositionBelow},
        {"a top row: goes below", "above", 10, 70, TutorialHintPositionBelow},
        {"a bottom row: goes above", "below", height - 70, height - 10, TutorialHintPositionAbove},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The targets sit 4 off the square's edges, the same gap the screen test below expects
        // under a square.
        sided->points = {{120, c.top - 4}};
        sided->below = {{120, c.bottom + 4}};
        bubble->setHintAnimatedDelay(hintAt(c.position), false, 0);
        advance(0.5);
        const kit::Rect frame = panel();
        EXPECT_EQ(bubble->placement(), c.placement);
        // Whichever side is picked, the whole panel must fit inside the window.
        EXPECT_TRUE(window->bounds().contains(frame));
        ASSERT_EQ(bubble->arrows().size(), 1u);
        if (c.placement == TutorialHintPositionBelow) {
            EXPECT_EQ(frame.origin.y, c.bottom + 4);
            EXPECT_EQ(bubble->arrows()[0]->type(), TutorialPopoverArrowTypeUp);
        } else {
            EXPECT_EQ(frame.maxY(), c.top - 4);
            EXPECT_EQ(bubble->arrows()[0]->type(), TutorialPopoverArrowTypeDown);
        }
    }
}

// The screen's targets: 4 points under a square, 14 points over a plays-left row.
TEST_F(TutorialScreenTest, TheHintHangsUnderItsSquareAndOverItsPlaysLeftRow) {
    // The test expects the first beat of this fixture to point at square (2, 1) and the next beat
    // at player 2's plays-left row.
    const auto bundle = fixture("hints");
    auto screen = open(bundle);
    advance(1);
    const auto& bubble = *screen->popoverView();
    const auto panelFrame = [&] { return bubble.backgroundView()->frame(); };
    EXPECT_EQ(bubble.frame(), screen->view()->bounds()) << "the bubble's own view covers the screen";

    const auto square = screen->absoluteFrame(*screen->gameboardView()->tileViewAtPosition(makeTilePosition(2, 1)));
    // The panel's top sits 4 below the square's bottom edge.
    EXPECT_EQ(panelFrame().origin.y, square.origin.y + square.size.height + 4);
    ASSERT_EQ(bubble.arrows().size(), 1u);
    EXPECT_EQ(bubble.arrows()[0]->type(), TutorialPopoverArrowTypeUp);
    // The arrow's position is inside the panel, so the panel's x is added back before the
    // comparison with the square's rounded centre.
    EXPECT_EQ(bubble.arrows()[0]->position().x + panelFrame().origin.x,
              std::round(square.origin.x + square.size.width / 2));

    // Tapping the bubble moves the lesson to its next beat.
    screen->popoverTapped();
    advance(1);
    const auto row = screen->absoluteFrame(*screen->player2Card()->playsLeftView());
    // The panel's bottom sits 14 above the row's top.
    EXPECT_EQ(panelFrame().origin.y + panelFrame().size.height, row.origin.y - 14);
    ASSERT_EQ(bubble.arrows().size(), 1u);
    EXPECT_EQ(bubble.arrows()[0]->type(), TutorialPopoverArrowTypeDown);
    tutorialSnapshot("hint-over-player-2-row");
}

// The capture lesson names the opponent's king: the bubble leaves it, the squares it points at and the
// player's own king in view, inside the screen, on every device and in every language.
TEST_F(TutorialScreenTest, TheCaptureLessonLeavesBothKingsAndItsSquaresInView) {
    // All four edges may coincide, so containment here is inclusive.
    const auto inside = [](const kit::Rect& outer, const kit::Rect& inner) {
        return inner.minX() >= outer.minX() && inner.minY() >= outer.minY() && inner.maxX() <= outer.maxX() &&
               inner.maxY() <= outer.maxY();
    };
    // Touching is allowed: an arrow's base sits on the panel's edge.
    const auto covers = [](const kit::Rect& panel, const kit::Rect& square) {
        // The square is shrunk by 1 on each side first, so a panel that only touches it does not
        // count as covering it.
        return panel.intersects({square.minX() + 1, square.minY() + 1, square.width() - 2, square.height() - 2});
    };
    // Three device profiles, each shown in portrait and in landscape.
    const std::pair<kit::DeviceProfile, kit::Orientation> layouts[] = {
        {kit::DeviceProfile::phone(), kit::Orientation::Portrait},
        {kit::DeviceProfile::smallPhone(), kit::Orientation::Portrait},
        {kit::DeviceProfile::tablet(), kit::Orientation::Portrait},
        {kit::DeviceProfile::phone(), kit::Orientation::LandscapeLeft},
        {kit::DeviceProfile::smallPhone(), kit::Orientation::LandscapeLeft},
        {kit::DeviceProfile::tablet(), kit::Orientation::LandscapeLeft},
    };
    for (const char* language : {"en", "de", "fr", "es", "ja"}) {
        Services::languagesHandler()->setLang(std::string(language));
        for (const auto& [profile, orientation] : layouts) {
            const std::string where = std::string(language) + " " + profile.name +
                                      (kit::isLandscape(orientation) ? " landscape" : "");
            SCOPED_TRACE(where);
            // Each layout closes the open screens and starts again from home, so the tutorial
            // screen is laid out for the newly chosen device.
            closeScreens();
            useDevice(profile, orientation);
            showHome();
            auto screen = open();
            // The cursor jumps straight to step index 2 and that step is shown. The test requires
            // its first hint key to be "tuto_capture_intro".
            screen->stepManager().setCurrentStepIndex(2);
            screen->showCurrentStepFromBackButton(false, true);
            advance(1);
            const auto hint = screen->stepManager().currentSubStep()->hint();
            ASSERT_TRUE(hint && hint->message());
            ASSERT_EQ(hint->messageKey(), "tuto_capture_intro");
            const kit::Rect panel = screen->absoluteFrame(*screen->popoverView()->backgroundView());
            EXPECT_TRUE(inside(screen->view()->bounds(), panel)) << "the panel leaves the screen";
            std::vector<TilePosition> squares = hint->tilePositions();
            // The corners (4, 0) and (0, 4) are checked along with the hint's own squares.
            squares.push_back(makeTilePosition(4, 0));
            squares.push_back(makeTilePosition(0, 4));
            for (const TilePosition square : squares) {
                const auto tile = screen->gameboardView()->tileViewAtPosition(square);
                ASSERT_TRUE(tile);
                EXPECT_FALSE(covers(panel, screen->absoluteFrame(*tile)))
                    << "the bubble covers (" << int(square.x) << "," << int(square.y) << ")";
            }
            // Snapshots are taken only for German.
            if (std::string(language) == "de") tutorialSnapshot("capture-lesson-de-" + profile.name +
                                                                 (kit::isLandscape(orientation) ? "-landscape" : ""));
        }
    }
    // English is set back so later tests run in English again.
    Services::languagesHandler()->setLang(std::string("en"));
}

// Every hint of the lesson stays readable inside the screen and leaves its squares in view, on every
// device either way up; the longest texts are German and French.
TEST_F(TutorialScreenTest, EveryHintOfTheLessonStaysOnScreenClearOfItsSquares) {
    const auto covers = [](const kit::Rect& panel, const kit::Rect& square) {
        return panel.intersects({square.minX() + 1, square.minY() + 1, square.width() - 2, square.height() - 2});
    };
    for (const char* language : {"en", "de", "fr"}) {
        Services::languagesHandler()->setLang(std::string(language));
        for (const auto& profile : kit::DeviceProfile::all()) {
            for (const auto orientation : {kit::Orientation::Portrait, kit::Orientation::LandscapeLeft}) {
                const std::string layout = std::string(language) + " " + profile.name +
                                           (kit::isLandscape(orientation) ? " landscape" : "");
                SCOPED_TRACE(layout);
                closeScreens();
                useDevice(profile, orientation);
                showHome();
                auto screen = open();
                TutorialHand hand(*host);
                // The cap of 200 beats stops a lesson that never finishes, and the check after the
                // loop then fails.
                for (int beat = 0; beat < 200 && !screen->isFinished(); ++beat) {
                    // Layout is brought up to date before any frame is measured.
                    window->updateIfNeeded();
                    auto& steps = screen->stepManager();
                    const auto subStep = steps.currentSubStep();
                    ASSERT_TRUE(subStep);
                    const auto hint = subStep->hint();
                    // Beats without text are skipped, because only a shown panel can leave the
                    // screen or cover squares.
                    if (hint && hint->message()) {
                        const std::string where = "step " + std::to_string(steps.currentStepIndex()) +
                                                  ", sub-step " + std::to_string(steps.currentSubStepIndex());
                        const kit::Rect panel = screen->absoluteFrame(*screen->popoverView()->backgroundView());
                        EXPECT_TRUE(screen->view()->bounds().contains(panel)) << where << ": the text leaves the screen";
                        for (const TilePosition square : hint->tilePositions())
                            EXPECT_FALSE(covers(panel, screen->absoluteFrame(
                                                           *screen->gameboardView()->tileViewAtPosition(square))))
                                << where << ": the bubble covers (" << int(square.x) << "," << int(square.y) << ")";
                    }
                    // Moves on the way a player would: by the expected play, by waiting for the
                    // scripted play or by tapping the bubble.
                    hand.playBeat(*screen);
                }
                EXPECT_TRUE(screen->isFinished());
            }
        }
    }
    // English is set back so later tests run in English again.
    Services::languagesHandler()->setLang(std::string("en"));
}

} // namespace
} // namespace velmora::test
