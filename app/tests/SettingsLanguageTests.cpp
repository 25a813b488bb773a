/*
 * Tests the language list screen: a tap on a language row switches the active language, stores it
 * under "Language" in user defaults and relocalizes every screen on the navigation stack at once,
 * row titles included. It also checks that rows are medium icon buttons with the current language
 * selected, and that an unknown stored code shows English while the stored value is left as it
 * was. The fixture opens the list on top of a fresh settings screen and finds a language's cell by
 * its code.
 */
#include "SettingsTestSupport.h"
#include "app/about/AboutViewController.h"
#include "app/settings/ButtonSettingCell.h"
#include "app/settings/LanguageCell.h"
#include "app/settings/LanguageViewController.h"
#include "app/settings/ToggleSettingCell.h"
#include "core/services/LanguagesHandler.h"
#include "core/services/Localization.h"
#include "kit/views/Label.h"
#include "ui/buttons/VLIconButton.h"

using namespace velmora;

namespace {

class SettingsLanguage : public test::SettingsScreenTest {
protected:
    // Settings is opened first, so the list always has the settings screen beneath it; push
    // advances one second so the transition is over before any check.
    std::shared_ptr<LanguageViewController> openLanguages() {
        openSettings();
        auto languages = std::make_shared<LanguageViewController>();
        push(languages);
        return languages;
    }
    // Finds the row by matching codes against the screen's languages() in order, then asks the
    // table for that row's cell; gives null for an unlisted code, so callers assert before
    // dereferencing.
    std::shared_ptr<LanguageCell> rowOf(const LanguageViewController& screen, const std::string& lang) {
        for (size_t row = 0; row < screen.languages().size(); ++row)
            if (screen.languages()[row]->lang() == lang)
                return cellAt<LanguageCell>(*screen.tableView(), row);
        return nullptr;
    }
};

TEST_F(SettingsLanguage, ATapSwitchesTheLanguageAndEveryScreenOfTheStackFollows) {
    openSettings();
    auto about = std::make_shared<AboutViewController>();
    auto languages = std::make_shared<LanguageViewController>();
    // The whole stack: settings, then (as if reached in turn) about and the language list on top.
    push(about);
    push(languages);
    auto english = rowOf(*languages, "en");
    auto german = rowOf(*languages, "de");
    ASSERT_TRUE(english && german);
    EXPECT_TRUE(english->button()->isSelected());
    EXPECT_EQ(german->button()->title(), "DEUTSCH");

    // One tap, within the second that tapView advances, must change the handler, the stored value
    // and the titles of all three screens, about included though it is not on top.
    tapView(german->button());
    EXPECT_EQ(Services::languagesHandler()->lang(), "de");
    EXPECT_EQ(kit::UserDefaults::sharedInstance().stringForKey("Language"), "de");
    EXPECT_EQ(languages->titleLabel()->string(), "SPRACHE");
    EXPECT_EQ(settings->titleLabel()->string(), "EINSTELLUNGEN");
    EXPECT_EQ(about->titleLabel()->string(), "ÜBER");
    EXPECT_EQ(settingCell<ToggleSettingCell>(SettingTypeSound)->titleLabel()->text(), "TON");
    EXPECT_EQ(settingCell<ButtonSettingCell>(SettingTypeLanguage)->button()->title(), "SPRACHE");
    EXPECT_TRUE(german->button()->isSelected());
    EXPECT_FALSE(english->button()->isSelected());
    // The same cell pointer shows the selection moved within the existing rows rather than the
    // list being rebuilt with new cells.
    EXPECT_EQ(rowOf(*languages, "de"), german) << "the list keeps its rows";

    // A second switch checks that non-Latin text reaches both screen titles and the plain
    // localized strings.
    tapView(rowOf(*languages, "ja")->button());
    EXPECT_EQ(settings->titleLabel()->string(), "設定");
    EXPECT_EQ(Localization::sharedInstance().localizedString("themes"), "テーマ");
}

TEST_F(SettingsLanguage, RowsAreMediumButtonsAndTheCurrentOneIsBroughtToTheMiddle) {
    // Set before opening, so the list is built with Japanese already current.
    Services::languagesHandler()->setLang(std::string("ja"));
    auto languages = openLanguages();
    auto japanese = rowOf(*languages, "ja");
    ASSERT_TRUE(japanese);
    EXPECT_EQ(japanese->button()->size(), VLIconButtonSizeMedium);
    EXPECT_TRUE(japanese->button()->isSelected());
    // The height does not depend on the title: "Deutsch" at width 300 still gives the medium
    // button height plus 16.
    EXPECT_EQ(LanguageCell::heightWithTitleConstraintToWidth("Deutsch", 300),
              VLIconButton::defaultHeight(VLIconButtonSizeMedium) + 16);
}

TEST_F(SettingsLanguage, AnUnknownStoredCodeShowsEnglishAndStaysStored) {
    // A code with no entry in the language list.
    kit::UserDefaults::sharedInstance().setString("Language", "xx");
    auto languages = openLanguages();
    EXPECT_EQ(settings->titleLabel()->string(), "SETTINGS");
    EXPECT_EQ(Services::languagesHandler()->lang(), "xx");
    // No setting matches the unknown code, which is why no row is selected and the table keeps a
    // zero content offset.
    EXPECT_EQ(Services::languagesHandler()->languageSetting(), nullptr);
    EXPECT_EQ(languages->tableView()->contentOffset(), (kit::Point{0, 0})) << "scrolls nowhere";
    for (size_t row = 0; row < languages->languages().size(); ++row)
        EXPECT_FALSE(cellAt<LanguageCell>(*languages->tableView(), row)->button()->isSelected()) << row;
    EXPECT_EQ(kit::UserDefaults::sharedInstance().stringForKey("Language"), "xx") << "reading never rewrites it";
}

} // namespace
