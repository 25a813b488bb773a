/*
 * Feeds the property-list reader malformed or hostile input and checks that each one is rejected
 * with an error whose message names the cause. binaryPlist builds binary inputs from raw object
 * bytes, so tests can create cycles, shared objects, out-of-range references, bad trailer fields
 * and expansion bombs. XML inputs probe nesting depth, end tags hidden in markup and embedded NUL
 * characters, along with the markup forms that must still be accepted. The last test calls
 * readPlist directly to show that its byte cap counts a shared string once for every reference.
 */
#include "kit/formats/PropertyList.h"
#include "kit/foundation/detail/PlistCodec.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kit {
namespace {

// Writes the low width bytes of value, most significant first, so offset 8 at width 4 becomes 00
// 00 00 08.
void appendBigEndian(Data& out, uint64_t value, int width) {
    for (int i = width - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Assembles a binary property list from raw object bytes (four-byte offsets, one-byte references),
// so tests can build shapes a correct writer never produces.
Data binaryPlist(const std::vector<Data>& objects, uint64_t top = 0, uint64_t claimedCount = 0) {
    // Objects follow this eight-byte header, so the first object's offset is always 8.
    Data out = {'b', 'p', 'l', 'i', 's', 't', '0', '0'};
    std::vector<uint64_t> offsets;
    for (const auto& object : objects) {
        offsets.push_back(out.size());
        out.insert(out.end(), object.begin(), object.end());
    }
    // The offset table starts right after the last object, and the trailer records this position.
    uint64_t table = out.size();
    for (uint64_t offset : offsets) appendBigEndian(out, offset, 4);
    // The trailer is 32 bytes: six zero bytes, the two size bytes, then the object count, top
    // object index and table position as 8-byte big-endian numbers. TrailerFieldsAreChecked
    // depends on this layout.
    out.insert(out.end(), 6, 0);
    out.push_back(4); // offset size
    out.push_back(1); // reference size
    // A claimedCount of zero means the real object count. Any other value lets a test claim more
    // objects than the offset table holds.
    appendBigEndian(out, claimedCount ? claimedCount : objects.size(), 8);
    appendBigEndian(out, top, 8);
    appendBigEndian(out, table, 8);
    return out;
}

// Checks the builder on a valid list, so a failure in the hostile cases points at the reader and
// not at broken framing.
TEST(HostilePropertyList, WellFormedHandBuiltListReads) {
    // {"a": [1, "b"]}
    auto read = PropertyList::read(binaryPlist({{0xD1, 1, 2}, {0x51, 'a'}, {0xA2, 3, 4}, {0x10, 1}, {0x51, 'b'}}));
    ASSERT_TRUE(read.ok()) << read.error().message;
    EXPECT_EQ(*read, Value(Dictionary{{"a", Value(Array{Value(1), Value("b")})}}));
}

TEST(HostilePropertyList, StructuralAttacksAreErrors) {
    struct Case {
        const char* name;
        Data bytes;
        const char* reason;
    };
    // Object 1 is an array holding 1000 references to object 2, which holds 1000 references to
    // object 3, and so on: a few kilobytes that would expand to 1000^4 elements.
    std::vector<Data> laughs = {{0xA1, 1}};
    // Objects 1 to 4 each list 1000 references to the next object, and object 5 is the leaf. The
    // reader is expected to refuse the repeated reference before expanding anything.
    for (uint8_t level = 1; level <= 4; ++level) {
        Data array = {0xAF, 0x11, 0x03, 0xE8};
        array.insert(array.end(), 1000, static_cast<uint8_t>(level + 1));
        laughs.push_back(array);
    }
    laughs.push_back({0x51, 'x'});

    // 200 arrays, each holding the next, ending in one leaf object at index 200.
    std::vector<Data> deep;
    for (int i = 0; i < 200; ++i) deep.push_back({0xA1, static_cast<uint8_t>(i + 1)});
    deep.push_back({0x09});

    const Case cases[] = {
        {"array holding itself", binaryPlist({{0xA1, 0}}), "contains itself"},
        {"cycle through two arrays", binaryPlist({{0xA1, 1}, {0xA1, 0}}), "contains itself"},
        {"dictionary value is the dictionary", binaryPlist({{0xD1, 1, 0}, {0x51, 'k'}}), "contains itself"},
        {"one array in two places", binaryPlist({{0xA2, 1, 1}, {0xA0}}), "shared"},
        {"one dictionary under two keys", binaryPlist({{0xD2, 1, 2, 3, 3}, {0x51, 'a'}, {0x51, 'b'}, {0xD0}}), "shared"},
        {"reference past the objects", binaryPlist({{0xA1, 9}}), "reference out of range"},
        {"top object past the objects", binaryPlist({{0x09}}, 5), "bad top object"},
        {"more objects claimed than offsets", binaryPlist({{0x09}}, 0, 200), "bad offset table"},
        {"string longer than the file", binaryPlist({{0x5F, 0x10, 0x0A, 'a'}}), "past the end"},
        {"data length beyond 64 bits of sense", binaryPlist({{0x4F, 0x13, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}}), "length out of range"},
        {"array count past the end", binaryPlist({{0xAF, 0x10, 0x05}}), "past the end"},
        {"non-string key", binaryPlist({{0xD1, 1, 1}, {0x10, 1}}), "key is not a string"},
        {"unknown marker", binaryPlist({{0x70}}), "unknown marker"},
        {"object reference (UID)", binaryPlist({{0x80, 1}}), "not supported"},
        {"odd real size", binaryPlist({{0x21, 0, 0}}), "bad real size"},
        {"expansion bomb", binaryPlist(laughs), "shared"},
        {"nesting too deep", binaryPlist(deep), "nested too deeply"},
    };
    // Each case must fail, and its message must contain the reason text, so a rejection for the
    // wrong cause is also caught.
    for (const auto& c : cases) {
        auto read = PropertyList::read(std::span<const uint8_t>(c.bytes));
        ASSERT_FALSE(read.ok()) << c.name;
        EXPECT_NE(read.error().message.find(c.reason), std::string::npos) << c.name << ": " << read.error().message;
    }
}

TEST(HostilePropertyList, TrailerFieldsAreChecked) {
    Data good = binaryPlist({{0x09}});
    ASSERT_TRUE(PropertyList::read(std::span<const uint8_t>(good)).ok());
    // Byte positions in the trailer: 6 is the offset size, 7 the reference size, 15 the last byte
    // of the object count and 31 the last byte of the table position. Every variant below must be
    // refused.
    size_t trailer = good.size() - 32;
    // offset size, reference size, object count, offset table position
    for (auto [field, value] : {std::pair{6, 0}, {6, 9}, {7, 0}, {7, 200}, {15, 0}, {31, 0}, {31, 250}}) {
        Data bad = good;
        bad[trailer + field] = static_cast<uint8_t>(value);
        EXPECT_FALSE(PropertyList::read(std::span<const uint8_t>(bad)).ok()) << "field " << field << " = " << value;
    }
}

TEST(HostilePropertyList, DeepXmlIsRefusedBeforeParsing) {
    std::string xml = "<plist>";
    // 100000 arrays that are never closed, so only a depth check can stop the read.
    for (int i = 0; i < 100000; ++i) xml += "<array>";
    EXPECT_FALSE(PropertyList::read(xml).ok());
}

std::string repeated(std::string_view text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

// End tags hidden in comments, CDATA sections or processing instructions must not make deep
// nesting look shallow.
TEST(HostilePropertyList, DeepXmlCannotHideBehindMarkup) {
    for (std::string_view hideout : {"<!--%-->", "<![CDATA[%]]>", "<?x %?>"}) {
        SCOPED_TRACE(hideout);
        std::string hidden(hideout);
        // Each hiding place holds 100 fake end tags, one for each <array> written in front of it.
        hidden.replace(hidden.find('%'), 1, repeated("</dict", 100));
        // 2500 blocks of 100 opening tags give 250000 real levels. A depth count that believed the
        // hidden end tags would see each block net to zero.
        std::string xml = "<plist>" + repeated(repeated("<array>", 100) + hidden, 2500);
        EXPECT_FALSE(PropertyList::read(xml).ok());
    }
}

TEST(HostilePropertyList, NulCharactersInXmlTextAreErrors) {
    using namespace std::string_literals;
    // The s suffix keeps the embedded NUL inside the string. The second case spells the NUL as a
    // character reference instead.
    for (const std::string& text :
         {"<plist><string>a\0b</string></plist>"s, "<plist><string>a&#0;b</string></plist>"s,
          "<plist><dict><key>a\0b</key><true/></dict></plist>"s}) {
        EXPECT_FALSE(PropertyList::read(text).ok()) << text;
    }
}

TEST(HostilePropertyList, XmlMarkupAroundValuesIsRead) {
    // Must accept a declaration, a DOCTYPE with an internal subset, comments between elements,
    // entity and character references, and CDATA whose contents stay literal text.
    auto read = PropertyList::read(R"(<?xml version="1.0"?><!DOCTYPE plist [<!ENTITY e "x">]>
<!-- a comment --><plist version="1.0"><dict><key>a&amp;b</key><string><![CDATA[<not a tag>]]>&#x41;&lt;</string>
<!-- between --><key>big</key><integer>18446744073709551615</integer><key>when</key><date>2024-01-01T12:00:00Z</date>
<key>bytes</key><data>AAH/</data><key>none</key><array/></dict></plist>)");
    ASSERT_TRUE(read.ok()) << read.error().message;
    // The key decodes &amp;, and the string joins the CDATA text with &#x41; and &lt;.
    EXPECT_EQ((*read)["a&b"].asString(), "<not a tag>A<");
    EXPECT_EQ((*read)["big"], Value(UINT64_MAX));
    EXPECT_EQ((*read)["when"].asDate().secondsSince1970, 1704110400);
    // AAH/ is base64 for the bytes 0, 1 and 255.
    EXPECT_EQ((*read)["bytes"], Value(Data{0, 1, 255}));
    EXPECT_EQ((*read)["none"], Value(Array{}));
}

TEST(HostilePropertyList, SharedStringsCannotExpandPastTheCap) {
    // One 1 kB string referenced 63 times from an array: 63 kB once copied out.
    Data string = {0x5F, 0x11, 0x04, 0x00};
    string.insert(string.end(), 1024, 'x');
    Data array = {0xAF, 0x10, 63};
    array.insert(array.end(), 63, 1);
    Data bytes = binaryPlist({array, string});
    // 63 × 1024 = 64512 copied bytes fits under the 64 kB cap (65536) but exceeds 16 kB (16384),
    // so only the smaller cap must refuse the read.
    EXPECT_TRUE(detail::readPlist(bytes, {.maxBytes = 64u << 10}).ok());
    EXPECT_FALSE(detail::readPlist(bytes, {.maxBytes = 16u << 10}).ok());
}

} // namespace
} // namespace kit
