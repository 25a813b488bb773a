/*
 * Tests for decoding PNG and JPEG bytes into images, refusing bad input with a typed error,
 * turning JPEGs upright by their Exif orientation, and re-encoding centred squares. Each test
 * starts from a small fixture read from the test data directory. Helpers then rewrite chosen
 * header bytes, truncate the file, or splice in a segment to make each bad or oriented case.
 * Results are checked by size, by error domain, code and message text, or by probing pixels with
 * colorNear.
 */
#include <cairo.h>
#include <gtest/gtest.h>

#include "Probe.h"
#include "kit/foundation/FileIO.h"
#include "kit/graphics/PictureFile.h"

using namespace kit;

namespace {

// A missing fixture is recorded as a non-fatal failure and yields an empty vector, so the tests go
// on and fail on their own checks.
std::vector<std::uint8_t> fixture(const char* name) {
    auto data = readFile(std::filesystem::path(VELMORA_TEST_DATA_DIR) / name);
    EXPECT_TRUE(data) << name;
    return data ? std::vector<std::uint8_t>(data->begin(), data->end()) : std::vector<std::uint8_t>();
}

// Writes the low `width` bytes of `value`, most significant first; value 0x0102 with width 2 puts
// 0x01 at `at` and 0x02 at `at + 1`. There is no bounds check, so `at + width` must lie within
// `bytes`.
void putBigEndian(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value, int width) {
    for (int i = 0; i < width; ++i) bytes[at + i] = std::uint8_t(value >> (8 * (width - 1 - i)));
}

// A PNG whose header claims other dimensions (its checksum no longer matches: the claim is refused
// before anything looks at it).
std::vector<std::uint8_t> pngClaiming(std::uint32_t width, std::uint32_t height) {
    auto bytes = fixture("three-bands.png");
    // The 8-byte signature, the first chunk's 4-byte length and its 4-byte type come first, so the
    // header's width starts at byte 16 and its height at byte 20.
    putBigEndian(bytes, 16, width, 4);
    putBigEndian(bytes, 20, height, 4);
    return bytes;
}

// A JPEG whose frame header claims other dimensions.
std::vector<std::uint8_t> jpegClaiming(std::uint16_t width, std::uint16_t height) {
    auto bytes = fixture("three-bands.jpg");
    // Starts after the two-byte start marker. `i + 9 < size` keeps the width bytes at `i + 7` and
    // `i + 8` in range. Both a baseline (C0) and a progressive (C2) frame header are accepted.
    for (std::size_t i = 2; i + 9 < bytes.size(); ++i)
        if (bytes[i] == 0xFF && (bytes[i + 1] == 0xC0 || bytes[i + 1] == 0xC2)) {
            // After the marker come a 2-byte length and a 1-byte precision, so the height sits at
            // offset 5 and the width at 7.
            putBigEndian(bytes, i + 5, height, 2);
            putBigEndian(bytes, i + 7, width, 2);
            return bytes;
        }
    ADD_FAILURE() << "no frame header";
    return bytes;
}

// A JPEG whose scan header is followed at once by its end: a header and no pixels.
std::vector<std::uint8_t> jpegWithoutScanData() {
    auto bytes = fixture("three-bands.jpg");
    for (std::size_t i = 2; i + 3 < bytes.size(); ++i)
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xDA) {
            // A segment's length counts its own two length bytes but not the marker. So `i + 2 +
            // length` ends exactly after the scan header, and everything after it is cut off.
            bytes.resize(i + 2 + (std::size_t(bytes[i + 2]) << 8 | bytes[i + 3]));
            bytes.insert(bytes.end(), {0xFF, 0xD9});
            return bytes;
        }
    ADD_FAILURE() << "no scan header";
    return bytes;
}

// Works on a copy; the kept size is truncated toward zero, so a share of 0.5 of 1001 bytes keeps
// 500.
std::vector<std::uint8_t> firstBytes(std::vector<std::uint8_t> bytes, double share) {
    bytes.resize(static_cast<std::size_t>(bytes.size() * share));
    return bytes;
}

} // namespace

// For each fixture, checks its size and that the centre pixel is green within 8/255.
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
        // The centre is (width / 2, height / 2), so 10 × 30 is probed at (5, 15), inside the
        // middle band.
        EXPECT_TRUE(colorNear((*image)->pixel(c.width / 2, c.height / 2), c.centre, 8.0 / 255)) << c.file;
    }
}

