/*
 * Checks the splash screen: star frames scaled from plist entries laid out in a hundred-unit
 * square, the timed tint from the start colours to the theme's, the crown's placement, the stars'
 * twinkle and what the splash hands to the next screen. Fixture tests pick a device, launch and
 * step the clock; the SplashStars tests call the frame functions directly.
 */
#include "app/splash/SplashStars.h"
#include "app/splash/SplashViewController.h"
#include "app/splash/StarLayer.h"
#include "app/tests/AppTestSupport.h"
#include "kit/formats/PropertyList.h"
#include "kit/layers/TransformComponents.h"
#include "ui/style/StyleSheet.h"
#include "ui/style/ThemeHandler.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

namespace velmora::test {
namespace {

using SplashTest = AppTest;

// The phone logo is 128 points and the tablet's 256, so units scale by 1.28 or 2.56: size 9 gives
// 11.52, rounded to 12, and centre (14, 18) gives (17.92, 23.04), rounded to (18, 23), so the
// origin is (12, 17); on the tablet 23.04 rounds to 23 around (36, 46).
TEST_F(SplashTest, StarsScaleFromTheirHundredUnitSquareAndRoundToWholePoints) {
    // The list's first star is at (14, 18) with size 9.
    struct Case {
        kit::DeviceProfile device;
        double logo;
        kit::Rect first;
    };
    for (const auto& [device, logo, first] :
         {Case{kit::DeviceProfile::phone(), 128, {18 - 6, 23 - 6, 12, 12}},
          Case{kit::DeviceProfile::tablet(), 256, {36 - 11.5, 46 - 11.5, 23, 23}}}) {
        useDevice(device);
        EXPECT_EQ(SplashViewController::logoSize(), logo);
        const auto stars = SplashStars::starFramesForLogoSize(logo);
        ASSERT_EQ(stars.size(), 10u);
        EXPECT_EQ(stars.front(), first) << logo;
    }
}

TEST(SplashStars, EntriesReadAsTheirPointsAndSizesWithGapsFilledByZero) {
    // 10 units of 128 points are 12.8 points: rounded to 13, centred on (64, 64).
    const auto list = kit::PropertyList::read(std::string_view(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><array>"
        "<dict><key>position</key><string>{50, 50}</string><key>size</key><real>10</real></dict>"
        "<dict><key>size</key><real>4</real></dict>"
        "<dict><key>position</key><string>{25,75}</string></dict>"
        "<dict><key>position</key><string>nowhere</string><key>size</key><integer>2</integer></dict>"
        "<string>not a star</string>"
        "</array></plist>"));
    ASSERT_TRUE(list);
    // A missing position reads as (0, 0): size 4 scales to 5.12, rounded to 5, origin −2.5; a
    // missing size gives a zero rect at (32, 96); the unreadable "nowhere" also reads as (0, 0)
    // with size 2.56 rounded to 3; the string entry is dropped, so five entries give four stars.
    const auto stars = SplashStars::starFramesFromListForLogoSize(list.value(), 128);
    ASSERT_EQ(stars.size(), 4u);
    EXPECT_EQ(stars[0], (kit::Rect{64 - 6.5, 64 - 6.5, 13, 13}));
    EXPECT_EQ(stars[1], (kit::Rect{-2.5, -2.5, 5, 5}));
    EXPECT_EQ(stars[2], (kit::Rect{32, 96, 0, 0}));
    EXPECT_EQ(stars[3], (kit::Rect{-1.5, -1.5, 3, 3}));
    // A value that is not an array gives no stars.
    EXPECT_TRUE(SplashStars::starFramesFromListForLogoSize(kit::Value(std::string("x")), 128).empty());
}

// At 0.9 seconds the background is still the start colour, the logo fully shown and the crown
// hidden; by 1.5 seconds the background matches the theme and the logo and title present
// re-coloured contents unlike their model contents; the first sound played is "splash".
TEST_F(SplashTest, LogoTitleAndBackgroundTurnToTheThemeBetweenOneAndOnePointFourSeconds) {
    launch();
    const auto splash = delegate->splashViewController();
    const auto startBackground = SplashViewController::startBackgroundColor();
    advance(0.9);
    EXPECT_TRUE(colorNear(splash->view()->layer()->presentation().backgroundColor, startBackground));
    EXPECT_EQ(splash->logoContainer()->layer()->presentation().opacity, 1);
    EXPECT_EQ(splash->crown()->presentation().opacity, 0) << "the crown pops in later";
    snapshot("splash-mid");
    advance(0.6);
    const auto theme = StyleSheet::sharedInstance()->backgroundColor();
    ASSERT_TRUE(theme);
    EXPECT_TRUE(colorNear(splash->view()->layer()->presentation().backgroundColor, *theme));
    // The re-coloured images stay once the tint has run.
    EXPECT_NE(splash->moonfinchLogo()->presentation().contents, splash->moonfinchLogo()->contents());
    EXPECT_NE(splash->titleLayer()->presentation().contents, splash->titleLayer()->contents());
    advance(0.5);
    snapshot("splash-tinted");
    EXPECT_EQ(sounds->names.front(), "splash");
}

TEST_F(SplashTest, CrownSitsRotatedAtItsShareOfTheLogoAndStarsTwinkle) {
    launch();
    window()->updateIfNeeded();
    const auto splash = delegate->splashViewController();
    // On the default device the crown sits at (50, 45) with 48-point bounds, rotated by −0.35.
    EXPECT_EQ(splash->crown()->position(), (kit::Point{50, 45}));
    EXPECT_EQ(splash->crown()->bounds().size, (kit::Size{48, 48}));
    EXPECT_NEAR(kit::TransformComponents::decompose(splash->crown()->transform()).rotation, -0.35, 1e-6);
    // Each star's brightness goes up and down between 0.4 and 1 while the splash shows.
    ASSERT_FALSE(splash->stars().empty());
    // Records each star's lowest and highest presented opacity over 30 steps of 0.05 seconds (1.5
    // seconds); each must dip below 0.6 without going under 0.39, and rise above 0.9.
    std::vector<double> dimmest(splash->stars().size(), 1), brightest(splash->stars().size(), 0);
    for (int step = 0; step < 30; ++step) {
        advance(0.05);
        for (std::size_t i = 0; i < splash->stars().size(); ++i) {
            const double opacity = splash->stars()[i]->presentation().opacity;
            dimmest[i] = std::min(dimmest[i], opacity);
            brightest[i] = std::max(brightest[i], opacity);
        }
    }
    for (std::size_t i = 0; i < splash->stars().size(); ++i) {
        EXPECT_GE(dimmest[i], 0.39) << "star " << i;
        EXPECT_LT(dimmest[i], 0.6) << "star " << i << " never dims";
        EXPECT_GT(brightest[i], 0.9) << "star " << i << " never shines";
    }
    // The 128-point logo is centred on a 375-point width: (375 − 128) / 2 = 123.5, rounded to 124.
    const auto frame = splash->logoContainer()->frame();
    EXPECT_EQ(frame.size, (kit::Size{128, 128}));
    EXPECT_EQ(frame.x(), std::round((375 - 128) * 0.5));
}

TEST_F(SplashTest, TheSplashHandsNoInformationToTheScreenAfterIt) {
    launch();
    // The splash must answer false, handing nothing forward to the next screen.
    EXPECT_FALSE(delegate->splashViewController()->willTransitionForward(false, 0.4, std::nullopt));
}

} // namespace
} // namespace velmora::test
