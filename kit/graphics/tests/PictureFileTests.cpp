#include <gtest/gtest.h>

#include "Probe.h"
#include "kit/foundation/FileIO.h"
#include "kit/graphics/PictureFile.h"

using namespace kit;

namespace {

std::vector<std::uint8_t> fixture(const char* name) {
    auto data = readFile(std::filesystem::path(VELMORA_TEST_DATA_DIR) / name);
    EXPECT_TRUE(data) << name;
    return data ? std::vector<std::uint8_t>(data->begin(), data->end()) : std::vector<std::uint8_t>();
}

void putBigEndian(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value, int width) {
    for (int i = 0; i < width; ++i) bytes[at + i] = std::uint8_t(value >> (8 * (width - 1 - i)));
}

// A PNG whose header claims other dimensions (its checksum no longer matches: the claim is refused
// before anything looks at it).
std::vector<std::uint8_t> pngClaiming(std::uint32_t width, std::uint32_t height) {
    auto bytes = fixture("three-bands.png");
    putBigEndian(bytes, 16, width, 4);
    putBigEndian(bytes, 20, height, 4);
    return bytes;
}

// A JPEG whose frame header claims other dimensions.
std::vector<std::uint8_t> jpegClaiming(std::uint16_t width, std::uint16_t height) {
    auto bytes = fixture("three-bands.jpg");
    for (std::size_t i = 2; i + 9 < bytes.size(); ++i)
        if (bytes[i] == 0xFF && (bytes[i + 1] == 0xC0 || bytes[i + 1] == 0xC2)) {
            putBigEndian(bytes, i + 5, height, 2);
            putBigEndian(bytes, i + 7, width, 2);
            return bytes;
        }
    ADD_FAILURE() << "no frame header";
    return bytes;
}

std::vector<std::uint8_t> firstBytes(std::vector<std::uint8_t> bytes, double share) {
    bytes.resize(static_cast<std::size_t>(bytes.size() * share));
    return bytes;
}

} // namespace

TEST(PictureFile, DecodesPngAndJpegIncludingProgressive) {
    struct Case {
        const char* file;
        int width, height;
        Color centre;
    };
    const Case cases[] = {
        {"three-bands.png", 10, 30, Color::rgba(0, 1, 0, 1)},
        {"three-bands.jpg", 30, 10, Color::rgba(0, 1, 0, 1)},
        {"progressive.jpg", 12, 12, Color::rgba(0, 1, 0, 1)},
    };
    for (const auto& c : cases) {
        auto image = PictureFile::decode(fixture(c.file));
        ASSERT_TRUE(image) << c.file << ": " << image.error().message;
        EXPECT_EQ((*image)->pixelWidth(), c.width) << c.file;
        EXPECT_EQ((*image)->pixelHeight(), c.height) << c.file;
        EXPECT_TRUE(colorNear((*image)->pixel(c.width / 2, c.height / 2), c.centre, 8.0 / 255)) << c.file;
    }
}

