/*
 * Tests appendUtf8 across the one- to four-byte encodings, and utf16ToUtf8 joining surrogate pairs
 * and replacing unpaired halves.
 */
#include "kit/foundation/Utf8.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Feeds the units to utf16ToUtf8 through its index callback.
std::string fromUnits(const std::vector<uint16_t>& units) {
    return kit::utf16ToUtf8(units.size(), [&](size_t i) -> uint32_t { return units[i]; });
}

TEST(Utf8, EncodesEveryWidthAndReplacesWhatIsNotACharacter) {
    struct Case { uint32_t code; std::string bytes; };
    // 0xD800 and 0xDFFF bound the surrogate range and 0x110000 is one past the last code point, so
    // all three get the same three-byte replacement.
    const Case cases[] = {
        {0x41, "A"},
        {0xE9, "\xC3\xA9"},
        {0x20AC, "\xE2\x82\xAC"},
        {0x1F600, "\xF0\x9F\x98\x80"},
        {0xD800, "\xEF\xBF\xBD"},
        {0xDFFF, "\xEF\xBF\xBD"},
        {0x110000, "\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        std::string out;
        kit::appendUtf8(out, c.code);
        EXPECT_EQ(out, c.bytes) << std::hex << c.code;
    }
}

TEST(Utf8, JoinsSurrogatePairsAndReplacesLoneHalves) {
    EXPECT_EQ(fromUnits({0xD83D, 0xDE00}), "\xF0\x9F\x98\x80");
    // A high half followed by a unit that is not a low half yields one replacement and then that
    // unit; reversed halves give two replacements, and a high half at the end is replaced as well.
    EXPECT_EQ(fromUnits({0xD83D, 0x41}), "\xEF\xBF\xBD" "A");
    EXPECT_EQ(fromUnits({0xDE00, 0xD83D}), "\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(fromUnits({0x41, 0xD83D}), "A\xEF\xBF\xBD");
    EXPECT_EQ(fromUnits({}), "");
}

}  // namespace
