/*
 * Checks that every setting survives a restart by running two tests in separate child processes
 * that share one VELMORA_HOME, so only what is on disk carries over. SettingsRelaunch respawns
 * this executable twice with a gtest filter: first FirstChangesEverySetting, which turns sound
 * off, picks a theme, taps rate and chooses Spanish, then ThenFindsThemAsTheyWereLeft, which reads
 * them all back. SettingsLaunch tests skip unless the marker variable is set, so they run only as
 * children. A child that passes writes "<test>.done" into the home, and the parent requires that
 * file as well as exit code 0.
 */
#include "SettingsTestSupport.h"
#include "app/about/AboutViewController.h"
#include "app/settings/LanguageCell.h"
#include "app/settings/LanguageViewController.h"
#include "app/settings/ThemeCell.h"
#include "app/settings/ThemesViewController.h"
#include "app/settings/ToggleSettingCell.h"
#include "core/services/LanguagesHandler.h"
#include "core/services/Localization.h"
#include "core/services/Settings.h"
#include "kit/views/Switch.h"
#include "ui/buttons/VLIconButton.h"
#include "ui/style/Hexa.h"
#include "ui/style/ThemeHandler.h"

#include <algorithm>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>

// The parent's environment, copied into each child by launch.
extern char** environ;

using namespace velmora;

namespace {

// Set only in a child's environment; its presence is what lets SettingsLaunch tests run.
constexpr const char* kLaunchMarker = "VELMORA_SETTINGS_LAUNCH";

// Each launch is a process of its own over one VELMORA_HOME, so nothing but the files on disk
// carries over, as between two runs of the game.
class SettingsLaunch : public test::SettingsScreenTest {
protected:
    // The base SetUp is not called, so clearSettings never runs here and the second launch sees
    // the "Sound", "Language" and "theme" values the first one stored.
    void SetUp() override {
        // Without the marker this is a direct gtest run, not a child launch, so the test skips.
        if (!std::getenv(kLaunchMarker)) GTEST_SKIP() << "run by SettingsRelaunch only";
        setenv("LANGUAGE", "en", 1);
        Services::replace<SoundManager>(sounds);
        useDevice(kit::DeviceProfile::phone());
        kit::Application::sharedInstance().setLinkOpener(links);
        openSettings();
    }
    // The base TearDown is not called either, so nothing stored is cleared when a child exits.
    void TearDown() override {
        // Tells the parent that this launch really ran its test to the end.
        if (!HasFailure()) {
            // The file name is the bare test name, matching the path the parent checks: home /
            // (test + ".done").
            const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
            std::ofstream(std::filesystem::path(std::getenv("VELMORA_HOME")) /
                          (std::string(info->name()) + ".done"));
        }
        stack.reset();
        settings.reset();
        window.reset();
        host.reset();
        Services::replace<SoundManager>(nullptr);
        kit::Application::sharedInstance().setLinkOpener(nullptr);
    }
    // Scans section 0 by the table's own row count and returns the first cell that is of type Cell
    // and satisfies match; null when none does.
    template <class Cell, class Screen, class Match>
    std::shared_ptr<Cell> rowWhere(const Screen& screen, Match match) {
        for (size_t row = 0; row < screen.tableView()->numberOfRowsInSection(0); ++row)
            if (auto cell = cellAt<Cell>(*screen.tableView(), row); cell && match(*cell)) return cell;
        return nullptr;
    }
};

TEST_F(SettingsLaunch, FirstChangesEverySetting) {
    tapView(settingCell<ToggleSettingCell>(SettingTypeSound)->toggle());

    auto themes = std::make_shared<ThemesViewController>();
    push(themes);
    tapView(
        rowWhere<ThemeCell>(*themes, [](ThemeCell& c) { return c.theme() == "2-blue-red-light"; })->button());
    // Popped without animation, so the next push starts from settings alone on the stack.
    stack->popViewControllerAnimated(false);

    auto about = std::make_shared<AboutViewController>();
    push(about);
    // The second launch expects this rate tap to show as a selected rate button.
    tapView(about->rateButton());
    stack->popViewControllerAnimated(false);

    auto languages = std::make_shared<LanguageViewController>();
    push(languages);
    tapView(rowWhere<LanguageCell>(*languages, [](LanguageCell& c) {
                return c.language()->lang() == "es";
            })->button());
    EXPECT_EQ(settings->titleLabel()->string(), "AJUSTES");
}

TEST_F(SettingsLaunch, ThenFindsThemAsTheyWereLeft) {
    EXPECT_FALSE(Services::settings()->isSoundEnabled());
    EXPECT_FALSE(settingCell<ToggleSettingCell>(SettingTypeSound)->toggle()->isOn());
    EXPECT_EQ(settingCell<ToggleSettingCell>(SettingTypeSound)->titleLabel()->text(), "SONIDO");

    EXPECT_EQ(settings->titleLabel()->string(), "AJUSTES");
    EXPECT_EQ(Localization::sharedInstance().localizedString("about"), "Acerca de");

    EXPECT_EQ(ThemeHandler::sharedInstance()->theme(), std::optional<std::string>("2-blue-red-light"));
    EXPECT_TRUE(test::colorNear(settings->view()->backgroundColor(), *Hexa::colorWithHexaString("#F4F6FA")));

    auto about = std::make_shared<AboutViewController>();
    push(about);
    EXPECT_TRUE(about->rateButton()->isSelected());
    EXPECT_FALSE(sounds->isPlayingCredits()) << "sound is off";
    auto offered = ThemesViewController().themes();
    EXPECT_NE(std::find(offered.begin(), offered.end(), ThemeHandler::kHiddenTheme), offered.end());
}

// Runs one SettingsLaunch test in a child of this same executable, found via /proc/self/exe, and
// returns its exit code; -1 if spawning fails or the child does not exit normally, for instance
// when killed by a signal.
int launch(const std::string& test, const std::string& home) {
    const std::string filter = "--gtest_filter=SettingsLaunch." + test;
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry)
        if (std::string_view(*entry).rfind("VELMORA_HOME=", 0) != 0) environment.emplace_back(*entry);
    environment.push_back("VELMORA_HOME=" + home);
    environment.push_back(std::string(kLaunchMarker) + "=1");
    // envp points into the strings held by environment, which must stay alive until posix_spawn
    // returns.
    std::vector<char*> envp;
    for (auto& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string self = "/proc/self/exe";
    std::vector<char*> argv{self.data(), const_cast<char*>(filter.c_str()), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(SettingsRelaunch, EverySettingHoldsInTheNextLaunchWithTheSameHome) {
    const char* base = std::getenv("VELMORA_HOME");
    // Falls back to a fixed folder when VELMORA_HOME is unset; the "/relaunch" subfolder keeps
    // these runs apart from other tests' files.
    const std::string home = std::string(base ? base : "/tmp/velmora-settings") + "/relaunch";
    // Cleared first, so the first launch starts as a first run with nothing stored and no stale
    // ".done" files.
    std::filesystem::remove_all(home);
    for (const char* test : {"FirstChangesEverySetting", "ThenFindsThemAsTheyWereLeft"}) {
        ASSERT_EQ(launch(test, home), 0) << test;
        // A skipped child also exits 0, so only the ".done" file proves the test actually ran to
        // the end.
        ASSERT_TRUE(std::filesystem::exists(std::filesystem::path(home) / (std::string(test) + ".done")))
            << test;
    }
}

} // namespace
