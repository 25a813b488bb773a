/*
 * Tests the settings list: the order of its six rows, which screens its button rows push, how the
 * sound switch stores its value and behaves without an audio device, the themes row colours,
 * translator credits that appear only for languages with credits and render their markup, row
 * heights per cell class, and button titles kept to one line on every device profile and language.
 * Each test builds a fresh settings screen with openSettings and drives it through taps on the
 * host, advancing the clock so transitions finish before checks.
 */
#include "SettingsTestSupport.h"
#include "app/about/AboutViewController.h"
#include "app/settings/ButtonSettingCell.h"
#include "app/settings/LanguageViewController.h"
#include "app/settings/TextSettingCell.h"
#include "app/settings/ThemeButtonSettingCell.h"
#include "app/settings/ThemesViewController.h"
#include "app/settings/ToggleSettingCell.h"
#include "core/services/LanguageSetting.h"
#include "core/services/LanguagesHandler.h"
#include "core/services/Settings.h"
#include "kit/audio/AudioOutput.h"
#include "kit/audio/SilentAudioSink.h"
#include "kit/text/TextLayout.h"
#include "kit/views/Label.h"
#include "kit/views/Switch.h"
#include "tutorial/screens/TutorialGameViewController.h"
#include "ui/buttons/VLIconButton.h"
#include "ui/buttons/VLThemeButton.h"
#include "ui/style/Hexa.h"
#include "ui/style/ThemeHandler.h"
#include "ui/text/Fonts.h"

#include <typeindex>

using namespace velmora;

namespace {

class SettingsScreen : public test::SettingsScreenTest {};

TEST_F(SettingsScreen, ListsItsRowsInOrderWithTheReplaySecond) {
    openSettings();
    // Six rows in this order, with the tutorial replay second.
    const std::vector<SettingType> rows{SettingTypeSound,    SettingTypeReplayTutorial,
                                        SettingTypeThemes,   SettingTypeAbout,
                                        SettingTypeLanguage, SettingTypeTranslatorCredits};
    EXPECT_EQ(settings->settings(), rows);
    EXPECT_EQ(settings->tableView()->numberOfRowsInSection(0), 6u);
    EXPECT_EQ(settings->titleLabel()->string(), "SETTINGS");

    auto tutorial = std::make_shared<VLViewController>();
    // Setting a tutorial maker must not change the list; the replay button then pushes whatever
    // the maker returns.
    settings->setTutorialScreenMaker([&] { return tutorial; });
    EXPECT_EQ(settings->settings(), rows);
    advance(0.1);
    tapView(settingCell<ButtonSettingCell>(SettingTypeReplayTutorial)->button());
    EXPECT_EQ(stack->viewControllers().back(), tutorial);
    // Finishing the tutorial pops back to settings within the one second advanced below.
    settings->tutorialDidFinish();
    advance(1);
    EXPECT_EQ(stack->viewControllers().back(), settings);
}

TEST_F(SettingsScreen, TheReplayPushesTheTutorialFromTheSettingsAndSkipComesBack) {
    openSettings();
    tapView(settingCell<ButtonSettingCell>(SettingTypeReplayTutorial)->button());
    // The push to the tutorial is given 1.5 seconds before the top of the stack is inspected.
    advance(1.5);
    auto tutorial = std::dynamic_pointer_cast<TutorialGameViewController>(stack->viewControllers().back());
    ASSERT_TRUE(tutorial);
    EXPECT_TRUE(tutorial->fromSettings());
    EXPECT_TRUE(tutorial->stepManager().currentSubStep()) << "the first beat is on screen at once";
    // Lays the tutorial out so the skip button has real bounds, since tapView aims at the centre
    // of its bounds.
    tutorial->view()->layoutIfNeeded();
    tapView(tutorial->skipButton());
    advance(1);
    EXPECT_EQ(stack->viewControllers().back(), settings);
}

TEST_F(SettingsScreen, EachButtonRowPushesItsScreenAndOtherTypesDoNothing) {
    openSettings();
    // typeid on the dereferenced polymorphic screen gives its most-derived type, which is then
    // compared against each case's expected screen type.
    struct Case {
        SettingType type;
        std::type_index screen;
    };
    const Case cases[] = {{SettingTypeThemes, typeid(ThemesViewController)},
                          {SettingTypeAbout, typeid(AboutViewController)},
                          {SettingTypeLanguage, typeid(LanguageViewController)}};
    for (const auto& c : cases) {
        tapView(settingCell<ButtonSettingCell>(c.type)->button());
        // Exactly two screens means one push on top of settings; ASSERT stops the loop before
        // popping anything unexpected.
        ASSERT_EQ(stack->viewControllers().size(), 2u) << c.type;
        auto& pushed = *stack->viewControllers().back();
        EXPECT_EQ(std::type_index(typeid(pushed)), c.screen) << c.type;
        stack->popViewControllerAnimated(false);
        advance(0.1);
    }
    // These values are passed straight to buttonTapped; none of them may push a screen.
    for (unsigned type : {0u, 5u, 6u, 99u})
        settings->buttonTapped(static_cast<SettingType>(type));
    advance(1);
    EXPECT_EQ(stack->viewControllers().size(), 1u) << "nothing for the other types";
}

TEST_F(SettingsScreen, TheSoundSwitchStoresAtOnceAndNoOtherRowTouchesIt) {
    openSettings();
    auto sound = settingCell<ToggleSettingCell>(SettingTypeSound);
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->titleLabel()->text(), "SOUND");
    EXPECT_TRUE(sound->toggle()->isOn()) << "on until switched off";

