/*
 * Tests title fitting, title styles, language-based font choice and name variants.
 * TitleText::fittedTitleAttributes takes a measuring callback, so fakeWidth makes the fitting
 * arithmetic exact, while one test measures with real text layout and writes a snapshot.
 * ScreenProfile builds on the fresh-theme fixture and puts the shared screen back to a portrait
 * phone after each test, so a profile change cannot leak into the next one.
 */
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "kit/graphics/Context.h"
#include "kit/text/TextLayout.h"
#include "kit/views/Screen.h"
#include "ui/text/Fonts.h"
#include "ui/text/NameVariants.h"
#include "ui/text/TitleText.h"

using namespace velmora;

namespace {

// A fake measurer: a title is as wide as its letters times its size, plus its gaps times the kerning.
double fakeWidth(const std::string& text, const kit::TextAttributes& a) {
    // Ten letters at size 20 with kerning 6 measure 10·20·0.5 + 9·6 = 154. The kerning optional is
    // dereferenced, so the attributes must always carry one.
    double letters = static_cast<double>(text.size());
    return letters * a.font->size() * 0.5 + (letters - 1) * *a.kerning;
}

struct Fit {
    double kerning;
    double size;
};

// Runs the real fitting with fakeWidth and returns the kerning and size it settled on.
Fit fit(const std::string& text, double start, double maxWidth, double kerning, double minKerning) {
    auto a = TitleText::fittedTitleAttributes(text, start, kit::Color::black(), maxWidth, kerning, minKerning,
                                              fakeWidth);
    EXPECT_TRUE(a && a->font);
    return {*a->kerning, a->font->size()};
}

class ScreenProfile : public test::FreshThemeTest {
protected:
    void TearDown() override {
        kit::Screen::sharedInstance().setProfile(kit::DeviceProfile::phone());
        kit::Screen::sharedInstance().setOrientation(kit::Orientation::Portrait);
        test::FreshThemeTest::TearDown();
    }
};

} // namespace

// The cases expect kerning to drop one point at a time down to minKerning before the size drops
// one point at a time. Width 150: kerning 5 gives 145, which fits. Width 126.5: kerning 4 at size
// 19 gives 131, too wide, while size 18 gives 90 + 36 = 126. When nothing fits, the size stops at
// 9.
TEST(TitleFitting, StepsDownKerningThenSize) {
    // "ABCDEFGHIJ" at size 20: 100 points of letters plus 9 gaps.
    struct Case {
        const char* what;
        double maxWidth;
        double kerning, minKerning;
        Fit expected;
    };
    const Case cases[] = {
        {"fits at once", 200, 6, 4, {6, 20}},
        {"fits exactly", 154, 6, 4, {6, 20}},
        {"one kerning step", 150, 6, 4, {5, 20}},
        {"kerning floor then two sizes", 126.5, 6, 4, {4, 18}},
        {"fits nowhere: main title", 1, 6, 4, {4, 9}},
        {"fits nowhere: subtitle", 1, 2, 1, {1, 9}},
    };
    for (const Case& c : cases) {
        Fit f = fit("abcdefghij", 20, c.maxWidth, c.kerning, c.minKerning);
        EXPECT_EQ(f.kerning, c.expected.kerning) << c.what;
        EXPECT_EQ(f.size, c.expected.size) << c.what;
    }
}

// A start size of 9.5 is kept as it is, while kerning still falls to its minimum.
TEST(TitleFitting, StartsBelowTenAreNeverLowered) {
    Fit f = fit("abcdefghij", 9.5, 1, 6, 4);
    EXPECT_EQ(f.size, 9.5);
    EXPECT_EQ(f.kerning, 4);
}

// The callback sees the upper-cased string, and "straße" grows to "STRASSE", so the text is
// measured after case mapping has changed its length. Absent text gives no attributes.
TEST(TitleFitting, MeasuresTheUpperCasedText) {
    std::string seen;
    TitleText::fittedTitleAttributes(std::string("straße"), 20, std::nullopt, 1000, 6, 4,
                                     [&](const std::string& text, const kit::TextAttributes&) {
                                         seen = text;
                                         return 0.0;
                                     });
    EXPECT_EQ(seen, "STRASSE");
    EXPECT_FALSE(TitleText::mainTitleAttributes(std::nullopt, 20, std::nullopt, 100));
}

