/*
 * Tests the base screen's chrome. This covers back-button visibility and image by place in the
 * stack, and the rule for moving the title right of the back button. It also covers title
 * animations, localized title keys, calls made before the view loads, pixel centring of the title,
 * and popping with the back sound. Screens come from the `ScreenTest` fixture's `screen()` and are
 * pushed onto its stack above `home`. The fixture's `sounds` and `log` record what a tap played
 * and logged.
 */
#include "ScreenTestSupport.h"
#include "core/services/LanguagesHandler.h"
#include "kit/layers/Layer.h"
#include "kit/layers/TextLayer.h"
#include "kit/views/Button.h"

#include <gtest/gtest.h>

namespace velmora::test {
namespace {

class VLViewControllerTest : public ScreenTest {
protected:
    // Reads the drawn title layer's text rather than `title()`, so the tests see what is rendered.
    std::string titleText(const VLViewController& s) { return s.titleLabel()->attributedString().string(); }
    void snapshot(const std::string& name) {
        std::filesystem::create_directories(VELMORA_SNAPSHOT_DIR);
        host->writePNG(std::filesystem::path(VELMORA_SNAPSHOT_DIR) / ("ui-screens-" + name + ".png"));
    }
};

// The root of the main stack shows no button. The root of a presented stack shows a close button,
// and a pushed screen shows a back button.
TEST_F(VLViewControllerTest, BackButtonShowsByPlaceInTheStack) {
    auto themes = screen("T");
    auto settings = screen("S");
    auto settingsStack = VLNavigationViewController::initWithRootViewController(settings);
    stack->presentViewController(settingsStack, false);
    settingsStack->pushViewController(themes, false);
    struct Case {
        std::shared_ptr<ProtocolScreen> screen;
        bool visible;
        std::string image;
    };
    for (const auto& c : {Case{home, false, "close-icon"}, Case{settings, true, "close-icon"},
                          Case{themes, true, "back-icon"}}) {
        SCOPED_TRACE(c.image);
        // `viewWillAppear` is called directly so each screen updates its button for its place.
        c.screen->viewWillAppear(false);
        EXPECT_EQ(c.screen->isBackButtonVisible(), c.visible);
        EXPECT_EQ(c.screen->backImageName(), c.image);
        EXPECT_NE(c.screen->backButton()->imageForState(kit::ControlStateNormal), nullptr);
    }
}

// At a view width of title + 88 the title stays centred over the full width. At title + 87, with
// the button showing, it starts at x 38 and narrows to w + 87 - 38.
TEST_F(VLViewControllerTest, TitleMovesRightOfAVisibleBackButtonOnlyWhenTooWide) {
    auto themes = screen("Themes");
    stack->pushViewController(themes, false);
    window->layoutIfNeeded();
    const kit::Size text = themes->measuredTitleSize();
    ASSERT_GT(text.width, 0);
    // The title is centred vertically in the 52-point bar, rounded to whole points.
    const double y = std::round((52 - text.height) / 2);
    struct Case {
        double extra;
        bool backButton;
        kit::Rect frame;
    };
    const double w = text.width;
    const Case cases[] = {
        {88, true, {0, y, w + 88, text.height}}, // exactly the limit: centred over the full width
        {87, true, {38, y, w + 87 - 38, text.height}},
        {87, false, {0, y, w + 87, text.height}}, // without the button nothing moves
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extra);
        themes->backButton()->setHidden(!c.backButton);
        themes->view()->setFrame({0, 0, w + c.extra, 667});
        themes->view()->setNeedsLayout();
        themes->view()->layoutIfNeeded();
        EXPECT_EQ(themes->titleLabel()->frame(), c.frame);
    }
    // No button at all counts as a hidden one.
    themes->backButton()->removeFromSuperview();
    themes->setBackButton(nullptr);
    themes->view()->setFrame({0, 0, w + 80, 667});
    themes->view()->layoutIfNeeded();
    EXPECT_EQ(themes->titleLabel()->frame().origin.x, 0);
}

// The first layout places the title without animation. Rotating to landscape animates it to the
// 667-point width, and a later move right of the button animates too.
TEST_F(VLViewControllerTest, TheFirstTitleLayoutDoesNotAnimateLaterOnesDo) {
    auto about = screen("About");
    about->view();
    advance(0.1); // the title layer has been on screen for a pass
    stack->pushViewController(about, false);
    window->layoutIfNeeded();
    EXPECT_GT(about->titleLabel()->frame().size.height, 0);
    EXPECT_FALSE(about->titleLabel()->hasAnimations());
    window->rotateTo(kit::Orientation::LandscapeLeft);
    EXPECT_TRUE(about->titleLabel()->hasAnimations());
    EXPECT_EQ(about->titleLabel()->frame().size.width, 667);
    advance(1);
    ASSERT_FALSE(about->titleLabel()->hasAnimations());
    // A title long enough to move right of the back button slides there.
    about->setTitle("A title long enough to need the room");
    window->layoutIfNeeded();
    EXPECT_EQ(about->titleLabel()->frame().origin.x, 38);
    EXPECT_TRUE(about->titleLabel()->hasAnimations());
}

// A title key yields the uppercased localized text. A language change updates both `title()` and
// the drawn label, without loading an unloaded view.
TEST_F(VLViewControllerTest, TitlesFollowTheirKeyAndTheLanguage) {
    auto settings = std::make_shared<VLViewController>();
    settings->setTitleKey("settings");
    EXPECT_EQ(settings->title(), "SETTINGS");
    EXPECT_FALSE(settings->isViewLoaded()); // texts before the view exist are kept, nothing loads
    stack->pushViewController(settings, false);
    EXPECT_EQ(titleText(*settings), "SETTINGS");
    Services::languagesHandler()->setLang("fr");
    EXPECT_EQ(settings->title(), "RÉGLAGES");
    EXPECT_EQ(titleText(*settings), "RÉGLAGES");
    Services::languagesHandler()->setLang(std::nullopt);
    EXPECT_EQ(titleText(*settings), "SETTINGS");
}

// None of these calls loads the view. `dismiss` with no stack or presenter only plays "back". The
// title set early is drawn uppercased once the view loads.
TEST_F(VLViewControllerTest, CallsBeforeTheViewExistsAreSafe) {
    auto early = std::make_shared<VLViewController>();
    early->setTitle("later");
    early->refreshColors();
    early->refreshTitleLabel();
    early->setBackButton(nullptr);
    early->viewDidLayoutSubviews();
    EXPECT_FALSE(early->isViewLoaded());
    early->dismiss(); // neither in a stack nor presented: only the sound
    EXPECT_EQ(sounds->names, std::vector<std::string>{"back"});
    stack->pushViewController(early, false);
    EXPECT_EQ(titleText(*early), "LATER");
    EXPECT_NE(early->backButton(), nullptr); // the chrome is built at load
}

// The leftmost and rightmost columns (in points) where the top bar has ink darker than the background.
std::pair<double, double> inkSpan(const kit::Image& image, double scale) {
    // Scans each pixel column over the 52-point bar (times `scale`). A column counts as inked at
    // its first pixel with red below 0.6. Columns become points, with the right edge exclusive: at
    // scale 2, columns 300 to 449 give 150 to 225. With no ink both ends are negative, which
    // `ASSERT_GT` catches.
    int left = -1, right = -1;
    for (int x = 0; x < image.pixelWidth(); ++x)
        for (int y = 0; y < static_cast<int>(52 * scale); ++y)
            if (image.pixel(x, y).red < 0.6) {
                if (left < 0) left = x;
                right = x;
                break;
            }
    return {left / scale, (right + 1) / scale};
}

TEST_F(VLViewControllerTest, AShortTitleIsCentredOnTheScreen) {
    window->layoutIfNeeded();
    auto [left, right] = inkSpan(*host->render(), 2);
    ASSERT_GT(right, left);
    // 187.5 is the centre of the 375-point window.
    EXPECT_NEAR((left + right) / 2, 187.5, 3); // letter spacing trails the last letter
}

TEST_F(VLViewControllerTest, TheBackButtonPopsWithTheBackSound) {
    auto themes = screen("Themes");
    stack->pushViewController(themes, false);
    window->layoutIfNeeded();
    snapshot("title-and-back");
    log.clear();
    host->tap({26, 26});
    EXPECT_EQ(sounds->names, std::vector<std::string>{"back"});
    EXPECT_EQ(log.front(), "Themes willBack out 0.25 nil");
    advance(0.3);
    EXPECT_EQ(stack->viewControllers(), std::vector<kit::ViewControllerPtr>{home});
}

// The pushed screen starts one width (375) right of the centre, so at half its way its centre is
// at 187.5 + 187.5.
TEST_F(VLViewControllerTest, PushMidwaySnapshot) {
    auto themes = screen("Themes");
    window->layoutIfNeeded();
    stack->pushViewController(themes, true);
    window->layoutIfNeeded();
    advance(0.1);
    snapshot("push-midway");
    // A quarter of the way in time the slide has covered half its way in.
    EXPECT_NEAR(shown(themes).position.x, 187.5 + 375 * 0.5, 1e-6);
}

} // namespace
} // namespace velmora::test