    tapView(sound->toggle());
    EXPECT_FALSE(sound->toggle()->isOn());
    EXPECT_FALSE(Services::settings()->isSoundEnabled());
    // The choice is written at once, as a bool false under "Sound".
    EXPECT_EQ(kit::UserDefaults::sharedInstance().object("Sound"), kit::Value(false));

    // A toggle change reported for the themes row and a button tap reported for the sound row must
    // both leave sound off.
    settings->toggleValueChangedSettingType(true, SettingTypeThemes);
    settings->buttonTapped(SettingTypeSound);
    EXPECT_FALSE(Services::settings()->isSoundEnabled());

    tapView(sound->toggle());
    EXPECT_TRUE(Services::settings()->isSoundEnabled());
}

// A machine without an audio device: the row says so, its switch is off and cannot be used, and the
// player's choice stays stored for a machine that has one.
TEST_F(SettingsScreen, WithoutAnAudioDeviceTheSoundRowSaysItIsUnavailable) {
    auto& output = kit::AudioOutput::sharedInstance();
    // With the silent sink installed before opening, the row builds in its no-device state.
    output.useSink(std::make_unique<kit::SilentAudioSink>(true));
    openSettings();
    auto sound = settingCell<ToggleSettingCell>(SettingTypeSound);
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->titleLabel()->text(), "SOUND: NO AUDIO DEVICE");
    EXPECT_FALSE(sound->toggle()->isOn());
    EXPECT_FALSE(sound->toggle()->isEnabled());
    picture("sound-unavailable");
    // The switch is disabled, so a tap changes neither the switch nor the stored choice, which is
    // still the default on.
    tapView(sound->toggle());
    EXPECT_FALSE(sound->toggle()->isOn());
    EXPECT_TRUE(Services::settings()->isSoundEnabled()) << "the stored choice is untouched";
    // Restores the output, so later tests get the test driver's sink again.
    output.useSink(nullptr); // the test driver's own again
}

TEST_F(SettingsScreen, TheThemesRowShowsTheCurrentPlayerColoursAndFollowsATheme) {
    openSettings();
    auto row = settingCell<ThemeButtonSettingCell>(SettingTypeThemes);
    ASSERT_TRUE(row);
    auto button = std::dynamic_pointer_cast<VLThemeButton>(row->button());
    ASSERT_TRUE(button);
    auto sheet = StyleSheet::sharedInstance();
    // Before any theme change, the button shows the style sheet's player 1 and player 2 colours.
    EXPECT_EQ(button->mainColor(), *sheet->player1Color());
    EXPECT_EQ(button->secondaryColor(), *sheet->player2Color());

    ThemeHandler::sharedInstance()->setTheme(std::string("3-purple-amber-dark"));
    // The row follows a theme change only after refreshColors; colorNear then accepts small colour
    // differences.
    settings->refreshColors();
    EXPECT_TRUE(test::colorNear(button->mainColor(), *Hexa::colorWithHexaString("#7E5EE0")));
    EXPECT_TRUE(test::colorNear(button->secondaryColor(), *sheet->player2Color()));
}

TEST_F(SettingsScreen, TranslatorCreditsShowOnlyForALanguageThatHasThem) {
    openSettings();
    const double width = settings->tableView()->bounds().size.width;
    // A zero-height row for English; the table may then produce no cell, so the text is checked
    // only if a cell exists.
    EXPECT_EQ(SettingCell::heightForSettingTypeConstraintToWidth(SettingTypeTranslatorCredits, width), 0)
        << "English has no credits";
    if (auto empty = settingCell<TextSettingCell>(SettingTypeTranslatorCredits)) {
        EXPECT_EQ(empty->titleLabel()->text(), "") << "a row of no height may have no cell at all";
    }

    Services::languagesHandler()->setLang(std::string("fr"));
    // The short advance gives the list time to reload for the new language, after which the
    // credits row has a height and a cell.
    advance(0.1);
    EXPECT_GT(SettingCell::heightForSettingTypeConstraintToWidth(SettingTypeTranslatorCredits, width), 0);
    auto credits = settingCell<TextSettingCell>(SettingTypeTranslatorCredits);
    ASSERT_TRUE(credits) << "the list reloads with the language";
    EXPECT_EQ(credits->titleLabel()->text(), "Français : traduction de l’équipe Velmora");
    EXPECT_TRUE(credits->titleLabel()->attributedText()) << "read as the tutorial's markup";
}

