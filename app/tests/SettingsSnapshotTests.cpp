/*
 * Writes PNG pictures of the settings screens for people to look at, asserting nothing: each
 * screen on phone and tablet, each theme on the themes and about screens, and each language on the
 * settings and about screens. Every picture starts from a fresh settings stack, and show pushes
 * the named screen on top of it.
 */
#include "SettingsTestSupport.h"
#include "app/about/AboutViewController.h"
#include "app/settings/LanguageViewController.h"
#include "app/settings/ThemesViewController.h"
#include "core/services/LanguagesHandler.h"
#include "kit/views/ScrollView.h"
#include "ui/style/ThemeHandler.h"

using namespace velmora;

namespace {

// Pictures for people to look at: every screen on phone and tablet, every theme on the themes list
// (which shows them all), and every language on the settings list and the about screen.
class SettingsPictures : public test::SettingsScreenTest {
protected:
    // "settings" matches no branch, so that name pushes nothing and the picture shows the settings
    // list itself.
    void show(const std::string& screen) {
        if (screen == "themes") push(std::make_shared<ThemesViewController>());
        if (screen == "language") push(std::make_shared<LanguageViewController>());
        if (screen == "about") push(std::make_shared<AboutViewController>());
    }
    void background() {
        // Paints the window with the current theme's background, when the style sheet has one, so
        // it is behind the screens in the picture.
        if (auto color = StyleSheet::sharedInstance()->backgroundColor()) window->setBackgroundColor(*color);
    }
};

TEST_F(SettingsPictures, EachScreenOnPhoneAndTablet) {
    const std::pair<const char*, kit::DeviceProfile> devices[] = {{"phone", kit::DeviceProfile::phone()},
                                                                  {"tablet", kit::DeviceProfile::tablet()}};
    for (const auto& [device, profile] : devices) {
        for (const char* screen : {"settings", "themes", "language", "about"}) {
            useDevice(profile);
            openSettings();
            show(screen);
            picture(std::string(screen) + "-" + device);
        }
    }
}

TEST_F(SettingsPictures, EachTheme) {
    // Set before listing themes, so the loop runs over the list as it stands with the secret theme
    // unlocked.
    kit::UserDefaults::sharedInstance().setBool(ThemeHandler::kUnlockSecretThemeKey, true);
    for (const auto& theme : ThemeHandler::sharedInstance()->themes()) {
        ThemeHandler::sharedInstance()->setTheme(theme);
        useDevice(kit::DeviceProfile::phone());
        background();
        openSettings();
        show("themes");
        picture("theme-" + theme);
        // Settings is reopened so the about screen sits directly on settings rather than on the
        // themes screen.
        openSettings();
        show("about");
        picture("theme-" + theme + "-about");
    }
}

TEST_F(SettingsPictures, EachLanguage) {
    for (const auto& language : Services::languagesHandler()->languages()) {
        // Each language from the handler's list is made current before the settings screen is
        // built, so the screen comes up in it.
        Services::languagesHandler()->setLang(language->lang());
        useDevice(kit::DeviceProfile::phone());
        openSettings();
        picture("language-" + language->lang());
        show("about");
        picture("language-" + language->lang() + "-about");
    }
}

} // namespace
