/*
 * Tests for font lookup and metrics and for TextLayout measuring, wrapping, line limits, Japanese
 * line breaking and drawing. Drawing tests render into images, judge the result by the opaque
 * pixels' bounds or by counting coloured pixels, and write PNG snapshots into a "text" folder
 * under the build's snapshot directory. The local font helper records a failure when a name gives
 * no font but returns the system font, so the rest of a test still runs.
 */
#include "kit/graphics/Context.h"
#include "kit/text/Font.h"
#include "kit/text/TextLayout.h"

#include <cairo.h>
#include <filesystem>
#include <gtest/gtest.h>

using namespace kit;

namespace {

// The "text" folder is created first, so writing into a fresh snapshot directory does not fail.
void writeSnapshot(const Image& image, const std::string& name) {
    std::filesystem::path dir = std::filesystem::path(VELMORA_SNAPSHOT_DIR) / "text";
    std::filesystem::create_directories(dir);
    image.writePNG(dir / (name + ".png"));
}

// The box of pixels that are not transparent, in points.
Rect inkBounds(const Image& image) {
    // The box starts inverted, with minimums at the image size and maximums at -1, so the first
    // pixel over 0.1 alpha sets all four; x1 stays -1 only when no pixel qualifies.
    int x0 = image.pixelWidth(), y0 = image.pixelHeight(), x1 = -1, y1 = -1;
    for (int y = 0; y < image.pixelHeight(); ++y)
        for (int x = 0; x < image.pixelWidth(); ++x)
            if (image.pixel(x, y).alpha > 0.1) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    // An image with no ink gives an empty rect.
    if (x1 < 0) return {};
    double s = image.scale();
    // x1 and y1 are the last inked pixels, so the +1 makes the span inclusive; dividing by the
    // scale turns pixels into points. For example, at scale 2 ink in pixel columns 20 to 39 gives
    // x 10 and width 10.
    return {x0 / s, y0 / s, (x1 + 1 - x0) / s, (y1 + 1 - y0) / s};
}

// A missing font fails the current test, but the system font of the same size is returned so the
// remaining checks still run.
Font font(const char* name, double size) {
    auto f = Font::named(name, size);
    EXPECT_TRUE(f) << name;
    return f.value_or(Font::system(size));
}

} // namespace

// Each name must resolve to the listed family and weight. An unknown name gives no font, and a
// name registered to a family that is not installed gives none either.
TEST(FontRegistry, GameNamesMapToInstalledFaces) {
    struct Case {
        const char* name;
        FontFace face;
    };
    const Case cases[] = {
        {"Quicksand-Regular", {"Quicksand", 400}}, {"AvenirNext-Medium", {"Lato", 500}},
        {"AvenirNext-DemiBold", {"Lato", 600}},    {"HiraKakuProN-W3", {"IPAGothic", 400}},
        {"HiraKakuProN-W6", {"IPAGothic", 700}},
    };
    for (const Case& c : cases) {
        auto f = Font::named(c.name, 10);
        ASSERT_TRUE(f) << c.name;
        EXPECT_EQ(f->face(), c.face) << c.name;
    }
    EXPECT_FALSE(Font::named("Helvetica-Imaginary", 10));
    // This registration goes into the shared registry, so it stays for the rest of the test
    // process.
    FontRegistry::sharedInstance().registerName("Missing-Face", {"No Such Family Anywhere", 400});
    EXPECT_FALSE(Font::named("Missing-Face", 10)) << "a family that is not installed gives no font";
}

// Cap height must scale exactly with size (within 1e-6), while line height only has to be within
// 0.05 of double. A line must be at least as tall as ascender plus descender.
TEST(Font, MetricsScaleWithSize) {
    Font small = font("AvenirNext-Medium", 10);
    Font big = small.withSize(20);
    EXPECT_GT(small.capHeight(), 5);
    EXPECT_LT(small.capHeight(), small.ascender());
    EXPECT_NEAR(big.capHeight(), 2 * small.capHeight(), 1e-6);
    EXPECT_NEAR(big.lineHeight(), 2 * small.lineHeight(), 0.05);
    EXPECT_GE(small.lineHeight(), small.ascender() + small.descender() - 0.01);
}

// A kerning of 6 is added between neighbouring letters, so five letters gain 4 × 6 = 24 points of
// width, and the height does not change.
TEST(TextLayout, KerningWidensByGapsBetweenCharacters) {
    Font title = font("Quicksand-Regular", 20);
    Size plain = TextLayout(AttributedString("ABCDE", {title, {}, 0.0})).exactSize();
    Size kerned = TextLayout(AttributedString("ABCDE", {title, {}, 6.0})).exactSize();
    EXPECT_NEAR(kerned.width - plain.width, 4 * 6, 0.5) << "four gaps between five letters";
    EXPECT_EQ(kerned.height, plain.height);
}

// size() must be exactly the ceiling of exactSize(), and a one-line layout is one font line height
// tall.
TEST(TextLayout, SizeIsRoundedUpAndOneLineTallForOneLine) {
    Font text = font("AvenirNext-Medium", 15);
    TextLayout layout(AttributedString("Rounded", {text}));
    Size exact = layout.exactSize();
    Size size = layout.size();
    EXPECT_EQ(size.width, std::ceil(exact.width));
    EXPECT_EQ(size.height, std::ceil(exact.height));
    EXPECT_NEAR(exact.height, text.lineHeight(), 0.01);
    EXPECT_EQ(layout.lineCount(), 1);
}

