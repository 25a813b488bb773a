/*
 * Tests the player alert and the error alert. For the player alert it checks the layout, the
 * buttons' icons and sounds and the taps they report, all driven by a shared delegate.
 * `PlayerAlertTest::alertFor` builds a two-button alert with a title. It sets the delegate before
 * the player, then lays the alert out so frames can be read at once. `ErrorAlertTest` installs a
 * log capture hook in `SetUp` and removes it in `TearDown`. Tests read the captured lines through
 * `errorLines`, which filters them by the alert's prefix under the same mutex the hook takes.
 */
#include "WidgetTestSupport.h"
#include "core/game/Player.h"
#include "core/services/Localization.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/TextCase.h"
#include "kit/views/Label.h"
#include "ui/buttons/VLIconButton.h"
#include "ui/images/Icons.h"
#include "ui/players/PlayerImage.h"
#include "ui/popups/ErrorAlertView.h"
#include "ui/popups/VLPlayerAlertView.h"
#include "ui/style/ThemeHandler.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <mutex>

namespace velmora::test {
namespace {

// Gives an icon only to button 0 and a sound to every other button, and records each reported tap.
// Tests can then tell from the alert's buttons which delegate answer was used.
class ButtonListener : public VLPlayerAlertViewDelegate {
public:
    kit::ImagePtr iconForButtonAtIndex(std::size_t index) override {
        // Any index but 0 gets nullptr, so button 1 must end up with no icon view.
        return index == 0 ? Icons::tintedIconNamed("ai-icon") : nullptr;
    }
    void buttonTappedAtIndex(std::size_t index) override { taps.push_back(index); }
    bool shouldPlaySoundForButtonAtIndex(std::size_t index) override { return index != 0; }
    // Tap indices in the order the alert reported them, compared as a whole sequence.
    std::vector<std::size_t> taps;
};

class PlayerAlertTest : public WidgetTest {
protected:
    // The delegate is set before the player because icons are asked for when the player is set
    // (see the early-player test). A null player skips `setPlayer`, leaving the player title
    // empty.
    std::shared_ptr<VLPlayerAlertView> alertFor(const std::shared_ptr<Player>& shown) {
        auto alert = std::make_shared<VLPlayerAlertView>(std::vector<std::string>{"Rematch", "Home"});
        alert->setTitle("Game over");
        alert->setPlayerAlertViewDelegate(listener);
        if (shown) alert->setPlayer(shown);
        alert->layoutIfNeeded();
        return alert;
    }
    // The alert's image is later expected to take the theme's player color 1 from this player, and
    // its title to appear uppercased as "ANA".
    std::shared_ptr<Player> player = [] {
        auto made = Player::make(1, 2, 4);
        made->setTitle("Ana");
        made->setShortTitle("A");
        return made;
    }();
    std::shared_ptr<ButtonListener> listener = std::make_shared<ButtonListener>();
};

TEST_F(PlayerAlertTest, StacksAvatarPlayerTitleAndButtonsOnThePhone) {
    auto alert = alertFor(player);
    const double titleBottom = alert->titleLabel()->frame().maxY();
    // The 80-point image is centred in the popup. The label's 16-point inset plus its 224 width
    // plus 16 gives a 256-point popup, and (256 - 80) / 2 = 88. The image sits 16 below the alert
    // title.
    EXPECT_EQ(alert->playerImage()->frame(), (kit::Rect{88, titleBottom + 16, 80, 80}));
    kit::Rect playerTitle = alert->playerTitleLabel()->frame();
    EXPECT_EQ(playerTitle.y(), alert->playerImage()->frame().maxY() + 8);
    EXPECT_EQ(playerTitle.x(), 16);
    EXPECT_EQ(playerTitle.width(), 224);
    EXPECT_EQ(alert->playerTitleLabel()->attributedText()->string(), "ANA");
    const auto& buttons = alert->buttons();
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[0]->frame().y(), playerTitle.maxY() + 16);
    EXPECT_EQ(buttons[0]->frame().x(), 16);
    EXPECT_EQ(buttons[0]->frame().width(), 224);
    // Buttons are stacked 42 points apart, top to top.
    EXPECT_EQ(buttons[1]->frame().y() - buttons[0]->frame().y(), 42);
    // The popup ends 16 points below the last button.
    EXPECT_EQ(alert->popupView()->bounds().height(), buttons[1]->frame().maxY() + 16);
    EXPECT_TRUE(colorNear(alert->playerImage()->color(), *ThemeHandler::sharedInstance()->playerColor(1)));

