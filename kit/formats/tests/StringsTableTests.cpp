/*
 * Tests the strings-table parser. It covers quoted and bare keys and values, block and line
 * comments, escapes including \U units that form surrogate pairs, and duplicate keys. It also
 * covers the same table in UTF-8 with and without a BOM and in UTF-16 of either byte order, empty
 * inputs, and error messages that name the line or the fault.
 */
#include "kit/formats/StringsTable.h"

#include <gtest/gtest.h>
#include <string>

namespace kit {
namespace {

// Emits the byte-order mark for the chosen order, then each UTF-16 unit as two bytes. Characters
// beyond the BMP are already surrogate pairs in the u16string.
std::string utf16(const std::u16string& text, bool bigEndian) {
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t unit : text) {
        char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
        out += bigEndian ? std::string{high, low} : std::string{low, high};
    }
    return out;
}

TEST(StringsTable, ParsesEntriesCommentsAndEscapes) {
    auto table = StringsTable::parse(R"(/* A block comment
   over two lines */
"play" = "Play";   // a line comment
"quote" = "Say \"hi\"\\";
"lines"="one\ntwo\tthree";
"unicode" = "caf\U00E9 \UD83D\UDE00";
bare_key = bare.value;
"semi;colon" = "a = b; c";
"play" = "Play again";
)");
    ASSERT_TRUE(table.ok()) << table.error().message;
    // There are seven entries with play twice, so the later value replaces the earlier one and six
    // keys remain.
    EXPECT_EQ(table->at("play"), "Play again") << "the later entry wins";
    EXPECT_EQ(table->at("quote"), "Say \"hi\"\\");
    EXPECT_EQ(table->at("lines"), "one\ntwo\tthree");
    // \UD83D\UDE00 is a surrogate pair that must join into one emoji.
    EXPECT_EQ(table->at("unicode"), "café 😀");
    EXPECT_EQ(table->at("bare_key"), "bare.value");
    EXPECT_EQ(table->at("semi;colon"), "a = b; c");
    EXPECT_EQ(table->size(), 6u);
}

TEST(StringsTable, ReadsEveryEncodingAlike) {
    const std::u16string text = u"/* c */\n\"k\" = \"d\u00e9j\u00e0 \U0001F600\";\n";
    const std::string expected = "déjà 😀";
    // Plain UTF-8, UTF-8 with the EF BB BF mark, and UTF-16 little- and big-endian must all parse
    // to the same text.
    const std::string inputs[] = {
        "\"k\" = \"déjà 😀\";",
        "\xEF\xBB\xBF\"k\" = \"déjà 😀\";",
        utf16(text, false),
        utf16(text, true),
    };
    for (const auto& input : inputs) {
        auto table = StringsTable::parse(input);
        ASSERT_TRUE(table.ok()) << table.error().message;
        EXPECT_EQ(table->at("k"), expected);
    }
}

TEST(StringsTable, EmptyInputIsAnEmptyTable) {
    // Whitespace alone, a lone comment, or a line comment without a newline each yield no entries
    // and no error.
    for (const char* text : {"", "  \n", "/* only a comment */", "// trailing"}) {
        auto table = StringsTable::parse(text);
        ASSERT_TRUE(table.ok()) << text;
        EXPECT_TRUE(table->empty());
    }
}

TEST(StringsTable, MalformedTablesNameTheLine) {
    const std::pair<const char*, const char*> cases[] = {
        {"\"a\" = \"b\"", "Line 1: expected ';'"},
        {"\"a\" = \"b\";\n\"c\" \"d\";", "Line 2: expected '='"},
        {"\"a\" = \"unterminated;", "unterminated string"},
        {"/* open", "unterminated comment"},
        {"\"a\" = ;", "unexpected character"},
        {"\"a\" = \"\\U12\";", "four hexadecimal digits"},
        {"\"a\" =", "unexpected end"},
    };
    for (auto [text, reason] : cases) {
        auto table = StringsTable::parse(text);
        ASSERT_FALSE(table.ok()) << text;
        EXPECT_NE(table.error().message.find(reason), std::string::npos) << text << " -> " << table.error().message;
    }
    // A UTF-16 mark followed by one byte leaves half a code unit.
    EXPECT_FALSE(StringsTable::parse(std::string("\xFF\xFE\x41", 3)).ok()) << "odd UTF-16 length";
}

} // namespace
} // namespace kit
