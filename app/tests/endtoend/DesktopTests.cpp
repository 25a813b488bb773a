#include "app/settings/ButtonSettingCell.h"
#include "app/settings/SettingsViewController.h"
#include "app/settings/ThemesViewController.h"
#include "app/tests/endtoend/EndToEndTest.h"
#include "kit/views/TableView.h"

#include <gtest/gtest.h>

namespace velmora::test {
namespace {

using kit::Key;

// The screens of the presented settings stack, bottom first; empty when none is presented.
std::vector<kit::ViewControllerPtr> settingsScreens(kit::NavigationController& home) {
    auto* settings = home.presentedViewController() ? home.presentedViewController()->asNavigationController()
                                                    : nullptr;
    return settings ? settings->viewControllers() : std::vector<kit::ViewControllerPtr>{};
}

TEST_F(EndToEnd, KeyboardAndMouseOnTheDesktop) {
    auto game = addGame(GameModeLocal, false, 0, 10);
    launchToHome();
    ASSERT_EQ(stack()->topViewController(), home());

    // Escape on the home screen does nothing, and the program goes on.
    EXPECT_FALSE(host->pressKey({Key::Escape}));
    advance(0.5);
    EXPECT_EQ(stack()->topViewController(), home());

    // Escape closes a popup, and only the popup.
    tap(*home()->button());
    advance(0.6);
    ASSERT_TRUE(popupOnScreen<NewGameAlertView>());
    EXPECT_TRUE(host->pressKey({Key::Escape}));
    advance(0.6);
    EXPECT_FALSE(popupOnScreen<NewGameAlertView>());
    EXPECT_EQ(stack()->topViewController(), home());

    // The keyboard reaches the new-game button and Return presses it.
    bool focused = false;
    for (int i = 0; i < 12 && !focused; ++i) {
        host->pressKey({Key::Tab});
        focused = host->keyboard().focusedControl() == home()->button();
    }
    ASSERT_TRUE(focused);
    snapshot("keyboard-focus");
    host->pressKey({Key::Return});
    advance(0.6);
    ASSERT_TRUE(popupOnScreen<NewGameAlertView>());
    host->pressKey({Key::Escape});
    advance(0.6);

    // Settings, then the themes: the edge swipe works over their list, Escape closes the settings.
    tap(*home()->settingsButton());
    advance(1);
    auto screens = settingsScreens(*stack());
    ASSERT_EQ(screens.size(), 1u);
    auto settings = std::dynamic_pointer_cast<SettingsViewController>(screens.front());
    ASSERT_TRUE(settings);
    const auto& rows = settings->settings();
    const auto themesRow = std::find(rows.begin(), rows.end(), SettingTypeThemes) - rows.begin();
    auto themesCell = std::dynamic_pointer_cast<ButtonSettingCell>(
        settings->tableView()->cellForRowAtIndexPath({0, static_cast<std::size_t>(themesRow)}));
    ASSERT_TRUE(themesCell);
    tap(*themesCell->button());
    advance(1);
    screens = settingsScreens(*stack());
    ASSERT_EQ(screens.size(), 2u);
    auto themes = std::dynamic_pointer_cast<ThemesViewController>(screens.back());
    ASSERT_TRUE(themes);
    host->edgeSwipe(window()->bounds().height() / 2, 250);
    advance(1);
    EXPECT_EQ(settingsScreens(*stack()).size(), 1u) << "the swipe over the list goes back";
    EXPECT_TRUE(host->pressKey({Key::Escape}));
    advance(1);
    EXPECT_TRUE(settingsScreens(*stack()).empty());
    EXPECT_EQ(stack()->topViewController(), home());

    // A game: Backspace backs out of it as Escape would.
    auto cell = std::dynamic_pointer_cast<LocalGameCell>(
        home()->collectionView()->cellForItemAtIndexPath({GamesMenuSectionTypeYourTurn, 0}));
    ASSERT_TRUE(cell);
    tap(*cell);
    advance(1.5);
    ASSERT_TRUE(std::dynamic_pointer_cast<GameViewController>(stack()->topViewController()));
    EXPECT_TRUE(host->pressKey({Key::Backspace}));
    advance(1.5);
    EXPECT_EQ(stack()->topViewController(), home());

    // A right-click on the game opens its popup, as a long press does.
    window()->updateIfNeeded();
    host->rightClick(centreOf(*cell));
    advance(0.6);
    auto popup = popupOnScreen<GameOverAlertView>();
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->game(), game);
    snapshot("right-click");
    EXPECT_TRUE(host->pressKey({Key::Escape}));
    advance(0.6);
    EXPECT_FALSE(popupOnScreen<GameOverAlertView>());
    EXPECT_EQ(stack()->topViewController(), home());
}

// Every screen with a way back (a back or close button, or the game-over screen's "Back to menu")
// leaves with Escape, and outside a text field with Backspace and Alt+Left too.
TEST_F(EndToEnd, EveryScreenWithAWayBackAnswersTheBackKeys) {
    addGame(GameModeLocal, false, 0, 10);
    launchToHome();
    const kit::KeyPress keys[] = {{Key::Escape}, {Key::Backspace}, {Key::Left, false, true}};

    // The settings and the screens their rows open.
    for (const SettingType row :
         {SettingTypeThemes, SettingTypeLanguage, SettingTypeAbout, SettingTypeReplayTutorial}) {
        SCOPED_TRACE(row);
        tap(*home()->settingsButton());
        advance(1);
        auto screens = settingsScreens(*stack());
        ASSERT_EQ(screens.size(), 1u);
        auto settings = std::dynamic_pointer_cast<SettingsViewController>(screens.front());
        ASSERT_TRUE(settings);
        const auto& rows = settings->settings();
        const auto at = std::find(rows.begin(), rows.end(), row) - rows.begin();
        auto cell = std::dynamic_pointer_cast<ButtonSettingCell>(
            settings->tableView()->cellForRowAtIndexPath({0, static_cast<std::size_t>(at)}));
        ASSERT_TRUE(cell);
        tap(*cell->button());
        advance(1.5);
        ASSERT_EQ(settingsScreens(*stack()).size(), 2u);
        EXPECT_TRUE(host->pressKey(keys[row % 3]));
        advance(1.5);
        EXPECT_EQ(settingsScreens(*stack()).size(), 1u) << "back to the settings";
        EXPECT_TRUE(host->pressKey({Key::Escape}));
        advance(1);
        EXPECT_TRUE(settingsScreens(*stack()).empty()) << "the settings closed";
    }

    // A game, and the game-over screen it fades to at its end: each back key goes home.
    for (const auto& key : keys) {
        SCOPED_TRACE(static_cast<int>(key.key));
        auto cell = std::dynamic_pointer_cast<LocalGameCell>(
            home()->collectionView()->cellForItemAtIndexPath({GamesMenuSectionTypeYourTurn, 0}));
        ASSERT_TRUE(cell);
        tap(*cell);
        advance(1.5);
        auto game = std::dynamic_pointer_cast<GameViewController>(stack()->topViewController());
        ASSERT_TRUE(game);
        game->showGameOverScreen();
        advance(2);
        ASSERT_TRUE(std::dynamic_pointer_cast<GameOverViewController>(stack()->topViewController()));
        if (key.key == Key::Escape) snapshot("game-over-before-escape");
        EXPECT_TRUE(host->pressKey(key));
        advance(2);
        EXPECT_EQ(stack()->topViewController(), home()) << "the game-over screen went back";
    }
    EXPECT_TRUE(host->pressKey({Key::Tab}));
    snapshot("keyboard-focus-after-back-keys");
}

} // namespace
} // namespace velmora::test
