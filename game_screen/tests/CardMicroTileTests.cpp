/*
 * Tests the small square of a plays-left row. Its fill and border follow the enabled and
 * highlighted flags and the colour set on it, its frame side picks its corner radius and border
 * width, and only a real change of highlight starts an animation.
 */
#include "CardTestSupport.h"
#include "core/services/Services.h"
#include "game_screen/cards/MicroTileLayer.h"
#include "ui/style/StyleSheet.h"

#include <gtest/gtest.h>

namespace velmora::test {
namespace {

const kit::Color kMicroTilePlayerColor = kit::Color::rgba(0.2, 0.4, 0.9);

using MicroTileTest = CardTest;

TEST_F(MicroTileTest, LooksAsItsFlagsSay) {
    auto neutral = *StyleSheet::sharedInstance()->unfortifiableTileColor();
    struct Case {
        bool enabled, highlighted;
        kit::Color fill, border;
    };
    // A disabled square is a neutral outline whatever its highlight. An enabled one is filled
    // neutral, and only enabled plus highlighted fills with the player's colour.
    for (const Case& c :
         {Case{false, false, kit::Color::clear(), neutral}, Case{false, true, kit::Color::clear(), neutral},
          Case{true, false, neutral, kit::Color::clear()},
          Case{true, true, kMicroTilePlayerColor, kit::Color::clear()}}) {
        auto square = MicroTileLayer::make();
        square->setColor(kMicroTilePlayerColor);
        square->setEnable(c.enabled);
        square->setHighlight(c.highlighted);
        EXPECT_TRUE(colorNear(square->backgroundColor(), c.fill)) << c.enabled << c.highlighted;
        EXPECT_TRUE(colorNear(square->borderColor(), c.border)) << c.enabled << c.highlighted;
    }
}

TEST_F(MicroTileTest, FrameSetsCornerRadiusAndBorderWidth) {
    struct Case {
        double side, radius, border;
    };
    // Radius and border step with the side: 4 and 7 give 1 and 1, 10 gives 2 and 1, 16 gives 2 and
    // 2, and 17 gives 3 and 2.
    for (const Case& c : {Case{4, 1, 1}, Case{7, 1, 1}, Case{10, 2, 1}, Case{16, 2, 2}, Case{17, 3, 2}}) {
        auto square = MicroTileLayer::make();
        square->setFrame({0, 0, c.side, c.side});
        EXPECT_EQ(square->cornerRadius(), c.radius) << c.side;
        EXPECT_EQ(square->borderWidth(), c.border) << c.side;
    }
}

TEST_F(MicroTileTest, OnlyAChangedHighlightPulses) {
    auto square = MicroTileLayer::make();
    square->setHighlight(false);
    EXPECT_FALSE(square->hasAnimations());
    square->setHighlight(true);
    EXPECT_TRUE(square->hasAnimations());
    square->removeAllAnimations();
    // Setting the same highlight again adds no animation.
    square->setHighlight(true);
    EXPECT_FALSE(square->hasAnimations());
}

} // namespace
} // namespace velmora::test
