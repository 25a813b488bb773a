/*
 * Checks the JSON reader and writer. The tests cover every value kind, a write-then-parse round
 * trip in compact and pretty form, and the fixed text chosen for data, dates and non-finite
 * doubles. They also check that malformed input, including very deep nesting, comes back as an
 * error value and not as an exception.
 */
#include "kit/formats/Json.h"

#include <gtest/gtest.h>
#include <limits>
#include <string>

namespace kit {
namespace {

TEST(Json, ParsesEveryKind) {
    auto parsed = Json::parse(R"({"n": null, "t": true, "i": -12, "big": 18446744073709551615, "d": 2.5,
                                  "s": "caf\u00e9 \ud83d\ude00", "a": [1, [2]], "o": {"k": "v"}})");
    ASSERT_TRUE(parsed.ok()) << parsed.error().message;
    const Value& v = *parsed;
    EXPECT_TRUE(v["n"].isNull());
    EXPECT_EQ(v["t"], Value(true));
    EXPECT_TRUE(v["i"].isInt());
    EXPECT_EQ(v["i"].asInt(), -12);
    // UINT64_MAX does not fit a signed 64-bit integer, so it must read back as an unsigned value.
    EXPECT_TRUE(v["big"].isUInt());
    EXPECT_EQ(v["big"].asUInt(), UINT64_MAX);
    EXPECT_EQ(v["d"], Value(2.5));
    EXPECT_EQ(v["s"].asString(), "café 😀");
    EXPECT_EQ(v["a"].at(1).at(0), Value(2));
    EXPECT_EQ(v["o"]["k"], Value("v"));
}

TEST(Json, WriteThenParseGivesTheSameValue) {
    Value original(Dictionary{{"list", Value(Array{Value(1), Value(-2), Value(0.5), Value("x\"y\n")})},
                              {"flag", Value(false)},
                              {"none", Value()},
                              {"nested", Value(Dictionary{{"empty", Value(Array{})}})}});
    for (bool pretty : {false, true}) {
        auto back = Json::parse(Json::write(original, pretty));
        ASSERT_TRUE(back.ok());
        EXPECT_EQ(*back, original);
    }
    EXPECT_EQ(Json::write(Value(Array{Value(1), Value("a")})), R"([1,"a"])");
}

TEST(Json, DataDatesAndOddDoublesHaveFixedForms) {
    // Data is written as a base64 string: 'hi!' gives aGkh, and a single 0xFF gives /w== with
    // padding.
    EXPECT_EQ(Json::write(Value(Data{'h', 'i', '!'})), R"("aGkh")");
    EXPECT_EQ(Json::write(Value(Data{0xFF})), R"("/w==")");
    EXPECT_EQ(Json::write(Value(Date{1.5})), "1.5");
    // Infinity has no JSON form and is written as null. Invalid UTF-8 in a string must not throw.
    EXPECT_EQ(Json::write(Value(std::numeric_limits<double>::infinity())), "null");
    EXPECT_NO_THROW(Json::write(Value(std::string("\xFF\xFE bad utf-8"))));
}

TEST(Json, MalformedTextIsAnErrorNotAnException) {
    // 100000 unclosed brackets, which must produce an error like the shorter cases.
    std::string deep(100000, '[');
    for (const std::string& text : {std::string(""), std::string("{"), std::string("[1,]"), std::string("{\"a\" 1}"),
                                    std::string("tru"), std::string("\"\\x\""), std::string("1 2"), deep}) {
        // Starts as a valid value, so if parse threw, ok() would stay true and the next check
        // would fail.
        Expected<Value> parsed = Value();
        EXPECT_NO_THROW(parsed = Json::parse(text));
        EXPECT_FALSE(parsed.ok()) << text.substr(0, 20);
        EXPECT_FALSE(parsed.error().message.empty());
    }
}

} // namespace
} // namespace kit
