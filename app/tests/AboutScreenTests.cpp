/*
 * Tests the about screen pushed on top of settings. The tests tap its buttons and check what the
 * recorded link opener was asked to open, given the schemes it reports as openable. They also
 * cover the unlocked-theme flag surviving a reopen, escaping of link parts from deployment
 * settings, the column width and spacing per device, and the credits music.
 */
#include "SettingsTestSupport.h"
#include "app/about/AboutViewController.h"
#include "core/services/Settings.h"
#include "core/services/SoundManager.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/DeploymentSettings.h"
#include "kit/views/ImageView.h"
#include "kit/views/Label.h"
#include "kit/views/ScrollView.h"
#include "ui/buttons/VLIconButton.h"

using namespace velmora;

namespace {

class AboutScreen : public test::SettingsScreenTest {
protected:
    // Settings first, as the player reaches the about screen from there.
    std::shared_ptr<AboutViewController> openAbout() {
        openSettings();
        auto about = std::make_shared<AboutViewController>();
        push(about);
        return about;
    }
};

TEST_F(AboutScreen, TheRateButtonOpensTheStoreAndUnlocksTheHiddenThemeForGood) {
    auto about = openAbout();
    EXPECT_FALSE(about->rateButton()->isSelected());
    EXPECT_TRUE(about->unlockedThemeLabel()->isHidden());
    // The hidden note still takes room, so showing it later must not move the buttons below it.
    const kit::Rect note = about->unlockedThemeLabel()->frame();
    EXPECT_GT(note.size.height, 0) << "the hidden note keeps its place";
    const double afterNote = about->followUsButton()->frame().origin.y;

    tapView(about->rateButton());
    // With no app scheme openable, the rate button falls back to the web page.
    EXPECT_EQ(links->opened, std::vector<std::string>{"https://flathub.org/apps/io.moonfinch.Velmora"})
        << "no store program: the store's web page";
    // The unlock is kept in user defaults, so it outlasts this screen.
    EXPECT_TRUE(kit::UserDefaults::sharedInstance().boolForKey("UnlockSecretThemeKey"));
    EXPECT_TRUE(about->rateButton()->isSelected());
    EXPECT_FALSE(about->unlockedThemeLabel()->isHidden());
    EXPECT_EQ(about->followUsButton()->frame().origin.y, afterNote);

    // Coming back later: still unlocked.
    stack->popViewControllerAnimated(false);
    // Advancing lets the pop finish before a new controller reads the stored flag.
    advance(0.1);
    auto again = std::make_shared<AboutViewController>();
    push(again);
    EXPECT_TRUE(again->rateButton()->isSelected());
    EXPECT_FALSE(again->unlockedThemeLabel()->isHidden());
}

TEST_F(AboutScreen, EachLinkGoesToItsAppWhenItCanElseToItsWebPage) {
    struct Case {
        const char* name;
        std::shared_ptr<VLIconButton> (*button)(const AboutViewController&);
        const char* appScheme;
        const char* app;
        const char* web;
    };
    // Each case pairs a button with the scheme whose openability chooses between app and web link.
    // The website's app and web links are equal, so either choice passes.
    const Case cases[] = {
        {"rate", [](const AboutViewController& a) { return a.rateButton(); }, "appstream",
         "appstream://io.moonfinch.Velmora", "https://flathub.org/apps/io.moonfinch.Velmora"},
        {"follow", [](const AboutViewController& a) { return a.followUsButton(); }, "twitter",
         "twitter://user?screen_name=moonfinchgames", "https://twitter.com/moonfinchgames"},
        {"like", [](const AboutViewController& a) { return a.likeUsButton(); }, "fb",
         "fb://profile/moonfinchgames", "https://www.facebook.com/moonfinchgames"},
        {"website", [](const AboutViewController& a) { return a.tamberloWebsiteButton(); }, "-",
         "https://tamberlo.example", "https://tamberlo.example"},
    };
    auto about = openAbout();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool appInstalled : {false, true}) {
            links->opened.clear();
            // Reset each round: only https is openable, plus the case's scheme in the installed
            // round.
            links->openableSchemes = {"https"};
            if (appInstalled) links->openableSchemes.insert(c.appScheme);
            auto button = c.button(*about);
            // Brought on screen first, as the player would scroll to it.
            about->scrollView()->setContentOffset({0, std::max(0.0, button->frame().origin.y - 100)}, false);
            tapView(button);
            EXPECT_EQ(links->opened, std::vector<std::string>{appInstalled ? c.app : c.web});
        }
    }
}

