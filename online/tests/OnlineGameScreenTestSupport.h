// The online game screen and the invitation popups on a headless window, against players of the
// embedded service.
#pragma once

#include "game_screen/gameover/GameOverViewController.h"
#include "game_screen/screens/OnlineGameViewController.h"
#include "online/tests/OnlineGameTestSupport.h"
#include "ui/tests/StackScreenTestSupport.h"

namespace velmora::test {

class OnlineGameScreen : public StackScreenTest, public OnlinePlayers {
protected:
    void SetUp() override {
        StackScreenTest::SetUp();
        setUpPlayers();
        showHome();
    }
    void TearDown() override {
        closeScreens();
        tearDownPlayers();
        StackScreenTest::TearDown();
    }
    /// Another device: the window is made again, with a fresh stack.
    void switchDevice(const kit::DeviceProfile& profile) {
        closeScreens();
        useDevice(profile);
        showHome();
    }
    std::shared_ptr<OnlineGameViewController> open(const std::shared_ptr<OnlineGame>& game) {
        auto screen = OnlineGameViewController::initWithGame(game);
        stack->pushViewController(screen, true);
        advance(1.5);
        return screen;
    }
    void picture(const std::string& name) { writeSnapshot("online", name); }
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
    /// Laid out first: a popup places its buttons on the next layout pass.
    void tapView(const kit::View& view) {
        window->layoutIfNeeded();
        StackScreenTest::tapView(view);
    }
};

} // namespace velmora::test