// Each malformed input must fail with this module's error domain, the expected code, and a message
// that contains the given text.
TEST(PictureFile, RefusesWhatItCannotOrMustNotReadWithAClearMessage) {
    using Code = PictureFileErrorCode;
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        Code code;
        const char* message;
    };
    const std::string text = "just some text";
    // The 8000 × 8000 and 10 × 9000 claims show that the default limits refuse both a large pixel
    // count and a single over-long side. A zero width is reported as Damaged, not TooLarge.
    const Case cases[] = {
        {"empty", {}, Code::WrongType, "not a PNG or JPEG"},
        {"text", {text.begin(), text.end()}, Code::WrongType, "not a PNG or JPEG"},
        {"GIF", fixture("tiny.gif"), Code::WrongType, "not a PNG or JPEG"},
        {"PNG signature only", firstBytes(fixture("three-bands.png"), 0.1), Code::Truncated, "cut short"},
        {"half a PNG", firstBytes(fixture("three-bands.png"), 0.5), Code::Truncated, "cut short"},
        {"half a JPEG", firstBytes(fixture("three-bands.jpg"), 0.6), Code::Truncated, "cut short"},
        {"a JPEG with no scan data", jpegWithoutScanData(), Code::Truncated, "cut short"},
        {"PNG 100000 wide", pngClaiming(100000, 10), Code::TooLarge, "100000 × 10 pixels"},
        {"PNG 2^31 high", pngClaiming(10, 0x80000000u), Code::TooLarge, "pixels a side"},
        {"PNG 8000 × 8000", pngClaiming(8000, 8000), Code::TooLarge, "8000 × 8000"},
        {"PNG 10 × 9000: few pixels, too high", pngClaiming(10, 9000), Code::TooLarge, "10 × 9000"},
        {"PNG of no pixels", pngClaiming(0, 10), Code::Damaged, "no pixels"},
        {"JPEG 65000 wide", jpegClaiming(65000, 10), Code::TooLarge, "65000 × 10 pixels"},
    };
    for (const auto& c : cases) {
        auto image = PictureFile::decode(c.bytes);
        ASSERT_FALSE(image) << c.what;
        EXPECT_EQ(image.error().domain, kPictureFileErrorDomain) << c.what;
        // The error stores its code as an int, so the enum is cast before comparing.
        EXPECT_EQ(image.error().code, static_cast<int>(c.code)) << c.what << ": " << image.error().message;
        EXPECT_NE(image.error().message.find(c.message), std::string::npos) << c.what << ": " << image.error().message;
    }
}

TEST(PictureFile, DamagedPixelDataIsRefusedNotShown) {
    auto png = fixture("three-bands.png");
    // Bytes 40 up to the last 12 are scrambled, which leaves the signature, the header chunk and
    // the final 12 bytes (the end chunk) intact. The file thus keeps valid dimensions and its full
    // length, and the failure is expected as Damaged rather than Truncated.
    for (std::size_t i = 40; i < png.size() - 12; ++i) png[i] ^= 0x5A;
    auto image = PictureFile::decode(png);
    ASSERT_FALSE(image);
    EXPECT_EQ(image.error().code, static_cast<int>(PictureFileErrorCode::Damaged)) << image.error().message;
}

TEST(PictureFile, LimitsAreTheCallersToSet) {
    // From these cases, the first limit bounds each side and the second the pixel count.
    // Progressive is 12 × 12 (sides ≤ 20, 144 ≤ 400) and passes. The 30 × 10 JPEG fails on its
    // 30-pixel side. The 10 × 30 PNG fails with `fewPixels` because 300 > 200.
    PictureLimits small{20, 400};
    EXPECT_TRUE(PictureFile::decode(fixture("progressive.jpg"), small));
    auto wide = PictureFile::decode(fixture("three-bands.jpg"), small);
    ASSERT_FALSE(wide);
    EXPECT_EQ(wide.error().code, static_cast<int>(PictureFileErrorCode::TooLarge));
    PictureLimits fewPixels{100, 200};
    EXPECT_FALSE(PictureFile::decode(fixture("three-bands.png"), fewPixels)) << "10 × 30 is over 200 pixels";
}

