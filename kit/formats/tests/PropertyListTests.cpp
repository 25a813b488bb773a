#include "kit/formats/PropertyList.h"

#include <gtest/gtest.h>

namespace kit {
namespace {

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
