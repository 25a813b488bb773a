#pragma once

#include "core/game/GameEventHandlerQueue.h"
#include "core/services/Services.h"
#include "ui/navigation/VLNavigationViewController.h"
#include "ui/screens/VLViewController.h"
#include "ui/style/ThemeHandler.h"
#include "ui/tests/WidgetTestSupport.h"

#include <filesystem>
#include <memory>
#include <string>

namespace velmora::test {

/// A headless window whose root is a navigation stack over a plain home screen, as the program
/// pushes its screens. Subclasses call `showHome()` at the end of their own set-up.
class StackScreenTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        Services::gameEventHandlerQueue()->reset();
    }
    void TearDown() override {
        closeScreens();
        WidgetTest::TearDown();
    }
    /// Drops the stack and lets whatever its screens left queued run out.
    void closeScreens() {
        stack.reset();
        home.reset();
        host->runUntilIdle();
        Services::gameEventHandlerQueue()->reset();
    }

    void showHome() {
        home = std::make_shared<VLViewController>();
        stack = VLNavigationViewController::initWithRootViewController(home);
        window->setRootViewController(stack);
        advance(0.1);
    }
    /// A new window of that device in that theme, with a fresh stack.
    void useDeviceAndTheme(const kit::DeviceProfile& profile, const std::string& theme) {
        stack.reset();
        home.reset();
        useDevice(profile);
        ThemeHandler::sharedInstance()->setTheme(theme);
        if (auto background = StyleSheet::sharedInstance()->backgroundColor())
            window->setBackgroundColor(*background);
        showHome();
    }

    void tapView(const kit::View& view) {
        const kit::Rect b = view.bounds();
        host->tap(view.convertPointTo({b.size.width / 2, b.size.height / 2}, nullptr));
    }
    /// Writes the window to "<prefix>-<name>.png" among the snapshots.
    void writeSnapshot(const std::string& prefix, const std::string& name) {
        std::filesystem::create_directories(VELMORA_SNAPSHOT_DIR);
        host->writePNG(std::filesystem::path(VELMORA_SNAPSHOT_DIR) / (prefix + "-" + name + ".png"));
    }

    std::shared_ptr<VLViewController> home;
    std::shared_ptr<VLNavigationViewController> stack;
};

} // namespace velmora::test
