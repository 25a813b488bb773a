/*
 * Tests VLAlertView on the WidgetTest fixture, which supplies a window, a host to tap and rotate,
 * virtual time through advance, device switching, recorded sounds and snapshots. WatchedAlert
 * records when each didShow arrives, and DismissCounter counts the delegate's dismissal calls.
 * Each test builds an alert, lays it out, shows it, and then steps virtual time to check its
 * frames, timings, fades and delegate calls. The tests cover layout per device, dismissal by
 * background tap and by repeated calls, hide and show again, rotation, the close button, and the
 * case of a missing delegate or window.
 */
#include "WidgetTestSupport.h"
#include "kit/foundation/RunLoop.h"
#include "kit/views/Button.h"
#include "kit/views/Label.h"
#include "ui/buttons/VLIconButton.h"
#include "ui/popups/VLAlertView.h"
#include "ui/style/StyleSheet.h"

#include <gtest/gtest.h>

namespace velmora::test {
namespace {

// Delegate that counts alertViewDidDismiss calls; tests zero the count between cases.
struct DismissCounter : VLAlertViewDelegate {
    void alertViewDidDismiss(VLAlertView&) override { ++dismissals; }
    int dismissals = 0;
};

// Counts `didShow` and notes when it came.
class WatchedAlert : public VLAlertView {
public:
    // Stores the clock time of each didShow call, so tests can check both the delay and that it
    // fires only once per show.
    void didShow() override { shownAt.push_back(kit::Clock::mediaTime()); }
    std::vector<double> shownAt;
};

class VLAlertViewTest : public WidgetTest {
protected:
    // Lays the alert out at once so its frames can be read before it is shown. Every alert shares
    // the fixture's counter as its delegate.
    std::shared_ptr<WatchedAlert> makeAlert(const std::string& title, const std::string& message) {
        auto alert = std::make_shared<WatchedAlert>();
        alert->setTitle(title);
        alert->setMessage(message);
        alert->setDelegate(counter);
        alert->layoutIfNeeded();
        return alert;
    }
    std::shared_ptr<DismissCounter> counter = std::make_shared<DismissCounter>();
};

// An unspecified idiom is expected to use the phone values.
TEST_F(VLAlertViewTest, SpacingPerIdiom) {
    kit::DeviceProfile unknown = kit::DeviceProfile::phone();
    unknown.idiom = kit::Idiom::Unspecified;
    struct Case {
        kit::DeviceProfile device;
        double width;
        kit::Size margin, buttonMargin, playerImageMargin;
        double playerImageSize;
    };
    const Case cases[] = {
        {kit::DeviceProfile::phone(), 256, {16, 16}, {16, 10}, {24, 16}, 80},
        {kit::DeviceProfile::tablet(), 320, {24, 24}, {24, 12}, {36, 24}, 88},
        {unknown, 256, {16, 16}, {16, 10}, {24, 16}, 80},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device.name);
        useDevice(c.device);
        EXPECT_EQ(VLAlertView::popupWidth(), c.width);
        EXPECT_EQ(VLAlertView::margin(), c.margin);
        EXPECT_EQ(VLAlertView::buttonMargin(), c.buttonMargin);
        EXPECT_EQ(VLAlertView::playerImageMargin(), c.playerImageMargin);
        EXPECT_EQ(VLAlertView::playerImageSize(), c.playerImageSize);
    }
}

// Phone trace: 256 - 2·16 = 224 is the label width. The message sits 16 below the title, and the
// panel is 16 + title + 16 + message + 16 tall. With no title, the message starts at 16 and the
// panel is message + 32. With neither, only the 32 of margins is left.
TEST_F(VLAlertViewTest, TitleAndMessageStackInsideTheMargins) {
    auto both = makeAlert("Game over", "You won in 12 turns");
    EXPECT_EQ(both->title(), "GAME OVER");
    const kit::Rect title = both->titleLabel()->frame();
    const kit::Rect message = both->messageLabel()->frame();
    EXPECT_EQ(title.origin, kit::Point(16, 16));
    EXPECT_EQ(title.size.width, 224);
    EXPECT_GT(title.size.height, 0);
    EXPECT_EQ(message, kit::Rect(16, 16 + title.size.height + 16, 224, message.size.height));
    EXPECT_EQ(both->popupView()->bounds(),
              kit::Rect(0, 0, 256, 16 + title.size.height + 16 + message.size.height + 16));

    auto messageOnly = makeAlert("", "Something went wrong");
    const kit::Rect alone = messageOnly->messageLabel()->frame();
    EXPECT_EQ(alone.origin.y, 16);
    EXPECT_EQ(messageOnly->popupView()->bounds().size.height, 16 + alone.size.height + 32);

    EXPECT_EQ(makeAlert("", "")->popupView()->bounds().size.height, 32);

    useDevice(kit::DeviceProfile::tablet());
    auto tablet = makeAlert("Game over", "You won");
    EXPECT_EQ(tablet->titleLabel()->frame().origin, kit::Point(24, 24));
    // On the tablet the label width is 320 - 2·24 = 272.
    EXPECT_EQ(tablet->titleLabel()->frame().size.width, 272);
    EXPECT_EQ(tablet->popupView()->bounds().size.width, 320);
}

// show places the alert over the whole key window and centres the panel at a rounded origin in the
// 375×667 window. didShow arrives after 0.25 s: none at 0.24, one by 0.26. The background dims to
// one-third gray at 0.4 alpha, and no later didShow follows.
TEST_F(VLAlertViewTest, ShowsOverTheWindowAndDimsInAQuarterSecond) {
    auto alert = makeAlert("Invitation", "A friend wants to play");
    const kit::Size panel = alert->popupView()->bounds().size;
    const double start = kit::Clock::mediaTime();
    alert->show();
    EXPECT_EQ(alert->superview(), window.get());
    EXPECT_EQ(alert->frame(), window->bounds());
    EXPECT_EQ(alert->popupView()->frame(),
              kit::Rect(std::round((375 - panel.width) / 2), std::round((667 - panel.height) / 2),
                        panel.width, panel.height));
    advance(0.24);
    EXPECT_TRUE(alert->shownAt.empty());
    advance(0.02);
    ASSERT_EQ(alert->shownAt.size(), 1u);
    EXPECT_NEAR(alert->shownAt[0] - start, 0.25, 0.011);
    EXPECT_TRUE(alert->popupView()->layer()->isAnimatingAt(kit::Clock::mediaTime()))
        << "the 0.4 s pop is still on";
    EXPECT_TRUE(colorNear(alert->layer()->presentation().backgroundColor, kit::Color::gray(1.0 / 3, 0.4)));
    advance(1);
    EXPECT_EQ(alert->shownAt.size(), 1u);
}

// Background taps dismiss only after setInteractiveDismissAllowed(true), and a tap on the panel
// never does. The dismissal fades for between 0.2 and 0.3 s before removal and a single delegate
// call.
TEST_F(VLAlertViewTest, BackgroundTapsDismissOnlyWhenAllowedAndNeverFromThePanel) {
    auto alert = makeAlert("Versus computer", "Choose a level");
    alert->show();
    advance(0.5);
    const kit::Point outside{20, 40};
    const kit::Point inPanel = alert->popupView()->center();

    host->tap(outside);
    advance(0.5);
    EXPECT_EQ(alert->superview(), window.get()) << "not allowed yet";

    alert->setInteractiveDismissAllowed(true);
    host->tap(inPanel);
    advance(0.5);
    EXPECT_EQ(alert->superview(), window.get()) << "a tap inside the panel";
    EXPECT_EQ(counter->dismissals, 0);

    host->tap(outside);
    advance(0.2);
    EXPECT_EQ(alert->superview(), window.get()) << "still fading";
    advance(0.1);
    EXPECT_EQ(alert->superview(), nullptr);
    EXPECT_EQ(counter->dismissals, 1);
}

// A popup with one button below its text, laid out as every popup of the game does.
class OneButtonAlert : public VLAlertView {
public:
    OneButtonAlert() {
        button->setSize(VLIconButtonSizeMedium);
        button->setTitle("Rematch");
        popupView()->addSubview(button);
    }
    // After the base layout, the panel's bottom margin is replaced by the button gap, and the
    // button is inset by the button margin on both sides. The panel then grows to the button's
    // bottom plus the margin.
    void layoutSubviews() override {
        VLAlertView::layoutSubviews();
        const kit::Rect panel = popupView()->bounds();
        const kit::Size gap = buttonMargin();
        button->setFrame({gap.width, panel.size.height - margin().height + gap.height,
                          panel.size.width - 2 * gap.width,
                          VLIconButton::defaultHeight(VLIconButtonSizeMedium)});
        popupView()->setBounds({0, 0, panel.size.width, button->frame().maxY() + margin().height});
    }
    std::shared_ptr<VLIconButton> button = std::make_shared<VLIconButton>();
};

// The point is given in the button's own coordinates and converted to the window's before tapping.
// The tap must fire the button once, play the "menu" sound and leave the alert in place.
TEST_F(VLAlertViewTest, ButtonsInThePanelStillWorkWhileTheBackgroundIsTappable) {
    auto alert = std::make_shared<OneButtonAlert>();
    alert->setTitle("Game over");
    alert->setMessage("You won");
    alert->setDelegate(counter);
    alert->setInteractiveDismissAllowed(true);
    alert->layoutIfNeeded();
    alert->show();
    advance(0.5);
    int taps = 0;
    alert->button->addAction(kit::ControlEventTouchUpInside, [&](kit::Control&) { ++taps; });
    host->tap(alert->button->convertPointTo({112, 20}, nullptr));
    advance(0.5);
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(counter->dismissals, 0);
    EXPECT_EQ(sounds->names, std::vector<std::string>{"menu"});
}

// hide leaves the alert hidden but still in the window, and the delegate is not told. The next
// show makes it visible with its title intact, its panel fully opaque and a second didShow.
TEST_F(VLAlertViewTest, HideKeepsThePopupForTheNextShowAndTellsNoOne) {
    auto alert = makeAlert("Game over", "You won");
    alert->show();
    advance(0.5);
    alert->hide();
    advance(0.3);
    EXPECT_TRUE(alert->isHidden());
    EXPECT_EQ(alert->superview(), window.get());
    EXPECT_EQ(counter->dismissals, 0);

    alert->show();
    advance(0.5);
    EXPECT_FALSE(alert->isHidden());
    EXPECT_EQ(alert->titleLabel()->attributedText()->string(), "GAME OVER");
    EXPECT_DOUBLE_EQ(alert->popupView()->layer()->presentation().opacity, 1);
    EXPECT_EQ(alert->shownAt.size(), 2u);
    EXPECT_EQ(counter->dismissals, 0);
}

// The show comes 0.1 s into the hide's fade; the hide's completion must not hide the alert again
// afterwards.
TEST_F(VLAlertViewTest, AShowDuringTheHideWins) {
    auto alert = makeAlert("Game over", "You won");
    alert->show();
    advance(0.5);
    alert->hide();
    advance(0.1);
    alert->show();
    advance(0.5);
    EXPECT_FALSE(alert->isHidden()) << "the hide's end must not hide the popup shown again";
}

// Each way of dismissing twice, or by two routes, must still give exactly one delegate call and
// removal from the window.
TEST_F(VLAlertViewTest, TheDelegateHearsOfADismissalOnce) {
    struct Case {
        const char* name;
        std::function<void(VLAlertView&)> act;
    };
    const Case cases[] = {
        {"twice at once",
         [](VLAlertView& a) {
             a.dismiss();
             a.dismiss();
         }},
        {"again while fading",
         [this](VLAlertView& a) {
             a.dismiss();
             advance(0.1);
             a.dismiss();
         }},
        {"again when gone",
         [this](VLAlertView& a) {
             a.dismiss();
             advance(0.5);
             a.dismiss();
         }},
        {"close button and background",
         [this](VLAlertView& a) {
             a.closeButton()->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
             a.setInteractiveDismissAllowed(true);
             host->tap({5, 5});
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        counter->dismissals = 0;
        auto alert = makeAlert("Declined", "Your friend declined");
        alert->show();
        advance(0.5);
        c.act(*alert);
        advance(1);
        EXPECT_EQ(counter->dismissals, 1);
        EXPECT_EQ(alert->superview(), nullptr);
    }

    // Shown again later, the next dismissal is told again.
    auto alert = makeAlert("Declined", "");
    counter->dismissals = 0;
    // Dismissing straight after show, and then showing again, must report the next dismissal as
    // well, giving two calls in all.
    alert->show();
    alert->dismiss();
    advance(0.5);
    alert->show();
    advance(0.5);
    alert->dismiss();
    advance(0.5);
    EXPECT_EQ(counter->dismissals, 2);
}

// With no delegate, dismissal still removes the alert. With no key window, show, hide and dismiss
// must not attach the alert anywhere.
TEST_F(VLAlertViewTest, AMissingDelegateOrWindowIsHarmless) {
    auto alert = makeAlert("Error", "No connection");
    alert->setDelegate({});
    alert->show();
    advance(0.5);
    alert->dismiss();
    advance(0.5);
    EXPECT_EQ(alert->superview(), nullptr);

    window.reset();
    host.reset();
    ASSERT_EQ(kit::Window::keyWindow(), nullptr);
    auto orphan = makeAlert("Error", "No window");
    orphan->show();
    orphan->hide();
    orphan->dismiss();
    kit::RunLoop::sharedInstance().advance(1);
    EXPECT_EQ(orphan->superview(), nullptr);
}

// After a rotation to landscape, the alert still fills the window and the panel stays centred at
// rounded coordinates. The last check confirms the window really turned.
TEST_F(VLAlertViewTest, ATurnOfTheWindowKeepsThePopupCoveringItAndCentred) {
    auto alert = makeAlert("Game over", "You won");
    alert->show();
    advance(0.5);
    host->rotate(kit::Orientation::LandscapeLeft);
    advance(0.5);
    window->layoutIfNeeded();
    EXPECT_EQ(alert->frame(), window->bounds());
    EXPECT_EQ(alert->popupView()->center(), kit::Point(std::round(window->bounds().size.width / 2),
                                                       std::round(window->bounds().size.height / 2)));
    EXPECT_GT(window->bounds().size.width, window->bounds().size.height);
}

// The close button is a 52×52 square in the panel's top-right corner, and it stays hidden even
// when background dismissal is allowed.
TEST_F(VLAlertViewTest, TheCloseButtonKeepsTheTopRightCornerAndStaysHidden) {
    auto alert =
        makeAlert("Game over", "A message long enough to make the panel grow over more than one line");
    const kit::Rect panel = alert->popupView()->bounds();
    EXPECT_EQ(alert->closeButton()->frame(), kit::Rect(panel.size.width - 52, 0, 52, 52));
    EXPECT_EQ(alert->closeButton()->superview(), alert->popupView().get());
    EXPECT_TRUE(alert->closeButton()->isHidden());
    alert->setInteractiveDismissAllowed(true);
    EXPECT_TRUE(alert->closeButton()->isHidden());
}

// A button placed behind the popup and the pixel check at (10, 10) show that the dim layer covers
// the window. The same popup is then shot again on a tablet.
TEST_F(VLAlertViewTest, Snapshot) {
    auto behind = std::make_shared<VLIconButton>(kit::Rect{50, 300, 275, 54});
    behind->setTitle("Behind the popup");
    window->addSubview(behind);
    auto alert = std::make_shared<OneButtonAlert>();
    alert->setTitle("Game over");
    alert->setMessage("You captured the king of your opponent in 14 turns.");
    alert->layoutIfNeeded();
    alert->show();
    advance(1);
    auto shot = host->render();
    EXPECT_FALSE(colorNear(shot->colorAt({10, 10}), *StyleSheet::sharedInstance()->backgroundColor())) << "dimmed";
    snapshot("popup-phone");

    useDevice(kit::DeviceProfile::tablet());
    auto tablet = std::make_shared<OneButtonAlert>();
    tablet->setTitle("Game over");
    tablet->setMessage("You captured the king of your opponent in 14 turns.");
    tablet->layoutIfNeeded();
    tablet->show();
    advance(1);
    snapshot("popup-tablet");
}

} // namespace
} // namespace velmora::test
