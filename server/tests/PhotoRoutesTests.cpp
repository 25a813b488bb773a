// Players' photos through HTTP on both stores: only the owner sets or removes one, any signed-in
// player reads it, with its version as the ETag.
#include "kit/foundation/FileIO.h"
#include "kit/gamekit/MatchServiceError.h"
#include "kit/graphics/Context.h"
#include "kit/graphics/Image.h"
#include "kit/graphics/PictureFile.h"
#include "server/tests/MatchServerTestSupport.h"

#include <fstream>
#include <future>
#include <iostream>

namespace velmora::matchd {
namespace {

// Renders a solid `width` × `height` rectangle at scale 1 and returns its PNG bytes as the string
// that request bodies take.
std::string pngFile(int width, int height, kit::Color colour) {
    auto png = kit::Image::render({double(width), double(height)}, 1, [&](kit::Context& c) {
                   c.setFillColor(colour);
                   c.fillRect({0, 0, double(width), double(height)});
               })->pngData();
    return {png.begin(), png.end()};
}

std::string jpegFile() {
    // The fixture is read from the test data folder. A failed read is recorded and an empty body
    // returned, so the test goes on and fails on its answers.
    auto bytes = kit::readFile(std::filesystem::path(VELMORA_TEST_DATA_DIR) / "three-bands.jpg");
    EXPECT_TRUE(bytes);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

void putBigEndian16(std::string& bytes, std::size_t at, int value) {
    // High byte first. For example, 2929 is 0x0B71, so 0x0B is written at `at` and 0x71 at `at +
    // 1`.
    bytes[at] = char(value >> 8);
    bytes[at + 1] = char(value);
}

// The position of the first marker `code` after the start of a JPEG; npos when there is none.
std::size_t markerAt(const std::string& jpeg, unsigned char code) {
    // Starts at 2 to skip the start-of-image marker. The bound keeps `i + 2` and `i + 3` in range,
    // which callers read as the segment length.
    for (std::size_t i = 2; i + 3 < jpeg.size(); ++i)
        if (static_cast<unsigned char>(jpeg[i]) == 0xFF && static_cast<unsigned char>(jpeg[i + 1]) == code) return i;
    // Adds a non-fatal failure so the test still reports its other expectations.
    ADD_FAILURE() << "no marker " << int(code);
    return std::string::npos;
}

// `jpeg` with an Exif block turning it right (orientation 6) after its start marker.
std::string turnedRight(std::string jpeg) {
    static const unsigned char exif[] = {0xFF, 0xE1, 0x00, 0x22, 'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 0x2A, 0, 0,
                                         0, 0x08, 0, 0x01, 0x01, 0x12, 0, 0x03, 0, 0, 0, 0x01, 0, 0x06, 0, 0,
                                         0, 0, 0, 0};
    // Inserting at offset 2 puts the block directly after the start-of-image marker, ahead of
    // every other segment.
    return jpeg.insert(2, reinterpret_cast<const char*>(exif), sizeof exif);
}

// A small JPEG whose header claims 8192 × 2929 pixels, turned: a decoder would allocate them twice.
std::string jpegClaimingAHugePicture() {
    auto jpeg = turnedRight(jpegFile());
    const auto frame = markerAt(jpeg, 0xC0);
    // In a baseline frame header the marker (2 bytes), length (2) and precision (1) come first, so
    // the height sits at +5 and the width at +7: 2929 high and 8192 wide.
    putBigEndian16(jpeg, frame + 5, 2929);
    putBigEndian16(jpeg, frame + 7, 8192);
    return jpeg;
}

// A JPEG whose scan header is followed at once by its end marker.
std::string jpegWithoutScanData() {
    auto jpeg = jpegFile();
    const auto scan = markerAt(jpeg, 0xDA);
    // The segment length is big-endian and counts its own two bytes but not the marker, so `scan +
    // 2 + length` is the first byte past the scan header.
    const std::size_t length = std::size_t(static_cast<unsigned char>(jpeg[scan + 2])) << 8 |
                               static_cast<unsigned char>(jpeg[scan + 3]);
    return jpeg.substr(0, scan + 2 + length) + "ÿÙ";
}

// Peak memory of this process since the last reset, and the reset; none where Linux does not tell.
std::optional<std::int64_t> statusKilobytes(const std::string& field) {
    // Matches the field as a line prefix such as "VmRSS:". std::stoll skips the spaces after the
    // colon and stops at the unit, which leaves the kilobytes.
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field + ":", 0) == 0) return std::stoll(line.substr(field.size() + 1));
    // There is no such file or field, as happens off Linux.
    return std::nullopt;
}

bool resetPeakMemory() {
    std::ofstream clear("/proc/self/clear_refs");
    // On Linux, writing 5 to clear_refs resets the process's peak resident size (VmHWM) to its
    // current size. A failed write leaves the stream bad, and the caller then skips.
    clear << "5";
    clear.flush();
    return bool(clear);
}

struct PhotoAnswer {
    // Zero stays when the client got no answer at all.
    int status = 0;
    std::string body;
    std::string etag;
    std::string cacheControl;
};

class PhotoRoutesTest : public MatchServerTest {
protected:
    void SetUp() override {
        MatchServerTest::SetUp();
        // Each test starts with two new accounts: ann owns the photo and bob reads it.
        ann_ = createAccount("ann");
        bob_ = createAccount("bob");
    }

