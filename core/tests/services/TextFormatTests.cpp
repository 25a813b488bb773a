/*
 * Table test of TextFormat::fill: only %@, %i and their positional n$ forms are replaced, %%
 * becomes %, a missing argument becomes empty, and every other sequence, argument text included,
 * is left as it stands.
 */
#include <gtest/gtest.h>

#include "core/services/TextFormat.h"

using velmora::TextFormat::fill;

TEST(TextFormat, FillsOnlyOurDirectives) {
    struct Case {
        const char* format;
        std::vector<std::string> arguments;
        const char* expected;
    };
    // Positions of zero or too large to parse stay literal text.
    const Case cases[] = {
        {"%@ won!", {"Player 1"}, "Player 1 won!"},
        {"%i games", {"3"}, "3 games"},
        {"%@ vs %@", {"A", "B"}, "A vs B"},
        {"%2$@ before %1$@", {"A", "B"}, "B before A"},
        {"100%% sure", {}, "100% sure"},
        {"%@ and %@", {"only one"}, "only one and "},
        {"%s %n %d %x %", {"ignored"}, "%s %n %d %x %"},        // printf directives stay text
        {"%@", {"%@ %n inside an argument"}, "%@ %n inside an argument"}, // arguments are not formats
        {"%0$@ %9999999999$@", {"A"}, "%0$@ %9999999999$@"},
        {"", {"A"}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(fill(c.format, c.arguments), c.expected) << c.format;
}