// squarePNG must return PNG bytes of a side × side square cut from the centre, for either input
// type.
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
    // A centred square encoded by jpegData must decode again at the asked side, with a green
    // centre.
    auto asJpeg = PictureFile::decode(PictureFile::jpegData(*PictureFile::centredSquare(**image, 40)));
    ASSERT_TRUE(asJpeg) << "the square as JPEG reads back";
    EXPECT_EQ((*asJpeg)->pixelWidth(), 40);
    EXPECT_TRUE(colorNear((*asJpeg)->pixel(20, 20), Color::rgba(0, 1, 0, 1), 8.0 / 255));
    // A side of zero and a side of 100000 both yield no square, and a GIF yields no squarePNG.
    EXPECT_FALSE(PictureFile::centredSquare(**image, 0));
    EXPECT_FALSE(PictureFile::centredSquare(**image, 100000));
    EXPECT_FALSE(PictureFile::squarePNG(fixture("tiny.gif"), 96));
}

TEST(PictureFile, SquareJpegIsTheCentreAndRefusesAFileOverItsCap) {
    auto bytes = fixture("three-bands.png");
    // The cap passed is the source PNG's own size; one byte less must be refused as TooLarge,
    // which pins where the cap falls for this fixture.
    auto jpeg = PictureFile::squareJPEG(bytes, 64, bytes.size());
    ASSERT_TRUE(jpeg) << jpeg.error().message;
    ASSERT_EQ(PictureFile::typeOf(*jpeg), PictureType::JPEG);
    auto square = PictureFile::decode(*jpeg);
    ASSERT_TRUE(square);
    EXPECT_EQ((*square)->pixelWidth(), 64);
    EXPECT_EQ((*square)->pixelHeight(), 64);
    EXPECT_TRUE(colorNear((*square)->pixel(32, 32), Color::rgba(0, 1, 0, 1), 8.0 / 255));

    auto tooLarge = PictureFile::squareJPEG(bytes, 64, bytes.size() - 1);
    ASSERT_FALSE(tooLarge);
    EXPECT_EQ(tooLarge.error().code, static_cast<int>(PictureFileErrorCode::TooLarge));
    EXPECT_FALSE(PictureFile::squareJPEG(fixture("tiny.gif"), 64, 1u << 20));
}

namespace {

// A 48 × 24 picture in four quadrants, as a JPEG: red, green on top; blue, white below.
std::vector<std::uint8_t> quadrantsJpeg() {
    // A 48 × 24 surface, filled as four 24 × 12 quadrants.
    auto image = Image::createPixels(48, 24);
    cairo_t* cr = cairo_create(image->surface());
    const double colours[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}};
    for (int i = 0; i < 4; ++i) {
        cairo_set_source_rgb(cr, colours[i][0], colours[i][1], colours[i][2]);
        // `i % 2` picks the column and `i / 2` the row: i = 2 (blue) fills x 0, y 12, the bottom
        // left.
        cairo_rectangle(cr, (i % 2) * 24, (i / 2) * 12, 24, 12);
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    // Encoded at quality 95, so quadrant centres stay within the tests' 24/255 tolerance.
    return PictureFile::jpegData(*image, 95);
}

// An APP1 Exif block in big-endian TIFF with one entry: the orientation tag of `type` and `value`.
std::vector<std::uint8_t> exifBlock(std::uint16_t type, std::uint16_t value) {
    std::vector<std::uint8_t> block = {'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 42, 0, 0, 0, 8, 0, 1,
                                       0x01, 0x12, std::uint8_t(type >> 8), std::uint8_t(type), 0, 0, 0, 1,
                                       std::uint8_t(value >> 8), std::uint8_t(value), 0, 0, 0, 0, 0, 0};
    return block;
}

// `jpeg` with `block` as an APP1 segment right after its start marker.
std::vector<std::uint8_t> withApp1(std::vector<std::uint8_t> jpeg, const std::vector<std::uint8_t>& block) {
    // The segment length counts its two length bytes plus the block but not the marker, so a
    // 32-byte block gives 34.
    const std::size_t length = block.size() + 2;
    std::vector<std::uint8_t> segment = {0xFF, 0xE1, std::uint8_t(length >> 8), std::uint8_t(length)};
    segment.insert(segment.end(), block.begin(), block.end());
    // Inserted at offset 2, right after the two-byte start marker.
    jpeg.insert(jpeg.begin() + 2, segment.begin(), segment.end());
    return jpeg;
}

} // namespace