// Width 80 forces more than two lines, each one font line tall. The same text limited to two lines
// with tail truncation must then keep exactly two lines.
TEST(TextLayout, WrapsAtAWidthAndLimitsLines) {
    Font text = font("AvenirNext-Medium", 15);
    AttributedString words("one two three four five six seven eight nine ten", {text});
    TextLayoutOptions options;
    options.width = 80;
    TextLayout wrapped(words, options);
    EXPECT_GT(wrapped.lineCount(), 2);
    EXPECT_LE(wrapped.exactSize().width, 80);
    EXPECT_NEAR(wrapped.exactSize().height, wrapped.lineCount() * text.lineHeight(), 0.5);
    options.maxLines = 2;
    options.lineBreak = LineBreakMode::TruncateTail;
    TextLayout limited(words, options);
    EXPECT_EQ(limited.lineCount(), 2);
    EXPECT_NEAR(limited.exactSize().height, 2 * text.lineHeight(), 0.5);
}

TEST(TextLayout, JapaneseKeepsAKatakanaWordOnOneLine) {
    Font text = font("HiraKakuProN-W3", 16);
    // Measures a string laid out without a width, so it stays on one line.
    auto widthOf = [&](const char* s) { return TextLayout(AttributedString(s, {text})).exactSize().width; };
    // Room for the sentence up to inside its katakana word: the word moves down whole, also when the room
    // ends right after its first kana ("player", "tile").
    const struct {
        const char* sentence;
        const char* room;
        const char* firstLine;
    } cases[] = {
        {"テーマはダーク", "テーマはダー", "テーマは"},
        {"わたしたちのプレイヤー", "わたしたちのプ", "わたしたちの"},
        {"あなたのタイルは", "あなたのタ", "あなたの"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sentence);
        TextLayoutOptions options;
        // The width fits the sentence up to the middle of its katakana word, plus 1 point so
        // rounding does not drop the last kana. The wrap must then come before the word: two
        // lines, with the first no wider than the text before the word.
        options.width = widthOf(c.room) + 1;
        TextLayout wrapped(AttributedString(c.sentence, {text}), options);
        EXPECT_EQ(wrapped.lineCount(), 2);
        EXPECT_LE(wrapped.exactSize().width, widthOf(c.firstLine) + 1);
    }
}

// At scales 1, 2 and 3 the text is drawn with a 10-point margin. Its ink must stay within half a
// point of the measured box, cover nearly its full width, sit on the first baseline and reach up
// to the cap height. Only the scale-2 image is saved.
TEST(TextLayout, DrawsWithinTheMeasuredBoxAtEveryScale) {
    Font title = font("Quicksand-Regular", 20);
    AttributedString s("KING TAKEN", {title, Color::black(), 4.0});
    for (double scale : {1.0, 2.0, 3.0}) {
        TextLayout layout(s);
        Size size = layout.size();
        auto image = Image::render({size.width + 20, size.height + 20}, scale,
                                   [&](Context& c) { layout.draw(c, {10, 10}); });
        Rect ink = inkBounds(*image);
        if (scale == 2) writeSnapshot(*image, "measured-title");
        EXPECT_GE(ink.minX(), 10 - 0.5) << scale;
        EXPECT_LE(ink.maxX(), 10 + size.width + 0.5) << scale;
        EXPECT_GT(ink.width(), size.width - 4) << "the ink spans the measured width at scale " << scale;
        double baseline = 10 + layout.firstBaseline();
        // The tolerance 1/scale is one device pixel expressed in points.
        EXPECT_NEAR(ink.maxY(), baseline, 1 / scale + 0.1) << "capitals sit on the baseline at scale " << scale;
        EXPECT_NEAR(ink.minY(), baseline - title.capHeight(), 1 / scale + 0.3) << "capitals reach the cap height";
    }
}

// The base text is red and the four characters starting at index 4 are made blue. Japanese text in
// another font and in black is then appended.
TEST(TextLayout, ColoursByRangeAndJapaneseFallback) {
    Font text = font("AvenirNext-Medium", 20);
    AttributedString s("Red blue ", {text, Color::rgba(1, 0, 0)});
    s.addAttributes({{}, Color::rgba(0, 0, 1), {}}, 4, 4);
    s.append(AttributedString("日本語", {font("HiraKakuProN-W3", 20), Color::black()}));
    TextLayout layout(s);
    auto image = Image::render(layout.size(), 2, [&](Context& c) { layout.draw(c, {0, 0}); });
    writeSnapshot(*image, "ranges-and-japanese");
    int reds = 0, blues = 0, darks = 0;
    for (int y = 0; y < image->pixelHeight(); ++y)
        for (int x = 0; x < image->pixelWidth(); ++x) {
            Color p = image->pixel(x, y);
            // Only nearly opaque pixels are counted, so antialiased edges do not blur the colour
            // counts.
            if (p.alpha < 0.9) continue;
            reds += p.red > 0.9 && p.blue < 0.1;
            blues += p.blue > 0.9 && p.red < 0.1;
            darks += p.red < 0.1 && p.blue < 0.1;
        }
    EXPECT_GT(reds, 50);
    EXPECT_GT(blues, 50);
    EXPECT_GT(darks, 200) << "the Japanese glyphs are drawn";
}