    // Uses a fresh client for each call. An empty token sends no Authorization header, and an
    // empty `ifNoneMatch` sends no conditional header.
    PhotoAnswer photo(const Player& asker, const std::string& playerID, const std::string& size = "small",
                      const std::string& ifNoneMatch = {}) {
        httplib::Client client("127.0.0.1", port_);
        httplib::Headers headers;
        if (!asker.token.empty()) headers.emplace("Authorization", "Bearer " + asker.token);
        if (!ifNoneMatch.empty()) headers.emplace("If-None-Match", ifNoneMatch);
        auto result = client.Get("/v1/players/" + playerID + "/photo?size=" + size, headers);
        // A failed connection yields the default answer with status 0.
        if (!result) return {};
        return {result->status, result->body, result->get_header_value("ETag"),
                result->get_header_value("Cache-Control")};
    }

    // Reads the version through the players list as the asker sees it. "(none)" marks a list that
    // is not exactly one player, so it can never equal "", the version of a player with no photo.
    std::string versionSeenBy(const Player& asker, const Player& player) {
        auto players = request("GET", "/v1/players?ids=" + player.id, asker.token);
        const auto& list = players.body["players"];
        if (!list.isArray() || list.asArray().size() != 1) return "(none)";
        return list.asArray()[0]["photoVersion"].asString("(none)");
    }