TEST(PictureFile, JpegIsTurnedUprightAsItsExifOrientationRecords) {
    const Color red = Color::rgba(1, 0, 0, 1), green = Color::rgba(0, 1, 0, 1), blue = Color::rgba(0, 0, 1, 1),
                white = Color::rgba(1, 1, 1, 1);
    struct Case {
        const char* what;
        std::vector<std::uint8_t> block;
        int width, height;
        Color topLeft, topRight;
    };
    // Built on orientation 6, so the expected upright 48 × 24 result shows the unreadable
    // directory is ignored rather than half-applied.
    auto damaged = exifBlock(3, 6);
    damaged[13] = 200; // the directory lies past the end
    // Orientations 5 to 8 swap width and height. Value 9, and a tag of another type, leave the
    // picture as stored.
    const Case cases[] = {
        {"none", {}, 48, 24, red, green},
        {"1", exifBlock(3, 1), 48, 24, red, green},
        {"2 mirrored", exifBlock(3, 2), 48, 24, green, red},
        {"3 upside down", exifBlock(3, 3), 48, 24, white, blue},
        {"4 flipped", exifBlock(3, 4), 48, 24, blue, white},
        {"5 transposed", exifBlock(3, 5), 24, 48, red, blue},
        {"6 turned right", exifBlock(3, 6), 24, 48, blue, red},
        {"7 transversed", exifBlock(3, 7), 24, 48, white, green},
        {"8 turned left", exifBlock(3, 8), 24, 48, green, white},
        {"9 is no orientation", exifBlock(3, 9), 48, 24, red, green},
        {"tag of another type", exifBlock(4, 6), 48, 24, red, green},
        {"directory out of the block", damaged, 48, 24, red, green},
    };
    const auto plain = quadrantsJpeg();
    for (const auto& c : cases) {
        auto image = PictureFile::decode(c.block.empty() ? plain : withApp1(plain, c.block));
        ASSERT_TRUE(image) << c.what << ": " << image.error().message;
        ASSERT_EQ((*image)->pixelWidth(), c.width) << c.what;
        ASSERT_EQ((*image)->pixelHeight(), c.height) << c.what;
        // Quarter points are the centres of the two top quadrants: for 24 × 48 they are (6, 12)
        // and (18, 12).
        EXPECT_TRUE(colorNear((*image)->pixel(c.width / 4, c.height / 4), c.topLeft, 24.0 / 255)) << c.what;
        EXPECT_TRUE(colorNear((*image)->pixel(c.width * 3 / 4, c.height / 4), c.topRight, 24.0 / 255)) << c.what;
    }
}

// JPEG has no alpha, so jpegData must composite transparent pixels over white.
TEST(PictureFile, JpegOfATransparentPictureIsOnWhite) {
    auto image = Image::createPixels(40, 40);
    cairo_t* cr = cairo_create(image->surface());
    cairo_set_source_rgba(cr, 1, 0, 0, 1);
    cairo_rectangle(cr, 10, 10, 20, 20);
    cairo_fill(cr);
    cairo_set_source_rgba(cr, 0, 0, 1, 0.5);
    cairo_rectangle(cr, 0, 30, 40, 10);
    cairo_fill(cr);
    cairo_destroy(cr);
    // Round-trips through PNG so that jpegData receives a decoded image.
    auto png = PictureFile::decode(image->pngData());
    ASSERT_TRUE(png);
    auto jpeg = PictureFile::decode(PictureFile::jpegData(**png));
    ASSERT_TRUE(jpeg);
    // (3, 3) is outside both fills and stays fully transparent, so it must come out white.
    EXPECT_TRUE(colorNear((*jpeg)->pixel(3, 3), Color::rgba(1, 1, 1, 1), 8.0 / 255)) << "clear";
    EXPECT_TRUE(colorNear((*jpeg)->pixel(20, 20), Color::rgba(1, 0, 0, 1), 8.0 / 255)) << "opaque";
    // Blue at half alpha over white gives 0.5·0 + 0.5·1 = 0.5 for red and green and 1 for blue.
    // JPEG loss gets a wider 12/255 tolerance here.
    EXPECT_TRUE(colorNear((*jpeg)->pixel(20, 36), Color::rgba(0.5, 0.5, 1, 1), 12.0 / 255)) << "half clear";
}