// Credits are written in the hint texts' markup: the row shows a marked name in bold, without its
// marks, and measures the text as shown.
TEST_F(SettingsScreen, TranslatorCreditsShowTheirMarkupNotItsMarks) {
    // Replaces the language list with a single French entry; "%@" is filled with the name, and
    // both [..] and (..) are marks that turn the enclosed text bold.
    Services::languagesHandler()->setLanguages({std::make_shared<LanguageSetting>(kit::Dictionary{
        {"lang", "fr"}, {"name", "Français"}, {"translator_credits", "%@ : traduction de [Ann Martin] et de (Bob)"}})});
    Services::languagesHandler()->setLang(std::string("fr"));
    openSettings();
    auto credits = settingCell<TextSettingCell>(SettingTypeTranslatorCredits);
    ASSERT_TRUE(credits);
    const std::string shown = "Français : traduction de Ann Martin et de Bob";
    EXPECT_EQ(credits->titleLabel()->text(), shown);
    const auto& text = credits->titleLabel()->attributedText();
    ASSERT_TRUE(text);
    const auto bold = Fonts::boldTextFontWithSize(TextSettingCell::fontSize());
    // find gives the byte index of each name in the shown text; the font there must be bold, while
    // index 0 at the start of "Français" is not.
    EXPECT_EQ(text->attributesAt(shown.find("Ann")).font, bold);
    EXPECT_EQ(text->attributesAt(shown.find("Bob")).font, bold);
    EXPECT_NE(text->attributesAt(0).font, bold);
    // For each width from 60 to 400 in steps of 4, the row must measure exactly like the unmarked
    // shown text, so the marks take no room.
    for (double width = 60; width <= 400; width += 4)
        EXPECT_EQ(SettingCell::heightForSettingTypeConstraintToWidth(SettingTypeTranslatorCredits, width),
                  TextSettingCell::heightWithTitleConstraintsToWidth(shown, width))
            << "the marks take no room, at " << width;
}

TEST_F(SettingsScreen, RowHeightsFollowTheirCellClass) {
    // Every button row is the medium icon button height plus 16.
    const double buttonRow = VLIconButton::defaultHeight(VLIconButtonSizeMedium) + 16;
    for (SettingType type :
         {SettingTypeReplayTutorial, SettingTypeAbout, SettingTypeThemes, SettingTypeLanguage})
        EXPECT_EQ(SettingCell::heightForSettingTypeConstraintToWidth(type, 300), buttonRow) << type;
    const double sound = SettingCell::heightForSettingTypeConstraintToWidth(SettingTypeSound, 300);
    EXPECT_GT(sound, 12);
    // The sound row's height is a whole number, which is what rounding up with ceil would give.
    EXPECT_EQ(sound, std::ceil(sound));
    // A type that matches no known row is sized as a plain button row.
    EXPECT_EQ(SettingCell::heightForSettingTypeConstraintToWidth(static_cast<SettingType>(9), 300), buttonRow)
        << "an unknown type is a plain button row";
}

// A button row's title is fitted to one line, even a long German one on the small phone.
TEST_F(SettingsScreen, EachButtonRowKeepsItsTitleOnOneLine) {
    // Every device profile with five languages, checking the four button rows each time.
    for (const auto& profile : kit::DeviceProfile::all()) {
        for (const char* language : {"en", "fr", "de", "es", "ja"}) {
            SCOPED_TRACE(profile.name + " " + language);
            // The language is set before the device and settings screen are built, so the screen
            // comes up in that language.
            Services::languagesHandler()->setLang(std::string(language));
            useDevice(profile);
            openSettings();
            // Layout gives each title label its real width, which the one-line measurement below
            // depends on.
            window->layoutIfNeeded();
            for (SettingType type : {SettingTypeReplayTutorial, SettingTypeThemes, SettingTypeAbout,
                                     SettingTypeLanguage}) {
                const auto cell = settingCell<ButtonSettingCell>(type);
                ASSERT_TRUE(cell) << type;
                const auto& label = *cell->button()->titleLabel();
                ASSERT_TRUE(label.attributedText()) << type;
                kit::TextLayoutOptions options;
                // Lays out the label's own attributed text at the label's width; a single line
                // means the title fits without wrapping.
                options.width = label.bounds().size.width;
                EXPECT_EQ(kit::TextLayout(*label.attributedText(), options).lineCount(), 1)
                    << cell->button()->title() << " is " << label.bounds().size.width << " points wide";
            }
            // Only one combination is pictured: German on the small phone.
            if (profile.name == "small-phone" && std::string(language) == "de") picture("small-phone-de");
        }
    }
}

} // namespace
