/*
 * Tests the themes screen in settings and the theme files it offers. A fixture swaps in an
 * Analytics service wired to a recorder of design events, opens settings, pushes a fresh
 * ThemesViewController, and reads each row's ThemeCell button to see which theme is marked. The
 * tests cover applying a theme on tap, each row's colours and height, and the hidden theme that a
 * tap on the about screen's rate button unlocks. They also check the contrast of every drawn
 * colour pair in each bundled theme property list, and how short hexadecimal colour texts are
 * read.
 */
#include "SettingsTestSupport.h"
#include "app/about/AboutViewController.h"
#include "app/settings/ThemeCell.h"
#include "app/settings/ThemesViewController.h"
#include "core/services/Analytics.h"
#include "kit/formats/PropertyList.h"
#include "kit/foundation/Bundle.h"
#include "ui/buttons/VLIconButton.h"
#include "ui/buttons/VLThemeButton.h"
#include "ui/style/Hexa.h"
#include "ui/style/ThemeHandler.h"

#include <algorithm>
#include <cmath>

using namespace velmora;

namespace {

// Notes the design events the game-analytics service is sent.
struct DesignEvents : kit::GameAnalyticsClient {
    // Only the event id is kept and the optional value is dropped, so tests compare ids alone, in
    // the order they were sent.
    void addDesignEvent(const std::string& id, const std::optional<double>&) override { ids.push_back(id); }
    std::vector<std::string> ids;
};

// Fixture whose Analytics service reports into designEvents, so a test can see exactly which
// design events a tap sent.
class SettingsThemes : public test::SettingsScreenTest {
protected:
    void SetUp() override {
        test::SettingsScreenTest::SetUp();
        // Installed after the base SetUp, so any Analytics service set there is replaced for the
        // length of the test.
        Services::replace<Analytics>(std::make_shared<Analytics>(designEvents, usage));
    }
    void TearDown() override {
        // Cleared before the base TearDown, the reverse of SetUp's order, so nothing after this
        // test reaches this fixture's recorders.
        Services::replace<Analytics>(nullptr);
        test::SettingsScreenTest::TearDown();
    }

    // Settings first, then the themes screen on top of it; the returned pointer lets the test
    // inspect the screen.
    std::shared_ptr<ThemesViewController> openThemes() {
        openSettings();
        auto themes = std::make_shared<ThemesViewController>();
        push(themes);
        return themes;
    }
    DesignEvents designEvents;
    kit::UsageAnalyticsClient usage;

    // One flag per listed theme, in list order, true where that row's button shows as selected.
    static std::vector<bool> selection(const ThemesViewController& screen) {
        std::vector<bool> selected;
        for (size_t row = 0; row < screen.themes().size(); ++row)
            selected.push_back(cellAt<ThemeCell>(*screen.tableView(), row)->button()->isSelected());
        return selected;
    }
};

TEST_F(SettingsThemes, ATapAppliesTheThemeAtOnceAndMarksOnlyItsRow) {
    auto themes = openThemes();
    const std::vector<std::string> offered{"1-green-orange-light", "2-blue-red-light", "3-purple-amber-dark"};
    // A sorted copy, since this test checks only which themes are listed, not their order; the
    // hidden theme is absent until it is unlocked.
    auto listed = themes->themes();
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, offered) << "the hidden theme waits for the about screen";
    EXPECT_EQ(themes->titleLabel()->string(), "THEMES");

    // The row is found by name rather than assumed. For example, if the list were green, purple,
    // blue, row would be 1.
    const auto row = std::find(themes->themes().begin(), themes->themes().end(), "3-purple-amber-dark") -
                     themes->themes().begin();
    auto cell = cellAt<ThemeCell>(*themes->tableView(), row);
    EXPECT_EQ(cell->button()->title(), "PURPLE AND AMBER, DARK");
    // One tap must apply the theme, store it under "theme" in the user defaults and switch to
    // dark, with no confirming step.
    tapView(cell->button());

    EXPECT_EQ(ThemeHandler::sharedInstance()->theme(), std::optional<std::string>("3-purple-amber-dark"));
    EXPECT_EQ(kit::UserDefaults::sharedInstance().stringForKey("theme"), "3-purple-amber-dark");
    EXPECT_TRUE(ThemeHandler::sharedInstance()->isDark());
    // Exactly one flag is true, the tapped row's; every other row must be cleared.
    std::vector<bool> expected(themes->themes().size(), false);
    expected[row] = true;
    EXPECT_EQ(selection(*themes), expected);
    EXPECT_TRUE(
        test::colorNear(themes->view()->backgroundColor(), *StyleSheet::sharedInstance()->backgroundColor()))
        << "the list takes the new colours while it is on screen";

