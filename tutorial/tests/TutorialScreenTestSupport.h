#pragma once

#include "core/game/GameEventHandlerQueue.h"
#include "core/services/Services.h"
#include "game_screen/board/GameboardView.h"
#include "game_screen/board/TileView.h"
#include "tutorial/screens/TutorialGameViewController.h"
#include "tutorial/tests/TutorialHand.h"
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
