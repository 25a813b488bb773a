/*
 * Tests for Color: reading hex text with fromHex and channelFromHex, writing it back with
 * hexString, and the hue, saturation and brightness of a colour.
 */
#include <gtest/gtest.h>

#include "kit/graphics/Color.h"

using namespace kit;

TEST(ColorHex, ReadsLongFormsAndIgnoresHashes) {
    struct Case {
        const char* text;
        Color expected;
    };
    // Eight digits carry alpha, so "#FFFFFF80" has alpha 0x80, that is 128/255. The "##" case
    // shows that more than one leading hash is skipped.
    const Case cases[] = {
        {"#FFFFFF", Color::white()},
        {"FFFFFF", Color::white()},
        {"##FFFFFF", Color::white()},
        {"#000000", Color::black()},
        {"#FFFFFF80", Color::white().withAlpha(static_cast<float>(128) / 255.0f)},
        {"#ff000000", Color::rgba(1, 0, 0, 0)},
    };
    for (const Case& c : cases) {
        auto color = Color::fromHex(c.text);
        ASSERT_TRUE(color) << c.text;
        EXPECT_EQ(*color, c.expected) << c.text;
    }
}

TEST(ColorHex, ShortFormsRepeatEachDigit) {
    EXPECT_EQ(Color::fromHex("#FFF"), Color::white());
    // "#F008" expands to FF0000 with alpha 88. hexString writes no alpha, so only "#FF0000" comes
    // back.
    EXPECT_EQ(Color::fromHex("#F008")->hexString(), "#FF0000");
    EXPECT_NEAR(Color::fromHex("#F008")->alpha, 0x88 / 255.0, 1e-6);
}

TEST(ColorHex, WrongLengthsGiveNoColour) {
    for (const char* text : {"", "#", "#FFFFF", "#FFFFFFF", "#FFFFFFFFF", "FF"})
        EXPECT_FALSE(Color::fromHex(text)) << text;
}

TEST(ColorHex, ChannelScanStopsAtFirstNonDigit) {
    EXPECT_FLOAT_EQ(Color::channelFromHex("ff"), 1.0f);
    // The scan of "Fz" stops at 'z' and keeps only F, giving 15/255. The scan of "zF" stops at
    // once, giving 0.
    EXPECT_FLOAT_EQ(Color::channelFromHex("Fz"), 15 / 255.0f);
    EXPECT_EQ(Color::channelFromHex("zF"), 0.0);
}

TEST(ColorHex, EveryTwoDigitValueRoundTrips) {
    char text[8];
    for (int v = 0; v < 256; ++v) {
        // Uppercase two-digit channels must survive a read and write unchanged, which proves each
        // of the 256 values maps back to itself.
        std::snprintf(text, sizeof text, "#%02X%02X%02X", v, 255 - v, v / 2);
        EXPECT_EQ(Color::fromHex(text)->hexString(), text);
    }
    EXPECT_EQ(Color::fromHex("#a1b2c3")->hexString(), "#A1B2C3");
}

TEST(ColorHex, WritingIgnoresAlphaAndUsesGreyForAllChannels) {
    EXPECT_EQ(Color::black().hexString(), "#000000");
    // Grey 0.5 is written as 7F, not 80. Its alpha of 0.2 has no effect on the text.
    EXPECT_EQ(Color::gray(0.5, 0.2).hexString(), "#7F7F7F");
}

TEST(Color, HueSaturationBrightness) {
    // Brightness is the largest channel (0.6). Saturation is (max − min)/max = 0.3/0.6 = 0.5. Hue
    // is 0 because red leads, and pure blue sits at 2/3 of the hue circle.
    Color c = Color::rgba(0.6, 0.3, 0.3);
    EXPECT_DOUBLE_EQ(c.brightness(), 0.6);
    EXPECT_DOUBLE_EQ(c.saturation(), 0.5);
    EXPECT_DOUBLE_EQ(c.hue(), 0);
    EXPECT_NEAR(Color::rgba(0, 0, 1).hue(), 2.0 / 3, 1e-12);
    EXPECT_EQ(Color::gray(0.4).saturation(), 0);
}