    // Tapping the same button again does not toggle it off, and a second design event goes out.
    tapView(cell->button());
    EXPECT_EQ(selection(*themes), expected) << "choosing it again keeps it chosen";
    // The event id is "theme:" plus the theme name without its leading number and dash, sent once
    // for each tap.
    EXPECT_EQ(designEvents.ids, std::vector<std::string>(2, "theme:purple-amber-dark"))
        << "and reports it again";
}

TEST_F(SettingsThemes, RowsShowEachThemesPlayerColoursAndGrowWithTheirNames) {
    auto themes = openThemes();
    // The table's width is what titles wrap against in the height checks below.
    const double width = themes->tableView()->bounds().size.width;
    for (size_t row = 0; row < themes->themes().size(); ++row) {
        auto cell = cellAt<ThemeCell>(*themes->tableView(), row);
        auto button = std::dynamic_pointer_cast<VLThemeButton>(cell->button());
        // The button's two colours must be the theme's own player colours, read from the same
        // properties the handler gives for that theme.
        const auto properties = ThemeHandler::sharedInstance()->propertiesForTheme(themes->themes()[row]).value();
        EXPECT_EQ(button->mainColor(), Hexa::colorWithHexaString(properties.at("player_1_color").asString()));
        EXPECT_EQ(button->secondaryColor(),
                  Hexa::colorWithHexaString(properties.at("player_2_color").asString()));
        EXPECT_EQ(button->size(), VLIconButtonSizeLarge);
        EXPECT_EQ(button->miniTilesSize(), 16);
    }
    // A one-line title such as "Blue" gives the large button height plus 16 exactly; a title that
    // wraps must make the row taller than that.
    const double least = VLIconButton::defaultHeight(VLIconButtonSizeLarge) + 16;
    EXPECT_EQ(ThemeCell::heightWithTitleConstraintToWidth("Blue", width), least);
    EXPECT_GT(ThemeCell::heightWithTitleConstraintToWidth(
                  "A theme whose name is far too long to fit on one line of the list", width),
              least);
}

TEST_F(SettingsThemes, TheHiddenThemeIsOfferedRightAfterTheTapOnRate) {
    openSettings();
    auto about = std::make_shared<AboutViewController>();
    push(about);
    // The rate tap alone sets the unlock flag in the user defaults.
    tapView(about->rateButton());
    EXPECT_TRUE(kit::UserDefaults::sharedInstance().boolForKey("UnlockSecretThemeKey"));
    // Popped without animation, then a short advance lets the stack settle before the themes
    // screen is pushed.
    stack->popViewControllerAnimated(false);
    advance(0.1);

    // A screen made after the unlock, so its list is built with the hidden theme alongside the
    // others.
    auto themes = std::make_shared<ThemesViewController>();
    push(themes);
    const auto& listed = themes->themes();
    const auto hidden = std::find(listed.begin(), listed.end(), ThemeHandler::kHiddenTheme);
    // ASSERT stops the test here, so the index below is never taken from the end iterator.
    ASSERT_NE(hidden, listed.end());
    tapView(cellAt<ThemeCell>(*themes->tableView(), hidden - listed.begin())->button());
    EXPECT_EQ(ThemeHandler::sharedInstance()->theme(), std::optional<std::string>(ThemeHandler::kHiddenTheme));
}

// Theme files: every colour pair the screens draw stays readable.
double luminance(const kit::Color& c) {
    // Linearises a colour channel in 0..1: at or below 0.03928 a straight divide, above it a 2.4
    // power curve. For example, 1.0 maps to 1 and 0.5 to about 0.214.
    auto linear = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    // A weighted sum in which green counts most; white gives 1 and black gives 0.
    return 0.2126 * linear(c.red) + 0.7152 * linear(c.green) + 0.0722 * linear(c.blue);
}