    // The setters take effect only after a new layout pass; the title is again uppercased.
    alert->setPlayerTitle("Winner");
    alert->setPlayerColor(kit::Color::rgba(0.1, 0.2, 0.3));
    alert->layoutIfNeeded();
    EXPECT_EQ(alert->playerTitleLabel()->attributedText()->string(), "WINNER");
    EXPECT_TRUE(colorNear(alert->playerImage()->color(), kit::Color::rgba(0.1, 0.2, 0.3)));
}

// With no player the label has no text but keeps a nonzero height, so the buttons sit where they
// would with a name.
TEST_F(PlayerAlertTest, WithoutPlayerOrTitleTheLabelKeepsItsPlace) {
    auto alert = alertFor(nullptr);
    EXPECT_FALSE(alert->playerTitleLabel()->attributedText());
    EXPECT_GT(alert->playerTitleLabel()->frame().height(), 0);
    EXPECT_EQ(alert->buttons()[0]->frame().y(), alert->playerTitleLabel()->frame().maxY() + 16);
}

TEST_F(PlayerAlertTest, ButtonsTakeIconsSoundsAndReportTheirIndex) {
    auto alert = alertFor(player);
    // Icon and sound follow the delegate: button 0 has an icon and no sound, button 1 the reverse.
    EXPECT_TRUE(alert->buttons()[0]->iconView());
    EXPECT_FALSE(alert->buttons()[1]->iconView());
    EXPECT_FALSE(alert->buttons()[0]->shouldPlaySound());
    EXPECT_TRUE(alert->buttons()[1]->shouldPlaySound());

    alert->show();
    // Advances the test clock so the shown alert is on screen before it is tapped.
    advance(0.5);
    // Tapping in the order 1 then 0 proves the alert reports each button's own index, not its
    // position in the taps. Each centre is converted from its superview to window coordinates
    // (nullptr target).
    for (std::size_t index : {1u, 0u})
        host->tap(
            alert->buttons()[index]->superview()->convertPointTo(alert->buttons()[index]->center(), nullptr));
    EXPECT_EQ(listener->taps, (std::vector<std::size_t>{1, 0}));
}

// The delegate arrives after the player, so the first `setPlayer` finds no icons. Setting the same
// player again asks the delegate and adds the icon.
TEST_F(PlayerAlertTest, APlayerSetBeforeTheDelegateLeavesButtonsWithoutIcons) {
    auto alert = std::make_shared<VLPlayerAlertView>(std::vector<std::string>{"Rematch"});
    alert->setPlayer(player);
    alert->setPlayerAlertViewDelegate(listener);
    EXPECT_FALSE(alert->buttons()[0]->iconView());
    alert->setPlayer(player);
    EXPECT_TRUE(alert->buttons()[0]->iconView());
}

// Loading also disables the button. Index 2 is past the two buttons, so it changes nothing, and
// button 0 stays not loading.
TEST_F(PlayerAlertTest, LoadingOnlyForAButtonThatExists) {
    auto alert = alertFor(player);
    alert->setLoadingAtIndex(true, 1);
    EXPECT_TRUE(alert->buttons()[1]->isLoading());
    EXPECT_FALSE(alert->buttons()[1]->isEnabled());
    alert->setLoadingAtIndex(true, 2);
    EXPECT_FALSE(alert->buttons()[0]->isLoading());
}

// Writes a snapshot after a full second, so the shown alert is drawn settled.
TEST_F(PlayerAlertTest, Picture) {
    auto alert = alertFor(player);
    alert->show();
    advance(1);
    host->writePNG(std::filesystem::path(VELMORA_SNAPSHOT_DIR) / "cards-player-alert.png");
}

class ErrorAlertTest : public WidgetTest {
protected:
    // Every log message is stored under the mutex that `errorLines` also locks.
    void SetUp() override {
        WidgetTest::SetUp();
        kit::Log::setCaptureHook([this](kit::LogLevel, const std::string& message) {
            std::lock_guard lock(mutex);
            lines.push_back(message);
        });
    }
    // The hook is cleared before the base teardown so no later log call reaches this fixture.
    void TearDown() override {
        kit::Log::setCaptureHook(nullptr);
        WidgetTest::TearDown();
    }
    // `rfind(prefix, 0) == 0` is a prefix test: it keeps only lines that start with
    // "[ErrorAlertView] ".
    std::vector<std::string> errorLines() {
        std::lock_guard lock(mutex);
        std::vector<std::string> found;
        std::copy_if(lines.begin(), lines.end(), std::back_inserter(found),
                     [](const std::string& line) { return line.rfind("[ErrorAlertView] ", 0) == 0; });
        return found;
    }
    // Returns the first ErrorAlertView among the window's direct subviews, or nullptr if there is
    // none.
    std::shared_ptr<ErrorAlertView> shownAlert() const {
        for (const auto& view : window->subviews())
            if (auto alert = std::dynamic_pointer_cast<ErrorAlertView>(view)) return alert;
        return nullptr;
    }

    std::mutex mutex;
    std::vector<std::string> lines;
};

// With no error, neither the static `show` nor an instance's `show` puts anything on screen or
// logs.
TEST_F(ErrorAlertTest, NoErrorShowsAndLogsNothing) {
    ErrorAlertView::show(std::nullopt);
    advance(0.5);
    EXPECT_FALSE(shownAlert());
    EXPECT_TRUE(errorLines().empty());
    auto quiet = std::make_shared<ErrorAlertView>(std::nullopt);
    quiet->show();
    EXPECT_FALSE(quiet->superview());
}

// The full error is logged as "domain code: detail". The alert shows only the localized title
// (uppercased) and message, never the detail text.
TEST_F(ErrorAlertTest, AnErrorIsLoggedWhileThePlayerSeesOnlyTheLocalizedWords) {
    ErrorAlertView::show(kit::Error{"match", 7, "secret server detail"});
    advance(0.5);
    auto alert = shownAlert();
    ASSERT_TRUE(alert);
    auto& localization = Localization::sharedInstance();
    EXPECT_EQ(alert->title(), kit::uppercased(localization.localizedString("error")));
    EXPECT_EQ(alert->message(), localization.localizedString("error_occured"));
    EXPECT_EQ(alert->messageLabel()->text().find("secret"), std::string::npos);
    EXPECT_EQ(errorLines(), (std::vector<std::string>{"[ErrorAlertView] match 7: secret server detail"}));
    host->writePNG(std::filesystem::path(VELMORA_SNAPSHOT_DIR) / "cards-error-alert.png");

    // (10, 20) lies outside the panel, so the tap dismisses the alert.
    host->tap({10, 20});
    advance(0.5);
    EXPECT_FALSE(shownAlert()) << "a tap outside the panel closes it";
}

} // namespace
} // namespace velmora::test
