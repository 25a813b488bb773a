#pragma once

#include "core/game/GameEventHandlerQueue.h"
#include "core/services/Services.h"
#include "game_screen/board/GameboardView.h"
#include "game_screen/board/TileView.h"
#include "tutorial/screens/TutorialGameViewController.h"
#include "ui/navigation/VLNavigationViewController.h"
#include "ui/style/ThemeHandler.h"
#include "ui/tests/WidgetTestSupport.h"

#include <filesystem>
#include <memory>
#include <string>

namespace velmora::test {

/// Counts the tutorial's ends.
struct FinishRecorder : TutorialViewControllerDelegate {
    int finished = 0;
    void tutorialDidFinish() override { ++finished; }
};

/// Taps and drags a player makes on the tutorial screen, from the screen's own views.
class TutorialHand {
public:
    explicit TutorialHand(kit::HeadlessHost& host)
        : host_(host) {}

    kit::Point centreOf(const kit::View& view) const {
        const kit::Rect b = view.bounds();
        return view.convertPointTo({b.size.width / 2, b.size.height / 2}, nullptr);
    }
    kit::Point centreOfSquare(const TutorialGameViewController& screen, TilePosition position) const {
        return centreOf(*screen.gameboardView()->tileViewAtPosition(position));
    }
    void tap(const kit::View& view) { host_.tap(centreOf(view)); }
    /// A tap on the bubble: the bottom middle of the screen, clear of Back and Skip.
    void tapBubble(const TutorialGameViewController& screen) {
        const kit::Rect b = screen.popoverView()->bounds();
        host_.tap(screen.popoverView()->convertPointTo({b.size.width / 2, b.size.height - 8}, nullptr));
    }
    /// Makes the expected play: a tap for a tile, a drag towards the rampart's side for a rampart.
    void makePlay(const TutorialGameViewController& screen, const Play& play) {
        const kit::Point from = centreOfSquare(screen, play.position);
        if (play.kind != PlayKindSpecial) {
            host_.tap(from + kit::Point{0, -TileView::defaultSize() / 3});
            return;
        }
        const double reach = TileView::defaultSize();
        kit::Point offset{0, 0};
        if (play.subState == TileSubStateRampartUp) offset = {0, -reach};
        if (play.subState == TileSubStateRampartDown) offset = {0, reach};
        if (play.subState == TileSubStateRampartLeft) offset = {-reach, 0};
        if (play.subState == TileSubStateRampartRight) offset = {reach, 0};
        host_.drag(from, from + offset);
    }
    /// Moves the lesson on by one beat the way a player does: the expected play, a tap on the bubble,
    /// or waiting for the script's own play.
    void playBeat(TutorialGameViewController& screen) {
        auto subStep = screen.stepManager().currentSubStep();
        if (!subStep) return;
        if (subStep->play())
            makePlay(screen, *subStep->play());
        else if (subStep->animatePlay())
            host_.advance(subStep->delay() + 0.05);
        else
            tapBubble(screen);
        host_.advance(1.2);
    }

private:
    kit::HeadlessHost& host_;
};

/// A headless window with a navigation stack, as the settings push the tutorial; pictures go to
/// "tutorial-<name>.png".
class TutorialScreenTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        Services::gameEventHandlerQueue()->reset();
        showHome();
    }
    void TearDown() override {
        stack.reset();
        home.reset();
        host->runUntilIdle();
        Services::gameEventHandlerQueue()->reset();
        WidgetTest::TearDown();
    }
    void showHome() {
        home = std::make_shared<VLViewController>();
        stack = VLNavigationViewController::initWithRootViewController(home);
        window->setRootViewController(stack);
        advance(0.1);
    }
    void useDeviceAndTheme(const kit::DeviceProfile& profile, const std::string& theme) {
        stack.reset();
        home.reset();
        useDevice(profile);
        Services::themeHandler()->setTheme(theme);
        if (auto background = Services::styleSheet()->backgroundColor())
            window->setBackgroundColor(*background);
        showHome();
    }
    std::shared_ptr<TutorialGameViewController> open(const kit::Bundle& bundle = kit::Bundle::main()) {
        auto screen = TutorialGameViewController::initFromSettings(true, bundle);
        screen->setDelegate(finishes);
        stack->pushViewController(screen, true);
        advance(1.5);
        return screen;
    }
    void tutorialSnapshot(const std::string& name) {
        std::filesystem::create_directories(VELMORA_SNAPSHOT_DIR);
        host->writePNG(std::filesystem::path(VELMORA_SNAPSHOT_DIR) / ("tutorial-" + name + ".png"));
    }
    static kit::Bundle fixture(const char* name) {
        return kit::Bundle(std::filesystem::path(VELMORA_TEST_DATA_DIR) / name);
    }

    std::shared_ptr<FinishRecorder> finishes = std::make_shared<FinishRecorder>();
    std::shared_ptr<VLViewController> home;
    std::shared_ptr<VLNavigationViewController> stack;
};

} // namespace velmora::test
