/*
 * Round-trips property-list values through the binary and XML writers and the reader. A fixed
 * sample covers every value kind, and a table covers edge values such as embedded NUL, invalid
 * UTF-8, extreme integers and far dates. A seeded generator checks that rereading gives the same
 * value and that rewriting gives the same bytes. Further tests fix date precision in each format,
 * signed text for negative integers in XML, a hand-written XML file and malformed inputs.
 */
#include "kit/formats/PropertyList.h"

#include <bit>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <random>

namespace kit {
namespace {

// Includes INT64_MIN and small negatives so signed integers are checked in both formats, plus an
// empty string, empty array and empty dictionary.
Value sample() {
    return Value(Dictionary{
        {"negative", Value(-5)},
        {"most negative", Value(INT64_MIN)},
        {"large", Value(int64_t(1) << 40)},
        {"zero", Value(0)},
        {"pi", Value(3.25)},
        {"yes", Value(true)},
        {"no", Value(false)},
        {"name", Value("Velmora ✓")},
        {"empty", Value("")},
        {"bytes", Value(Data{0, 1, 2, 255})},
        {"when", Value(Date{1704110400})},
        {"list", Value(Array{Value(1), Value("two"), Value(Array{}), Value(Dictionary{})})},
        {"nested", Value(Dictionary{{"deeper", Value(Dictionary{{"x", Value(-1)}})}})},
    });
}

TEST(PropertyList, BinaryAndXmlRoundTripEveryKindIncludingNegatives) {
    Value original = sample();
    for (bool binary : {true, false}) {
        SCOPED_TRACE(binary ? "binary" : "xml");
        auto read = binary ? PropertyList::read(PropertyList::writeBinary(original))
                           : PropertyList::read(PropertyList::writeXml(original));
        ASSERT_TRUE(read.ok()) << read.error().message;
        EXPECT_EQ(*read, original);
        EXPECT_TRUE((*read)["negative"].isInt());
        EXPECT_EQ((*read)["negative"].asInt(), -5);
    }
}

// Values a loaded file may hold that an earlier writer cut, shifted, wrapped or flipped.
TEST(PropertyList, BinaryWritesBackWhatItReadsUnchanged) {
    using namespace std::string_literals;
    const Value cases[] = {
        Value("a\0b"s),
        Value("\xff\xfe not UTF-8 \xc3"s),
        Value("é ✓ 𝄞"),
        Value(Array{Value(1), Value(), Value(3)}),
        Value(uint64_t(1) << 63),
        Value(UINT64_MAX),
        Value(INT64_MIN),
        Value(Date{1e12}),
        Value(Date{-1e12}),
        Value(Date{1704110400.5}),
        Value(std::numeric_limits<double>::infinity()),
        Value(Dictionary{{"", Value()}, {"k\0"s, Value(Data{})}}),
    };
    for (const Value& value : cases) {
        SCOPED_TRACE(value.debugDescription());
        auto read = PropertyList::read(PropertyList::writeBinary(value));
        ASSERT_TRUE(read.ok()) << read.error().message;
        EXPECT_EQ(*read, value);
        // Only unsigned values up to INT64_MAX are expected to come back typed Int. Both unsigned
        // cases here, 1 << 63 and UINT64_MAX, exceed it and must stay UInt.
        EXPECT_EQ(read->type(), value.type() == Value::Type::UInt && value.asUInt() <= INT64_MAX
                                    ? Value::Type::Int
                                    : value.type());
    }
}

// Random values of every kind: reading what was written gives the same value, and writing it again
// gives the same bytes.
TEST(PropertyList, BinaryRoundTripOfGeneratedValues) {
    std::mt19937_64 random(17);
    // The fixed seed 17 makes every run generate the same values.
    auto pick = [&](uint64_t bound) { return random() % bound; };
    std::function<Value(int)> generate = [&](int depth) -> Value {
        // Below depth 4 all 11 cases can be chosen. Deeper, only 0 to 8 can, which excludes arrays
        // and dictionaries and so bounds the nesting.
        switch (pick(depth > 3 ? 9 : 11)) {
        case 0:
            return Value();
        case 1:
            return Value(pick(2) == 0);
        case 2:
            // A signed shift by 0 to 63 spreads magnitudes from the full 64 bits down to 0 or -1.
            return Value(static_cast<int64_t>(random()) >> pick(64));
        case 3:
            // Setting the top bit makes the value exceed INT64_MAX, so it must stay unsigned after
            // reading.
            return Value(random() | (uint64_t(1) << 63));
        case 4:
            // Replaces the exponent field with the bias 0x3FF, giving a finite double of magnitude
            // in [1, 2) with a random sign and random fraction bits.
            return Value(
                std::bit_cast<double>((random() & ~(uint64_t(0x7FF) << 52)) | (uint64_t(0x3FF) << 52)));
        case 5: {
            std::string text;
            for (uint64_t i = pick(40); i > 0; --i)
                text += static_cast<char>(pick(256));
            return Value(std::move(text));
        }
        case 6: {
            Data bytes(pick(40));
            for (auto& byte : bytes)
                byte = static_cast<uint8_t>(pick(256));
            return Value(std::move(bytes));
        }
        case 7:
            // random() >> 24 keeps 40 bits, and subtracting 2^39 centres the range on zero.
            // Quarter fractions are exact in a double, so equality holds.
            return Value(Date{static_cast<double>(static_cast<int64_t>(random() >> 24) - (int64_t(1) << 39)) +
                              pick(4) / 4.0});
        case 8:
            return Value(std::string(pick(3) == 0 ? "ü" : "plain") + std::to_string(pick(1000)));
        case 9: {
            Array items;
            for (uint64_t i = pick(20); i > 0; --i)
                items.push_back(generate(depth + 1));
            return Value(std::move(items));
        }
        default: {
            Dictionary entries;
            for (uint64_t i = pick(20); i > 0; --i)
                entries[generate(5).asString("k" + std::to_string(i))] = generate(depth + 1);
            return Value(std::move(entries));
        }
        }
    };
    for (int round = 0; round < 300; ++round) {
        const Value value(Dictionary{{"root", generate(0)}});
        const Data written = PropertyList::writeBinary(value);
        auto read = PropertyList::read(written);
        ASSERT_TRUE(read.ok()) << read.error().message << " for " << value.debugDescription();
        ASSERT_EQ(*read, value);
        // Writing the reread value must reproduce the same bytes, so the output depends only on
        // the value.
        ASSERT_EQ(PropertyList::writeBinary(*read), written);
    }
}

TEST(PropertyList, XmlDatesKeepEveryYear) {
    // Far future and far past seconds, a fractional value and a negative fraction must all come
    // back exactly.
    for (double seconds : {1e12, -62135596800.0, 253402300800.0, 1704110400.25, -0.5}) {
        SCOPED_TRACE(seconds);
        auto read = PropertyList::read(PropertyList::writeXml(Value(Array{Value(Date{seconds})})));
        ASSERT_TRUE(read.ok()) << read.error().message;
        EXPECT_EQ(read->at(0).asDate().secondsSince1970, seconds);
    }
}

TEST(PropertyList, BinaryKeepsFractionsOfSeconds) {
    auto read = PropertyList::read(PropertyList::writeBinary(Value(Date{1704110400.25})));
    ASSERT_TRUE(read.ok());
    EXPECT_DOUBLE_EQ(read->asDate().secondsSince1970, 1704110400.25);
}

TEST(PropertyList, XmlWritesNegativesAsSignedText) {
    std::string xml = PropertyList::writeXml(Value(Array{Value(-7)}));
    EXPECT_NE(xml.find("<integer>-7</integer>"), std::string::npos) << xml;
}

TEST(PropertyList, ReadsHandWrittenXml) {
    auto read = PropertyList::read(R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict>
  <key>level</key><integer>-2</integer>
  <key>speed</key><real>0.5</real>
  <key>on</key><true/>
  <key>names</key><array><string>a</string><string>b</string></array>
</dict></plist>)");
    ASSERT_TRUE(read.ok()) << read.error().message;
    EXPECT_EQ((*read)["level"].asInt(), -2);
    EXPECT_EQ((*read)["speed"].asDouble(), 0.5);
    EXPECT_TRUE((*read)["on"].asBool());
    EXPECT_EQ((*read)["names"].at(1).asString(), "b");
}

TEST(PropertyList, MalformedInputIsAnError) {
    // The binary cases give explicit lengths: the bare header, then the header plus four bytes
    // whose embedded NULs would otherwise end the literal.
    const std::string cases[] = {
        "",
        "not a plist",
        "<plist><dict><key>a</key><integer>1</integer>",
        "<plist><array><string>unterminated</array></plist>",
        std::string("bplist00", 8),
        std::string("bplist00\x08\x00\x00\x00", 12),
    };
    for (const auto& text : cases) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(PropertyList::read(text).ok());
    }
}

} // namespace
} // namespace kit
