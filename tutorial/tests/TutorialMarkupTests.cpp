// The hint texts' markup.
#include "core/services/Services.h"
#include "tutorial/bubble/TutorialMarkup.h"
#include "ui/style/StyleSheet.h"
#include "ui/text/Fonts.h"

#include <gtest/gtest.h>

using namespace velmora;

namespace {

// Every span must have start at most end and end within the stripped text, so broken markup leaves
// no span pointing past the text.
bool spansLieInsideText(const kit::AttributedString& text) {
    for (const auto& span : text.spans())
        if (span.start > span.end || span.end > text.length()) return false;
    return true;
}

} // namespace

TEST(TutorialMarkup, StylesEachMarkAndRemovesTheMarks) {
    auto styleSheet = StyleSheet::sharedInstance();
    const auto text =
        TutorialMarkup::attributedStringWithTutorialText("Your (tiles) and {tiles} [a] b [c]", 14);
    ASSERT_TRUE(text);
    // All three kinds of mark are removed, along with their brackets.
    EXPECT_EQ(text->string(), "Your tiles and tiles a b c");
    const auto bold = Fonts::boldTextFontWithSize(14);
    // Indexes in the stripped text: 0 is in "Your" (plain), 5 in the first "tiles" (round marks),
    // 15 in the second "tiles" (curly marks), 21 is "a", 23 "b" and 25 "c".
    EXPECT_EQ(text->attributesAt(0).font, Fonts::textFontWithSize(14));
    EXPECT_EQ(text->attributesAt(0).color, styleSheet->textColor());
    EXPECT_EQ(text->attributesAt(5).font, bold);
    EXPECT_EQ(text->attributesAt(5).color, styleSheet->player1Color());
    EXPECT_EQ(text->attributesAt(15).color, styleSheet->player2Color());
    EXPECT_EQ(text->attributesAt(21).font, bold);
    EXPECT_EQ(text->attributesAt(23).font, Fonts::textFontWithSize(14));
    EXPECT_EQ(text->attributesAt(25).font, bold);
    // An empty input yields no text at all.
    EXPECT_FALSE(TutorialMarkup::attributedStringWithTutorialText("", 14));
}

TEST(TutorialMarkup, DrawsBrokenMarkupWithoutItsBadMarks) {
    const struct {
        const char* markup;
        const char* text;
    } cases[] = {
        {"a [b", "a b"},            // never closed
        {"a ] b [c]", "a ] b c"},   // a stray closing mark is text; the pair after it still styles
        {"[a (b) c] d", "a b c d"}, // nested marks
        {"(a] b)", "a b"},          // another kind's closing mark inside
    };
    // Each broken input still gives text with its bad marks dropped and all spans inside it, and
    // isWellFormed rejects it.
    for (const auto& c : cases) {
        const auto text = TutorialMarkup::attributedStringWithTutorialText(c.markup, 14);
        ASSERT_TRUE(text) << c.markup;
        EXPECT_EQ(text->string(), c.text) << c.markup;
        EXPECT_TRUE(spansLieInsideText(*text)) << c.markup;
        EXPECT_FALSE(TutorialMarkup::isWellFormed(c.markup)) << c.markup;
    }
    // Every mark is closed by its own kind here, so this one passes.
    EXPECT_TRUE(TutorialMarkup::isWellFormed("plain, [bold] and (mine)"));
}