    Player ann_, bob_;
};

TEST_P(PhotoRoutesTest, TheOwnerSetsReplacesAndRemovesAndOthersReadWithCaching) {
    EXPECT_EQ(photo(bob_, ann_.id).status, 404) << "no photo yet";
    // The version is empty before any upload.
    EXPECT_EQ(versionSeenBy(bob_, ann_), "");

    auto set = request("PUT", "/v1/photo", ann_.token, pngFile(400, 300, kit::Color::rgba(1, 0, 0, 1)));
    ASSERT_EQ(set.status, 200) << set.body.debugDescription();
    const auto version = set.body["photoVersion"].asString();
    ASSERT_FALSE(version.empty());
    EXPECT_EQ(versionSeenBy(bob_, ann_), version);
    EXPECT_EQ(request("GET", "/v1/me", ann_.token).body["player"]["photoVersion"].asString(), version);

    // Both sizes come back square whatever the input: the 400 × 300 picture is read back as 96 ×
    // 96 and as 256 × 256.
    for (auto [size, side] : {std::pair{"small", 96}, {"normal", 256}}) {
        auto answer = photo(bob_, ann_.id, size);
        ASSERT_EQ(answer.status, 200) << size;
        auto image = kit::Image::fromPNGData({answer.body.begin(), answer.body.end()});
        ASSERT_TRUE(image) << size;
        EXPECT_EQ(image->pixelWidth(), side);
        EXPECT_EQ(image->pixelHeight(), side);
        EXPECT_EQ(answer.etag, "\"" + version + "\"");
        EXPECT_NE(answer.cacheControl.find("private"), std::string::npos) << answer.cacheControl;
    }
    // An ETag that matches gives 304 with an empty body.
    auto unchanged = photo(bob_, ann_.id, "small", "\"" + version + "\"");
    EXPECT_EQ(unchanged.status, 304);
    EXPECT_TRUE(unchanged.body.empty());

    auto replaced = request("PUT", "/v1/photo", ann_.token, jpegFile());
    ASSERT_EQ(replaced.status, 200) << replaced.body.debugDescription();
    const auto newVersion = replaced.body["photoVersion"].asString();
    EXPECT_NE(newVersion, version);
    EXPECT_EQ(versionSeenBy(bob_, ann_), newVersion);
    // After the replacement the old ETag no longer matches, so the whole picture comes back.
    EXPECT_EQ(photo(bob_, ann_.id, "small", "\"" + version + "\"").status, 200) << "the old version is stale";

    EXPECT_EQ(request("DELETE", "/v1/photo", ann_.token).status, 204);
    EXPECT_EQ(photo(bob_, ann_.id).status, 404);
    EXPECT_EQ(versionSeenBy(bob_, ann_), "");
}

TEST_P(PhotoRoutesTest, RefusedUploadsSayWhyAndStoreNothing) {
    ASSERT_EQ(request("PUT", "/v1/photo", ann_.token, pngFile(50, 50, kit::Color::rgba(0, 0, 1, 1))).status, 200);
    const auto version = versionSeenBy(bob_, ann_);
    const auto before = photo(bob_, ann_.id).body;

    auto cut = pngFile(60, 60, kit::Color::rgba(0, 1, 0, 1));
    // Keeps the first half of the file, which cuts the PNG off partway through.
    cut.resize(cut.size() / 2);
    // Valid picture data followed by padding: over the photo limit, under the body limit.
    auto padded = pngFile(20, 20, kit::Color::rgba(0, 1, 0, 1)) + std::string(kMaximumBodyBytes * 3 / 4, '\0');
    struct Case {
        const char* what;
        std::string token;
        std::string body;
        int status;
        const char* message;
    };
    // Only the 400 cases name a fragment of the message. The 401 and 413 cases check just their
    // status.
    const Case cases[] = {
        {"no token", "", pngFile(20, 20, kit::Color::rgba(0, 1, 0, 1)), 401, ""},
        {"a stale token", "not-a-token", pngFile(20, 20, kit::Color::rgba(0, 1, 0, 1)), 401, ""},
        {"text", ann_.token, "hello", 400, "not a PNG or JPEG"},
        {"a cut PNG", ann_.token, cut, 400, "cut short"},
        {"over the photo limit", ann_.token, padded, 400, "larger than"},
        {"over the body limit", ann_.token, std::string(kMaximumBodyBytes + 1, 'x'), 413, ""},
        {"a small JPEG claiming 8192 × 2929 pixels", ann_.token, jpegClaimingAHugePicture(), 400, "8192 × 2929"},
        {"a JPEG with no scan data", ann_.token, jpegWithoutScanData(), 400, "cut short"},
    };
    for (const auto& c : cases) {
        auto answer = request("PUT", "/v1/photo", c.token, c.body);
        EXPECT_EQ(answer.status, c.status) << c.what;
        if (c.status == 400) {
            EXPECT_EQ(answer.body["error"]["code"].asInt(), int(kit::MatchServiceErrorCode::InvalidPhoto)) << c.what;
            EXPECT_NE(answer.body["error"]["message"].asString().find(c.message), std::string::npos)
                << c.what << ": " << answer.body.debugDescription();
        }
        // After each refusal both the version and the bytes served are the ones from before it.
        EXPECT_EQ(versionSeenBy(bob_, ann_), version) << c.what;
        EXPECT_EQ(photo(bob_, ann_.id).body, before) << c.what;
    }
}

TEST_P(PhotoRoutesTest, OnlyTheOwnerChangesAPhotoAndOnlySignedInPlayersReadIt) {
    ASSERT_EQ(request("PUT", "/v1/photo", ann_.token, pngFile(50, 50, kit::Color::rgba(0, 0, 1, 1))).status, 200);
    const auto version = versionSeenBy(bob_, ann_);
    // Bob's upload and removal are his own; there is no way to name Ann's.
    EXPECT_EQ(request("PUT", "/v1/photo", bob_.token, pngFile(30, 30, kit::Color::rgba(1, 1, 0, 1))).status, 200);
    EXPECT_EQ(request("DELETE", "/v1/photo", bob_.token).status, 204);
    // The per-player path takes no writes: it answers 404 even when the photo belongs to another
    // player.
    EXPECT_EQ(request("PUT", "/v1/players/" + ann_.id + "/photo", bob_.token, pngFile(30, 30, kit::Color::rgba(1, 1, 0, 1))).status, 404);
    EXPECT_EQ(request("DELETE", "/v1/players/" + ann_.id + "/photo", bob_.token).status, 404);
    EXPECT_EQ(versionSeenBy(bob_, ann_), version);
    EXPECT_EQ(request("DELETE", "/v1/photo", "").status, 401);

    // A default Player has an empty token, so the read goes out unauthenticated.
    EXPECT_EQ(photo(Player{}, ann_.id).status, 401);
    // A size name other than small or normal is refused.
    EXPECT_EQ(photo(bob_, ann_.id, "huge").status, 400);
    EXPECT_EQ(versionSeenBy(bob_, ann_), version);
}

class PhotoMemoryTest : public PhotoRoutesTest {
protected:
    void SetUp() override {
        // Both limits are set to 256 KiB before the base SetUp runs, so they are in place while it
        // does.
        maximumBodyBytes_ = photoLimit_ = 256 * 1024;
        PhotoRoutesTest::SetUp();
    }
};

// Thirty-two of the largest pictures the server takes, turned by Exif, uploaded at once by one player:
// a few wait for the decoding threads and the rest are refused at once, so the peak stays near what
// two decodings take (some 8 MiB each), not 32.
TEST_P(PhotoMemoryTest, UploadsAtOnceDecodeWithinABoundedMemory) {
    // A uniform fill compresses to a small JPEG while still decoding to 1024 × 1024 pixels.
    const auto image = kit::Image::render({1024, 1024}, 1, [](kit::Context& c) {
        c.setFillColor(kit::Color::rgba(0.2, 0.5, 0.8, 1));
        c.fillRect({0, 0, 1024, 1024});
    });
    const auto plain = kit::PictureFile::jpegData(*image, 80);
    const auto picture = turnedRight({plain.begin(), plain.end()});
    // The picture fits under the photo limit, so every refusal that follows comes from the upload
    // load and not from size.
    ASSERT_LT(picture.size(), photoLimit_);
    if (!resetPeakMemory()) GTEST_SKIP() << "this kernel does not reset the peak memory";
    // The resident size right after the reset is the baseline that the peak is measured against.
    const auto before = statusKilobytes("VmRSS");
    ASSERT_TRUE(before);
    std::vector<std::future<int>> uploads;
    for (int i = 0; i < 32; ++i)
        uploads.push_back(std::async(std::launch::async, [&] {
            return request("PUT", "/v1/photo", ann_.token, picture, 60).status;
        }));
    int stored = 0, busy = 0;
    for (auto& upload : uploads) {
        const int status = upload.get();
        stored += status == 200;
        busy += status == 503;
    }
    // One upload of a player waits for a thread; the others are told at once to come back.
    EXPECT_GT(stored, 0);
    EXPECT_GT(busy, 0) << "every upload of one player waited, each holding a worker";
    // Each upload either stored the picture or was answered 503. No other outcome is allowed.
    EXPECT_EQ(stored + busy, 32);
    const auto peak = statusKilobytes("VmHWM");
    ASSERT_TRUE(peak);
    // 64 MiB in kilobytes, far below the 32 decodings at once that the comment above the test
    // weighs against.
    const std::int64_t bound = 64 * 1024;
    std::cout << "32 photo uploads at once: peak " << (*peak - *before) / 1024 << " MiB over the "
              << *before / 1024 << " MiB before\n";
    EXPECT_LT(*peak - *before, bound) << "KiB over the memory before";
}

// Each photo suite runs once against SQLite and once against Postgres.
INSTANTIATE_TEST_SUITE_P(Stores, PhotoMemoryTest, ::testing::Values(StoreKind::Sqlite, StoreKind::Postgres),
                         storeKindName);

INSTANTIATE_TEST_SUITE_P(Stores, PhotoRoutesTest, ::testing::Values(StoreKind::Sqlite, StoreKind::Postgres),
                         storeKindName);

} // namespace
} // namespace velmora::matchd
