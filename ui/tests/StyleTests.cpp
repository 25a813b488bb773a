/*
 * Checks the hex colour parser, the theme handler and the style sheet through their shared
 * instances and the stored preferences. Each ThemeTest starts from a first run with no stored
 * theme, because FreshThemeTest resets the services and clears the theme keys around every test. A
 * test changes one input, such as the stored theme name, the unlock flag or the sheet's
 * background, and then reads what follows from it: the sheet's colours, the handler's darkness,
 * its export string, the stored value and the change notification. Colours parsed from hex text
 * serve as the expected values and are compared with colorNear's tolerance.
 */
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/views/Switch.h"
#include "ui/style/Hexa.h"
#include "ui/style/StyleSheet.h"
#include "ui/style/ThemeHandler.h"

using namespace velmora;
using velmora::test::colorNear;

namespace {

// The twelve property keys that every bundled theme must define, each with a parseable hex colour
// value.
const char* const kThemeKeys[] = {
    "player_1_color",   "player_1_unfortifiable_tile_color", "player_2_color",
    "player_2_unfortifiable_tile_color", "background_color", "unfortifiable_tile_color",
    "standard_tile_color", "light_text_color", "text_color", "secondary_text_color",
    "button_background_color", "game_cell_background_color",
};

// An empty subclass that only names the suite; all the fresh-state setup comes from
// FreshThemeTest.
class ThemeTest : public test::FreshThemeTest {};

} // namespace

TEST(Hexa, ReadsTheTextsThemesUse) {
    // A doubled leading hash is still accepted.
    EXPECT_TRUE(colorNear(Hexa::colorWithHexaString("##FFFFFF"), kit::Color::white()));
    // Eight digits carry alpha in the last pair, so "80" (128) gives 128/255 ≈ 0.502. The
    // tolerance is tightened to 1e-6 because alpha must come out exact.
    EXPECT_TRUE(colorNear(Hexa::colorWithHexaString("#FFFFFF80"), kit::Color::white().withAlpha(128 / 255.0), 1e-6));
    // Five digits and the empty string both yield no colour rather than a partial one.
    EXPECT_FALSE(Hexa::colorWithHexaString("#FFFFF"));
    EXPECT_FALSE(Hexa::colorWithHexaString(""));
    // Two hex digits map to a 0 to 1 fraction, so "80" gives 128/255.
    EXPECT_FLOAT_EQ(Hexa::decimalWithHexaString("80"), 128 / 255.0f);
}

// Equality compares the text and not the parsed value. Only the upper-case form with a hash
// matches, so even the lower-case string the colour was parsed from compares unequal.
TEST(Hexa, EqualityIsExactTextIncludingCase) {
    auto c = Hexa::colorWithHexaString("#a1b2c3");
    EXPECT_TRUE(Hexa::isEqualToHexaString(*c, "#A1B2C3"));
    EXPECT_FALSE(Hexa::isEqualToHexaString(*c, "#a1b2c3"));
    EXPECT_FALSE(Hexa::isEqualToHexaString(*c, "A1B2C3"));
}

// The unlock flag is set first so the hidden theme is also listed and checked. At least four
// themes are expected.
TEST_F(ThemeTest, EveryBundledThemeHasAllTwelveColours) {
    auto handler = ThemeHandler::sharedInstance();
    kit::UserDefaults::sharedInstance().setBool(ThemeHandler::kUnlockSecretThemeKey, true);
    auto names = handler->themes();
    EXPECT_GE(names.size(), 4u);
    for (const auto& name : names) {
        auto properties = handler->propertiesForTheme(name);
        // ASSERT stops this theme's checks when its map is missing, so the lookups below never
        // read through an empty optional.
        ASSERT_TRUE(properties) << name;
        for (const char* key : kThemeKeys) {
            auto value = properties->find(key);
            ASSERT_NE(value, properties->end()) << name << " " << key;
            EXPECT_TRUE(Hexa::colorWithHexaString(value->second.asString())) << name << " " << key;
        }
    }
}

