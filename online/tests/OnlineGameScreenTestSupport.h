// The online game screen and the invitation popups on a headless window, against players of the
// embedded service.
#pragma once

#include "game_screen/gameover/GameOverViewController.h"
#include "game_screen/screens/OnlineGameViewController.h"
#include "online/tests/OnlineGameTestSupport.h"
#include "ui/navigation/VLNavigationViewController.h"
#include "ui/screens/VLViewController.h"
#include "ui/tests/WidgetTestSupport.h"

namespace velmora::test {

class OnlineGameScreen : public WidgetTest, public OnlinePlayers {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        setUpPlayers();
        makeStack();
    }
    void TearDown() override {
        stack.reset();
        home.reset();
        host->runUntilIdle();
        tearDownPlayers();
        WidgetTest::TearDown();
    }
    void makeStack() {
        home = std::make_shared<VLViewController>();
        stack = VLNavigationViewController::initWithRootViewController(home);
        window->setRootViewController(stack);
        advance(0.1);
    }
    /// Another device: the window is made again, with a fresh stack.
    void switchDevice(const kit::DeviceProfile& profile) {
        stack.reset();
        home.reset();
        useDevice(profile);
        makeStack();
    }
    std::shared_ptr<OnlineGameViewController> open(const std::shared_ptr<OnlineGame>& game) {
        auto screen = OnlineGameViewController::initWithGame(game);
        stack->pushViewController(screen, true);
        advance(1.5);
        return screen;
    }
    void picture(const std::string& name) {
        std::filesystem::create_directories(VELMORA_SNAPSHOT_DIR);
        host->writePNG(std::filesystem::path(VELMORA_SNAPSHOT_DIR) / ("online-" + name + ".png"));
    }
    int gameOverScreens() const {
        int count = 0;
        for (const auto& screen : stack->viewControllers())
            if (std::dynamic_pointer_cast<GameOverViewController>(screen)) ++count;
        return count;
    }
    /// The first view of the type in the window's tree.
    template <class T> std::shared_ptr<T> find() const { return findIn<T>(*window); }
    template <class T> static std::shared_ptr<T> findIn(const kit::View& view) {
        for (const auto& subview : view.subviews()) {
            if (auto found = std::dynamic_pointer_cast<T>(subview)) return found;
            if (auto found = findIn<T>(*subview)) return found;
        }
        return nullptr;
    }
    void tapView(const kit::View& view) {
        window->layoutIfNeeded();
        const kit::Rect frame = view.bounds();
        host->tap(view.convertPointTo({frame.width() / 2, frame.height() / 2}, nullptr));
    }

    std::shared_ptr<VLViewController> home;
    std::shared_ptr<VLNavigationViewController> stack;
};

} // namespace velmora::test