TEST(PictureFile, RefusesWhatItCannotOrMustNotReadWithAClearMessage) {
    using Code = PictureFileErrorCode;
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        Code code;
        const char* message;
    };
    const std::string text = "just some text";
    const Case cases[] = {
        {"empty", {}, Code::WrongType, "not a PNG or JPEG"},
        {"text", {text.begin(), text.end()}, Code::WrongType, "not a PNG or JPEG"},
        {"GIF", fixture("tiny.gif"), Code::WrongType, "not a PNG or JPEG"},
        {"PNG signature only", firstBytes(fixture("three-bands.png"), 0.1), Code::Truncated, "cut short"},
        {"half a PNG", firstBytes(fixture("three-bands.png"), 0.5), Code::Truncated, "cut short"},
        {"half a JPEG", firstBytes(fixture("three-bands.jpg"), 0.6), Code::Truncated, "cut short"},
        {"PNG 100000 wide", pngClaiming(100000, 10), Code::TooLarge, "100000 × 10 pixels"},
        {"PNG 2^31 high", pngClaiming(10, 0x80000000u), Code::TooLarge, "pixels a side"},
        {"PNG 8000 × 8000", pngClaiming(8000, 8000), Code::TooLarge, "8000 × 8000"},
        {"PNG of no pixels", pngClaiming(0, 10), Code::Damaged, "no pixels"},
        {"JPEG 65000 wide", jpegClaiming(65000, 10), Code::TooLarge, "65000 × 10 pixels"},
    };
    for (const auto& c : cases) {
        auto image = PictureFile::decode(c.bytes);
        ASSERT_FALSE(image) << c.what;
        EXPECT_EQ(image.error().domain, kPictureFileErrorDomain) << c.what;
        EXPECT_EQ(image.error().code, static_cast<int>(c.code)) << c.what << ": " << image.error().message;
        EXPECT_NE(image.error().message.find(c.message), std::string::npos) << c.what << ": " << image.error().message;
    }
}

TEST(PictureFile, DamagedPixelDataIsRefusedNotShown) {
    auto png = fixture("three-bands.png");
    for (std::size_t i = 40; i < png.size() - 12; ++i) png[i] ^= 0x5A;
    auto image = PictureFile::decode(png);
    ASSERT_FALSE(image);
    EXPECT_EQ(image.error().code, static_cast<int>(PictureFileErrorCode::Damaged)) << image.error().message;
}

TEST(PictureFile, LimitsAreTheCallersToSet) {
    PictureLimits small{20, 400};
    EXPECT_TRUE(PictureFile::decode(fixture("progressive.jpg"), small));
    auto wide = PictureFile::decode(fixture("three-bands.jpg"), small);
    ASSERT_FALSE(wide);
    EXPECT_EQ(wide.error().code, static_cast<int>(PictureFileErrorCode::TooLarge));
    PictureLimits fewPixels{100, 200};
    EXPECT_FALSE(PictureFile::decode(fixture("three-bands.png"), fewPixels)) << "10 × 30 is over 200 pixels";
}

TEST(PictureFile, SquareIsTheCentreScaledToTheSide) {
    for (const char* file : {"three-bands.png", "three-bands.jpg"}) {
        auto png = PictureFile::squarePNG(fixture(file), 96);
        ASSERT_TRUE(png) << file << ": " << png.error().message;
        ASSERT_EQ(PictureFile::typeOf(*png), PictureType::PNG);
        auto square = Image::fromPNGData(*png);
        ASSERT_TRUE(square);
        EXPECT_EQ(square->pixelWidth(), 96);
        EXPECT_EQ(square->pixelHeight(), 96);
        // Only the middle band is inside: green near every corner (the outermost pixels blend with
        // what lies beyond the cut).
        for (auto [x, y] : {std::pair{48, 48}, {12, 12}, {83, 83}, {12, 83}, {83, 12}})
            EXPECT_TRUE(colorNear(square->pixel(x, y), Color::rgba(0, 1, 0, 1), 40.0 / 255))
                << file << " at " << x << "," << y;
    }
    auto image = PictureFile::decode(fixture("three-bands.png"));
    ASSERT_TRUE(image);
    auto asJpeg = PictureFile::decode(PictureFile::jpegData(*PictureFile::centredSquare(**image, 40)));
    ASSERT_TRUE(asJpeg) << "the square as JPEG reads back";
    EXPECT_EQ((*asJpeg)->pixelWidth(), 40);
    EXPECT_TRUE(colorNear((*asJpeg)->pixel(20, 20), Color::rgba(0, 1, 0, 1), 8.0 / 255));
    EXPECT_FALSE(PictureFile::centredSquare(**image, 0));
    EXPECT_FALSE(PictureFile::centredSquare(**image, 100000));
    EXPECT_FALSE(PictureFile::squarePNG(fixture("tiny.gif"), 96));
}