// On a first run, reading the theme settles on the default and also writes it to the "theme"
// preference. The default is a light theme.
TEST_F(ThemeTest, FirstRunSettlesOnTheDefaultTheme) {
    auto handler = ThemeHandler::sharedInstance();
    EXPECT_EQ(handler->theme(), std::optional<std::string>(ThemeHandler::kDefaultTheme));
    EXPECT_EQ(kit::UserDefaults::sharedInstance().stringForKey("theme"), ThemeHandler::kDefaultTheme);
    EXPECT_TRUE(colorNear(StyleSheet::sharedInstance()->player1Color(), *Hexa::colorWithHexaString("#23864B")));
    EXPECT_FALSE(handler->isDark());
}

// A stored name with no theme file still yields the default colours. The name itself is neither
// replaced nor rewritten, and the export string drops its "7-" prefix.
TEST_F(ThemeTest, AMissingThemeFileGivesDefaultColoursAndKeepsTheStoredChoice) {
    kit::UserDefaults::sharedInstance().setString("theme", "7-retired-theme");
    auto handler = ThemeHandler::sharedInstance();
    EXPECT_TRUE(colorNear(StyleSheet::sharedInstance()->player1Color(), *Hexa::colorWithHexaString("#23864B")));
    EXPECT_EQ(handler->theme(), std::optional<std::string>("7-retired-theme"));
    EXPECT_EQ(handler->themeExportString(), "retired-theme");
    EXPECT_EQ(kit::UserDefaults::sharedInstance().stringForKey("theme"), "7-retired-theme") << "a read never rewrites it";

    // After the services are rebuilt, the choice is read back from the preferences with the same
    // fallback colours.
    Services::reset();
    EXPECT_EQ(ThemeHandler::sharedInstance()->theme(), std::optional<std::string>("7-retired-theme"));
    EXPECT_TRUE(colorNear(StyleSheet::sharedInstance()->player1Color(), *Hexa::colorWithHexaString("#23864B")));
}

// The hidden theme is absent until the unlock flag is true. Unlocking adds exactly that one name
// and leaves the default listed once.
TEST_F(ThemeTest, TheHiddenThemeIsListedOnlyWhenUnlocked) {
    auto handler = ThemeHandler::sharedInstance();
    auto locked = handler->themes();
    EXPECT_EQ(std::count(locked.begin(), locked.end(), ThemeHandler::kHiddenTheme), 0);
    EXPECT_EQ(std::count(locked.begin(), locked.end(), ThemeHandler::kDefaultTheme), 1);
    kit::UserDefaults::sharedInstance().setBool(ThemeHandler::kUnlockSecretThemeKey, true);
    auto unlocked = handler->themes();
    EXPECT_EQ(unlocked.size(), locked.size() + 1);
    EXPECT_EQ(std::count(unlocked.begin(), unlocked.end(), ThemeHandler::kHiddenTheme), 1);
}

// The observer reads the sheet inside its callback. This proves the colours are already updated
// when the notification posts, and that it posts once per change.
TEST_F(ThemeTest, SwitchingThemesRefreshesColoursDarknessAndTellsObservers) {
    auto handler = ThemeHandler::sharedInstance();
    auto sheet = StyleSheet::sharedInstance();
    auto lightBackground = sheet->backgroundColor();
    EXPECT_FALSE(handler->isDark());

    int posts = 0;
    std::optional<kit::Color> seenByObserver;
    auto observation = kit::NotificationCenter::sharedInstance().addObserver(
        ThemeHandler::kThemeChangedNotification, nullptr, [&](const kit::Notification&) {
            ++posts;
            seenByObserver = StyleSheet::sharedInstance()->backgroundColor();
        });
    // setTheme accepts the hidden theme even while it is locked and unlisted.
    handler->setTheme(std::string(ThemeHandler::kHiddenTheme)); // works although it is not listed
    EXPECT_EQ(posts, 1);
    EXPECT_TRUE(colorNear(seenByObserver, *Hexa::colorWithHexaString("#0A131A")));
    EXPECT_NE(sheet->backgroundColor(), lightBackground);
    EXPECT_TRUE(handler->isDark());
    EXPECT_EQ(handler->themeExportString(), "blue-green-dark");
    EXPECT_EQ(kit::UserDefaults::sharedInstance().stringForKey("theme"), ThemeHandler::kHiddenTheme);
    // A switch created after the change takes player 1's colour as its on tint.
    EXPECT_TRUE(colorNear(kit::Switch().onTintColor(), *sheet->player1Color())) << "new switches take the accent";

    // Clearing the theme stores a fallback string instead of removing the preference.
    handler->setTheme(std::nullopt);
    EXPECT_TRUE(kit::UserDefaults::sharedInstance().object("theme").isString()) << "the fallback stores the default";
}