TEST_F(AboutScreen, MailGoesToTheMailProgramOnlyWhenThereIsOne) {
    auto about = openAbout();
    tapView(about->emailUsButton());
    // Without an openable mailto scheme the tap opens nothing.
    EXPECT_TRUE(links->opened.empty()) << "no mail program: no composer";

    links->openableSchemes.insert("mailto");
    tapView(about->emailUsButton());
    EXPECT_EQ(links->opened, std::vector<std::string>{"mailto:hello@moonfinch.example"});
    // Opening mail neither pushes nor pops a screen.
    EXPECT_EQ(top<AboutViewController>(), about) << "the screen stays as it was";
}

TEST_F(AboutScreen, LinksFromSettingsCannotLeaveTheirPlaceInTheLink) {
    // Values with '&', '=', '/' and a space must come out percent-encoded. Example:
    // "x&screen_name=evil" stays one parameter value and cannot add a second.
    auto settingsJson = kit::DeploymentSettings::fromJson(
        R"({"twitterHandle": "x&screen_name=evil", "facebookPageId": "../../evil", "storeId": "a b"})");
    const auto made = AboutLinks::fromSettings(settingsJson);
    EXPECT_EQ(made.twitterApp, "twitter://user?screen_name=x%26screen_name%3Devil");
    EXPECT_EQ(made.facebookWeb, "https://www.facebook.com/..%2F..%2Fevil");
    EXPECT_EQ(made.storeWeb, "https://flathub.org/apps/a%20b");
}

TEST_F(AboutScreen, TheColumnIsTheScreensWidthLessMarginsOnAPhoneAnd360OnATablet) {
    struct Case {
        kit::DeviceProfile device;
        double width;
    };
    // Phones get their screen width less margins, the tablet a fixed 360-point column.
    const Case cases[] = {{kit::DeviceProfile::smallPhone(), 288},
                          {kit::DeviceProfile::phone(), 343},
                          {kit::DeviceProfile::tablet(), 360}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device.name);
        useDevice(c.device);
        auto about = openAbout();
        EXPECT_EQ(about->defaultWidth(), c.width);
        EXPECT_EQ(about->versionLabel()->frame().size.width, c.width);
        EXPECT_EQ(about->rateButton()->frame().size.width, c.width);
        EXPECT_EQ(about->logoImageView()->frame().origin.y, 24);
        const kit::Rect version = about->versionLabel()->frame();
        // The rate button sits 32 points below the version label, and the scroll content ends 8
        // points below the thanks label.
        EXPECT_EQ(about->rateButton()->frame().origin.y, version.origin.y + version.size.height + 32);
        EXPECT_EQ(about->versionLabel()->text(), "Version " + kit::Bundle::shortVersion());
        const kit::Rect thanks = about->thanksLabel()->frame();
        EXPECT_EQ(about->scrollView()->contentSize().height, thanks.origin.y + thanks.size.height + 8);
    }
}

TEST_F(AboutScreen, TheCreditsMusicPlaysWhileTheScreenIsShownAndOnlyWithSound) {
    auto about = openAbout();
    // The credits start on push. After an animated pop and 2 s they have stopped.
    EXPECT_TRUE(sounds->isPlayingCredits());
    stack->popViewControllerAnimated(true);
    advance(2);
    EXPECT_FALSE(sounds->isPlayingCredits());

    // With sound turned off, showing the screen again starts no credits.
    Services::settings()->setSoundEnabled(false);
    push(std::make_shared<AboutViewController>());
    EXPECT_FALSE(sounds->isPlayingCredits());
}

} // namespace