double contrast(const kit::Color& a, const kit::Color& b) {
    const double la = luminance(a), lb = luminance(b);
    // The brighter value over the darker, each plus 0.05, so the order of a and b does not matter.
    // White on black is 1.05 / 0.05 = 21, and two equal colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST(SettingsThemeFiles, TextAndPlayerColoursStandOutWhereTheyAreDrawn) {
    struct Pair {
        const char* color;
        const char* background;
        double least;
    };
    // Text needs 4.5:1; the players' colours (tiles, tinted icons) 3:1 as marks beside what they touch.
    const Pair pairs[] = {
        {"text_color", "background_color", 4.5},
        {"text_color", "button_background_color", 4.5},
        {"text_color", "standard_tile_color", 4.5}, // a pressed button
        {"text_color", "game_cell_background_color", 4.5},
        {"secondary_text_color", "background_color", 4.5},
        {"secondary_text_color", "button_background_color", 4.5},
        {"light_text_color", "player_1_color", 4.5}, // a selected button
        {"light_text_color", "player_2_color", 4.5},
        {"player_1_color", "background_color", 3},
        {"player_1_color", "standard_tile_color", 3},
        {"player_1_color", "button_background_color", 3},
        {"player_2_color", "background_color", 3},
        {"player_2_color", "standard_tile_color", 3},
        // The just-played and no-rampart marks on a player's square; the board's only sign of the last turn.
        {"player_1_unfortifiable_tile_color", "player_1_color", 3},
        {"player_2_unfortifiable_tile_color", "player_2_color", 3},
        // The no-rampart mark on an empty square: quieter, as it also fills the plays-left squares not left.
        {"unfortifiable_tile_color", "standard_tile_color", 2},
    };
    // Exactly four theme files must be bundled; a missing or extra file fails the test before any
    // colour is checked.
    const auto files = kit::Bundle::sharedInstance().contentsOfFolder("themes");
    ASSERT_EQ(files.size(), 4u);
    for (const auto& file : files) {
        // The file name without its extension names the theme in failure messages.
        const std::string theme = file.stem().string();
        auto read = kit::PropertyList::readFile(file);
        // A file that does not parse, or whose top level is not a dictionary, stops the test.
        ASSERT_TRUE(read.ok() && read.value().isDictionary()) << theme;
        const auto& colors = read.value().asDictionary();
        // Looks each key up in the file and reads it as a colour, so every key named below has to
        // be present in each theme file.
        auto color = [&](const char* key) {
            return Hexa::colorWithHexaString(colors.at(key).asString()).value();
        };
        for (const auto& pair : pairs) {
            // Every pair is checked against every theme, and each failure names the theme and both
            // keys.
            const double ratio = contrast(color(pair.color), color(pair.background));
            EXPECT_GE(ratio, pair.least) << theme << ": " << pair.color << " on " << pair.background;
        }
        // Light themes: buttons and the banner show an edge against the page.
        if (luminance(color("background_color")) > 0.5) {
            // A page luminance above 0.5 counts as light; those themes only need their buttons at
            // 1.2:1 against the page.
            EXPECT_GE(contrast(color("button_background_color"), color("background_color")), 1.2) << theme;
        } else {
            // Dark themes, where shadows do not show: the empty plays-left slots against the page and the
            // cards, and the hint bubble (the page's colour) against the board's tiles under it.
            EXPECT_GE(contrast(color("unfortifiable_tile_color"), color("background_color")), 2) << theme;
            // Dark themes get the slot checks instead, at 2:1 against both the page and the game
            // cells.
            EXPECT_GE(contrast(color("unfortifiable_tile_color"), color("game_cell_background_color")), 2) << theme;
            // The hint bubble uses the page's colour, so the page must reach 1.3:1 against the
            // tiles under it.
            EXPECT_GE(contrast(color("background_color"), color("standard_tile_color")), 1.3) << theme;
        }
    }
}

TEST(SettingsThemeFiles, ShortColourTextsReadOneDigitAsBothOfAChannel) {
    // A three-digit text, with or without '#', doubles each digit, so "FFF" reads as FFFFFF, which
    // is white.
    EXPECT_EQ(Hexa::colorWithHexaString("#FFF"), kit::Color::white());
    EXPECT_EQ(Hexa::colorWithHexaString("000"), kit::Color::black());
    // A fourth short digit is alpha: "8" becomes 0x88, about 0.533, while hexaString writes back
    // only the six colour digits.
    const auto halfRed = Hexa::colorWithHexaString("#F008");
    ASSERT_TRUE(halfRed);
    EXPECT_EQ(Hexa::hexaString(*halfRed), "#FF0000");
    EXPECT_NEAR(halfRed->alpha, 0x88 / 255.0, 1e-6);
}

} // namespace