// The green channel carries the test brightness and red is half of it. The cases bracket the
// threshold: 0.6 is light and 0.59 is dark.
TEST_F(ThemeTest, DarknessThresholdIsBrightnessBelowSixTenths) {
    struct Case {
        double brightness;
        bool dark;
    };
    auto handler = ThemeHandler::sharedInstance();
    for (Case c : {Case{0.6, false}, Case{0.59, true}, Case{0.0, true}, Case{1.0, false}}) {
        StyleSheet::sharedInstance()->setBackgroundColor(kit::Color::rgba(c.brightness * 0.5, c.brightness, 0.1));
        // Passing nullopt makes the handler derive darkness again from the background that was
        // just set.
        handler->setCurrentThemeDark(std::nullopt);
        EXPECT_EQ(handler->isDark(), c.dark) << c.brightness;
    }
    // 153/255 is exactly 0.6, so a value on the boundary counts as light; only values strictly
    // below it are dark.
    StyleSheet::sharedInstance()->setBackgroundColor(*Hexa::colorWithHexaString("#999999")); // 153 / 255 = 0.6
    handler->setCurrentThemeDark(std::nullopt);
    EXPECT_FALSE(handler->isDark());
}

// In the light default theme, the "light" choices return player 1 or the given hex colour.
// playerColor accepts indexes 0 and 1 and gives nothing for 2.
TEST_F(ThemeTest, ColourChoicesFollowDarkness) {
    auto handler = ThemeHandler::sharedInstance();
    auto sheet = StyleSheet::sharedInstance();
    EXPECT_EQ(handler->playerColor(0), sheet->player1Color());
    EXPECT_EQ(handler->playerColor(1), sheet->player2Color());
    EXPECT_FALSE(handler->playerColor(2));
    EXPECT_EQ(handler->lightOrDefaultColor(), sheet->player1Color());
    EXPECT_EQ(handler->player1OrHexaColor("#65ADFC"), Hexa::colorWithHexaString("#65ADFC"));
    EXPECT_EQ(handler->lightOrHexaColor("#143051"), Hexa::colorWithHexaString("#143051"));

    // In a dark theme, the light variants switch to the sheet's light text colour, and
    // player1OrHexaColor ignores its hex and returns player 1.
    handler->setTheme(std::string("3-purple-amber-dark"));
    EXPECT_EQ(handler->lightOrDefaultColor(), sheet->lightTextColor());
    EXPECT_EQ(handler->player1OrHexaColor("#65ADFC"), sheet->player1Color());
    EXPECT_EQ(handler->lightOrHexaColor("#143051"), sheet->lightTextColor());
    EXPECT_EQ(handler->player1OrDefaultColor(), sheet->player1Color());
}

// Everything up to and including the first dash is dropped: "1-green-orange-light" gives
// "green-orange-light", "3-" gives "", "-x" gives "x", and a name with no dash stays whole.
TEST_F(ThemeTest, ExportStringDropsTheLeadingNumber) {
    const std::pair<const char*, const char*> cases[] = {
        {"1-green-orange-light", "green-orange-light"}, {"plain", "plain"}, {"3-", ""}, {"-x", "x"}};
    auto handler = ThemeHandler::sharedInstance();
    for (auto [name, expected] : cases) {
        handler->setTheme(std::string(name));
        EXPECT_EQ(handler->themeExportString(), expected) << name;
    }
}

// A setter's colour holds until reset() restores the theme's value.
TEST_F(ThemeTest, StyleSheetKeepsColoursUntilReset) {
    auto sheet = StyleSheet::sharedInstance();
    auto original = sheet->textColor();
    sheet->setTextColor(kit::Color::rgba(1, 0, 1));
    EXPECT_EQ(sheet->textColor(), kit::Color::rgba(1, 0, 1));
    sheet->reset();
    EXPECT_EQ(sheet->textColor(), original);
}
