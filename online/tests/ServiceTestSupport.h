// Our Velmora Online screens in a headless window, against the real embedded service: profiles that
// share one database file in a temporary folder, on the virtual clock.
#pragma once

#include "core/rating/ELOEngine.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/Paths.h"
#include "online/center/EmbeddedMatchService.h"
#include "kit/views/Button.h"
#include "kit/views/Window.h"
#include "online/tests/MatchCatalog.h"
#include "online/center/OnlineCenter.h"
#include "online/service/NameKeyboardView.h"
#include "online/service/OnlineServiceScreens.h"
#include "ui/buttons/VLButton.h"
#include "ui/navigation/VLNavigationViewController.h"
#include "ui/screens/VLViewController.h"
#include "ui/tests/WidgetTestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace velmora::test {

// Pairs an embedded service with the center built over it; playerID reads the local player from
// the service.
struct ServiceProfile {
    std::shared_ptr<EmbeddedMatchService> service;
    std::shared_ptr<OnlineCenter> center;
    std::string playerID() const { return service->localPlayer().player.playerID; }
};

class ServiceScreenTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Each test gets its own folder named suite.test; removing it first clears files left by
        // an earlier run, so the shared database starts empty.
        folder = kit::Paths::temp() / "online-service-tests" /
                 (std::string(info->test_suite_name()) + "." + info->name());
        std::filesystem::remove_all(folder);
        showHome();
    }
    // The stack and home screen are released before the base teardown, and the folder is deleted
    // last.
    void TearDown() override {
        stack.reset();
        home.reset();
        WidgetTest::TearDown();
        std::filesystem::remove_all(folder);
    }

    // A plain screen at the bottom of a navigation stack, standing in for the home screen.
    void showHome() {
        home = std::make_shared<VLViewController>();
        stack = VLNavigationViewController::initWithRootViewController(home);
        window->setRootViewController(stack);
        advance(0.1);
    }

    ServiceProfile profile(const std::string& name) {
        EmbeddedMatchServiceOptions options;
        // Every profile opens the same database file, so players see each other's matches and
        // requests, while each keeps its own player file under its name.
        options.databasePath = folder / "shared.sqlite";
        options.profilePath = folder / name / "online-player.json";
        options.rules.rating = ELOEngine::ratingFromCurrentRatingOpponentCurrentRatingWon;
        options.rules.eloLeaderboardID = "velmora.elo";
        ServiceProfile p;
        p.service = std::make_shared<EmbeddedMatchService>(options);
        p.center = std::make_shared<OnlineCenter>(p.service, std::make_shared<MatchCatalog>(p.service),
                                                  "velmora.elo");
        // Installing the screens lets the center present sign-in and the other service screens;
        // the returned profile is not signed in yet.
        OnlineServiceScreens::install(*p.center);
        return p;
    }

    // Signed in through the service itself (the sign-in screen has its own tests).
    ServiceProfile signedIn(const std::string& name) {
        auto p = profile(name);
        p.center->setup();
        advance(0.1);
        // EXPECT rather than ASSERT, so a failed sign-in is reported but the helper still returns
        // the profile.
        p.service->signInWithPlayerName(name, nullptr);
        advance(0.1);
        EXPECT_TRUE(p.center->isAuthenticated());
        return p;
    }

    void present(const std::shared_ptr<kit::ViewController>& screen) {
        // Presented animated, then one second of virtual time lets the animation finish before any
        // picture.
        stack->presentViewController(screen, true);
        advance(1);
    }
    std::shared_ptr<kit::ViewController> presented() const { return stack->presentedViewController(); }

    // A tap in the middle of a view, as the player would make it.
    void tapView(const std::shared_ptr<kit::View>& view) {
        const kit::Rect box = view->bounds();
        // The middle of the view is converted to window coordinates and tapped through the host,
        // so hit testing picks the target as a real tap would.
        host->tap(view->convertPointTo({box.size.width / 2, box.size.height / 2}, nullptr));
        advance(1);
    }
    void type(NameKeyboardView& keyboard, const std::string& keys) {
        for (char c : keys)
            tapView(keyboard.keyButton(c == ' ' ? NameKeyboardView::kSpaceKey : std::string(1, c)));
    }
    void picture(const std::string& name) {
        // The folder is created on every call, so the first picture works on a clean checkout.
        std::filesystem::create_directories(VELMORA_SNAPSHOT_DIR);
        host->writePNG(std::filesystem::path(VELMORA_SNAPSHOT_DIR) / ("online-" + name + ".png"));
    }

    std::filesystem::path folder;
    std::shared_ptr<VLViewController> home;
    std::shared_ptr<VLNavigationViewController> stack;
};

} // namespace velmora::test
