/*
 * Tests which kind each Value constructor picks, numeric conversion with clamping and fallbacks,
 * lookups that give null, the equality rules and in-place mutation. It also tests Expected
 * carrying either a value or an Error.
 */
#include "kit/foundation/Expected.h"
#include "kit/foundation/Value.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>

namespace kit {
namespace {

TEST(Value, ConstructorsPickTheIntendedKind) {
    EXPECT_TRUE(Value().isNull());
    EXPECT_TRUE(Value("text").isString()) << "a literal must not become a bool";
    EXPECT_TRUE(Value(true).isBool());
    EXPECT_TRUE(Value(-3).isInt());
    EXPECT_TRUE(Value(3u).isUInt());
    // size_t maps to the unsigned kind as well.
    EXPECT_TRUE(Value(size_t{3}).isUInt());
    EXPECT_TRUE(Value(2.5f).isDouble());
    EXPECT_TRUE(Value(Data{1}).isData());
    EXPECT_TRUE(Value(Date{1}).isDate());
}

TEST(Value, NumbersConvertAndOtherKindsGiveTheFallback) {
    struct Case {
        Value value;
        int64_t asInt;
        uint64_t asUInt;
        double asDouble;
        bool asBool;
    };
    // Out-of-range values clamp: UINT64_MAX as signed gives INT64_MAX, 1e300 gives each integer
    // maximum, and negatives give 0 as unsigned. Doubles truncate toward zero, so 2.9 gives 2 and
    // -2.9 gives -2. NaN gives 0 for both integers yet counts as true.
    const Case cases[] = {
        {Value(-7), -7, 0, -7.0, true},
        {Value(uint64_t(UINT64_MAX)), INT64_MAX, UINT64_MAX, 18446744073709551615.0, true},
        {Value(2.9), 2, 2, 2.9, true},
        {Value(-2.9), -2, 0, -2.9, true},
        {Value(1e300), INT64_MAX, UINT64_MAX, 1e300, true},
        {Value(std::numeric_limits<double>::quiet_NaN()), 0, 0, 0, true},
        {Value(0), 0, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.debugDescription());
        EXPECT_EQ(c.value.asInt(), c.asInt);
        EXPECT_EQ(c.value.asUInt(), c.asUInt);
        // NaN never equals itself, so the double comparison is skipped for it.
        if (!std::isnan(c.value.asDouble())) {
            EXPECT_EQ(c.value.asDouble(), c.asDouble);
        }
        EXPECT_EQ(c.value.asBool(), c.asBool);
    }
    // A numeric string is not parsed, so conversions of a string return the fallback.
    Value text("12");
    EXPECT_EQ(text.asInt(99), 99);
    EXPECT_EQ(text.asBool(true), true);
    EXPECT_EQ(Value(5).asString("none"), "none");
    EXPECT_TRUE(Value(5).asArray().empty());
    EXPECT_TRUE(Value(5).asDictionary().empty());
}

TEST(Value, LookupsOfMissingThingsAreNull) {
    Value dict(Dictionary{{"a", Value(Array{Value(1), Value(2)})}});
    // Subscripts and at on a missing key, an out-of-range index or the wrong kind all return null
    // instead of failing.
    EXPECT_EQ(dict["a"].at(1), Value(2));
    EXPECT_TRUE(dict["missing"].isNull());
    EXPECT_TRUE(dict["a"].at(2).isNull());
    EXPECT_TRUE(dict["a"]["not a dictionary"].isNull());
    EXPECT_TRUE(Value(3)["x"].isNull());
    EXPECT_EQ(dict.size(), 1u);
    EXPECT_TRUE(dict.contains("a"));
}

TEST(Value, EqualityComparesIntegersByNumberButKeepsKindsApart) {
    // Integers compare by numeric value across signed and unsigned, so -1 and UINT64_MAX differ.
    // An int never equals a double or a bool, an empty string never equals null, and arrays
    // compare element by element under the same rules.
    EXPECT_EQ(Value(5), Value(5u));
    EXPECT_NE(Value(-1), Value(UINT64_MAX));
    EXPECT_NE(Value(1), Value(1.0));
    EXPECT_NE(Value(1), Value(true));
    EXPECT_NE(Value(""), Value());
    EXPECT_EQ(Value(Array{Value(1u)}), Value(Array{Value(1)}));
}

TEST(Value, MutableAccessBuildsInPlace) {
    Value v(Dictionary{});
    (*v.mutableDictionary())["list"] = Value(Array{});
    EXPECT_EQ(v.mutableArray(), nullptr);
    EXPECT_TRUE(v["list"].isArray());
}

Expected<int> half(int n) {
    // Odd numbers fail with code 1 and the message "odd", and the Error converts into a failed
    // Expected.
    if (n % 2) return Error{"test", 1, "odd"};
    return n / 2;
}

TEST(Expected, HoldsAValueOrAnError) {
    auto good = half(4);
    ASSERT_TRUE(good);
    EXPECT_EQ(*good, 2);
    auto bad = half(3);
    EXPECT_FALSE(bad.ok());
    EXPECT_EQ(bad.error(), (Error{"test", 1, "odd"}));
    EXPECT_EQ(bad.valueOr(-1), -1);
    Expected<void> done;
    EXPECT_TRUE(done.ok());
    Expected<void> failed = Error{"test", 2, "no"};
    EXPECT_EQ(failed.error().code, 2);
    // value() on an error ends the process, and the message appears in its output.
    EXPECT_DEATH((void)bad.value(), "odd");
}

} // namespace
} // namespace kit