// Main titles are upper-cased, use kerning 6 and a size-20 Quicksand font on a phone, and size 30
// on a tablet. Subtitles use kerning 2, and a missing colour stays missing.
TEST_F(ScreenProfile, TitleStylesAndFittedTitlesDrawn) {
    auto main = TitleText::stringWithMainTitleAttributesColor(std::string("new game"), kit::Color::black());
    ASSERT_TRUE(main);
    EXPECT_EQ(main->string(), "NEW GAME");
    auto a = main->attributesAt(0);
    EXPECT_EQ(a.kerning, 6);
    EXPECT_EQ(a.font->name(), "Quicksand-Regular");
    EXPECT_EQ(a.font->size(), 20);
    EXPECT_EQ(TitleText::stringWithSubtitleAttributesColor(std::string("x"), std::nullopt)->attributesAt(0).kerning, 2);
    EXPECT_FALSE(TitleText::stringWithSubtitleAttributesColor(std::string("x"), std::nullopt)->attributesAt(0).color);
    EXPECT_FALSE(TitleText::stringWithMainTitleAttributes(std::nullopt));

    kit::Screen::sharedInstance().setProfile(kit::DeviceProfile::tablet());
    EXPECT_EQ(TitleText::mainTitleAttributesWithFontColor(std::nullopt, std::nullopt).font->size(), 30);
    kit::Screen::sharedInstance().setProfile(kit::DeviceProfile::phone());

    // Real measuring: each fitted title really fits its width.
    const std::pair<const char*, double> titles[] = {
        {"PLAYERS", 300}, {"CHOOSE YOUR OPPONENT", 260}, {"CHOOSE YOUR OPPONENT", 220}};
    // y stacks each drawn title below the previous one with an 8-point gap, over a tinted box as
    // wide as the width it had to fit.
    double y = 8;
    auto sheet = kit::Image::render({320, 200}, 2, [&](kit::Context& c) {
        c.setFillColor(kit::Color::white());
        c.fillRect({0, 0, 320, 200});
        for (auto [title, width] : titles) {
            auto text = TitleText::stringWithMainTitleAttributesMaxWidthColor(std::string(title), width, kit::Color::black());
            ASSERT_TRUE(text);
            kit::TextLayout layout(*text);
            // exactSize is the layout's measured width. It must not exceed the requested maximum.
            EXPECT_LE(layout.exactSize().width, width) << title << " in " << width;
            c.setFillColor(kit::Color::rgba(0.9, 0.9, 1));
            c.fillRect({8, y, width, layout.size().height});
            layout.draw(c, {8, y});
            y += layout.size().height + 8;
        }
    });
    test::writeSnapshot(*sheet, "ui", "fitted-titles");
}

// Only LANGUAGE varies between the cases: LANG is fixed and LC_ALL and LC_MESSAGES are cleared.
// The "fr:ja" case shows that only the first listed language decides, and the title font never
// changes.
TEST_F(ScreenProfile, TextFontsFollowTheSystemLanguage) {
    struct Case {
        const char* language;
        const char* text;
        const char* bold;
    };
    const Case cases[] = {
        {"ja", "HiraKakuProN-W3", "HiraKakuProN-W6"},
        {"ko", "HiraKakuProN-W3", "HiraKakuProN-W6"},
        {"zh_TW", "HiraKakuProN-W3", "HiraKakuProN-W6"},
        {"en_US", "AvenirNext-Medium", "AvenirNext-DemiBold"},
        {"fr:ja", "AvenirNext-Medium", "AvenirNext-DemiBold"},
    };
    setenv("LANG", "en_US.UTF-8", 1);
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    for (const Case& c : cases) {
        setenv("LANGUAGE", c.language, 1);
        EXPECT_EQ(Fonts::textFontName(), c.text) << c.language;
        EXPECT_EQ(Fonts::boldTextFontName(), c.bold) << c.language;
        EXPECT_EQ(Fonts::titleFontName(), "Quicksand-Regular");
        EXPECT_TRUE(Fonts::textFontWithSize(14)) << c.language;
    }
    setenv("LANGUAGE", "ja", 1);
    auto font = Fonts::boldTextFontWithSize(22);
    // Rendering Japanese in the chosen bold font must draw visible pixels.
    kit::TextLayout layout(kit::AttributedString("日本語のテキスト", {font, kit::Color::black()}));
    auto image = kit::Image::render(layout.size(), 2, [&](kit::Context& c) { layout.draw(c, {0, 0}); });
    EXPECT_FALSE(image->isFullyTransparent());
    test::writeSnapshot(*image, "ui", "japanese-bold-text");
    // The variables are removed so later tests see no language left over.
    unsetenv("LANGUAGE");
    unsetenv("LANG");
}

// The "-667h" suffix is added only for the phone profile, in either orientation. The small phone
// and the tablet keep the plain name.
TEST_F(ScreenProfile, ScaledImageNameOnlyOnTheTallPhone) {
    auto& screen = kit::Screen::sharedInstance();
    screen.setProfile(kit::DeviceProfile::phone());
    EXPECT_EQ(NameVariants::scaledImageName("crown"), "crown-667h");
    screen.setOrientation(kit::Orientation::LandscapeLeft);
    EXPECT_EQ(NameVariants::scaledImageName("crown"), "crown-667h");
    screen.setProfile(kit::DeviceProfile::smallPhone());
    EXPECT_EQ(NameVariants::scaledImageName("crown"), "crown");
    screen.setProfile(kit::DeviceProfile::tablet());
    EXPECT_EQ(NameVariants::scaledImageName("crown"), "crown");
}

// invertID inserts "r" before the first dash, or appends it when there is no dash, so "" gives
// "r".
TEST(NameVariants, InvertID) {
    EXPECT_EQ(NameVariants::invertID("a-b-c"), "ar-b-c");
    EXPECT_EQ(NameVariants::invertID("abc-def"), "abcr-def");
    EXPECT_EQ(NameVariants::invertID("abc"), "abcr");
    EXPECT_EQ(NameVariants::invertID(""), "r");
}
