// Players' photos through HTTP on both stores: only the owner sets or removes one, any signed-in
// player reads it, with its version as the ETag.
#include "kit/foundation/FileIO.h"
#include "kit/gamekit/MatchServiceError.h"
#include "kit/graphics/Context.h"
#include "kit/graphics/Image.h"
#include "server/tests/MatchServerTestSupport.h"

namespace velmora::matchd {
namespace {

std::string pngFile(int width, int height, kit::Color colour) {
    auto png = kit::Image::render({double(width), double(height)}, 1, [&](kit::Context& c) {
                   c.setFillColor(colour);
                   c.fillRect({0, 0, double(width), double(height)});
               })->pngData();
    return {png.begin(), png.end()};
}

std::string jpegFile() {
    auto bytes = kit::readFile(std::filesystem::path(VELMORA_TEST_DATA_DIR) / "three-bands.jpg");
    EXPECT_TRUE(bytes);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

struct PhotoAnswer {
    int status = 0;
    std::string body;
    std::string etag;
    std::string cacheControl;
};

class PhotoRoutesTest : public MatchServerTest {
protected:
    void SetUp() override {
        MatchServerTest::SetUp();
        ann_ = createAccount("ann");
        bob_ = createAccount("bob");
    }

    PhotoAnswer photo(const Player& asker, const std::string& playerID, const std::string& size = "small",
                      const std::string& ifNoneMatch = {}) {
        httplib::Client client("127.0.0.1", port_);
        httplib::Headers headers;
        if (!asker.token.empty()) headers.emplace("Authorization", "Bearer " + asker.token);
        if (!ifNoneMatch.empty()) headers.emplace("If-None-Match", ifNoneMatch);
        auto result = client.Get("/v1/players/" + playerID + "/photo?size=" + size, headers);
        if (!result) return {};
        return {result->status, result->body, result->get_header_value("ETag"),
                result->get_header_value("Cache-Control")};
    }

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
    EXPECT_EQ(versionSeenBy(bob_, ann_), "");

    auto set = request("PUT", "/v1/photo", ann_.token, pngFile(400, 300, kit::Color::rgba(1, 0, 0, 1)));
    ASSERT_EQ(set.status, 200) << set.body.debugDescription();
    const auto version = set.body["photoVersion"].asString();
    ASSERT_FALSE(version.empty());
    EXPECT_EQ(versionSeenBy(bob_, ann_), version);
    EXPECT_EQ(request("GET", "/v1/me", ann_.token).body["player"]["photoVersion"].asString(), version);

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
    auto unchanged = photo(bob_, ann_.id, "small", "\"" + version + "\"");
    EXPECT_EQ(unchanged.status, 304);
    EXPECT_TRUE(unchanged.body.empty());

    auto replaced = request("PUT", "/v1/photo", ann_.token, jpegFile());
    ASSERT_EQ(replaced.status, 200) << replaced.body.debugDescription();
    const auto newVersion = replaced.body["photoVersion"].asString();
    EXPECT_NE(newVersion, version);
    EXPECT_EQ(versionSeenBy(bob_, ann_), newVersion);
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
    const Case cases[] = {
        {"no token", "", pngFile(20, 20, kit::Color::rgba(0, 1, 0, 1)), 401, ""},
        {"a stale token", "not-a-token", pngFile(20, 20, kit::Color::rgba(0, 1, 0, 1)), 401, ""},
        {"text", ann_.token, "hello", 400, "not a PNG or JPEG"},
        {"a cut PNG", ann_.token, cut, 400, "cut short"},
        {"over the photo limit", ann_.token, padded, 400, "larger than"},
        {"over the body limit", ann_.token, std::string(kMaximumBodyBytes + 1, 'x'), 413, ""},
    };
    for (const auto& c : cases) {
        auto answer = request("PUT", "/v1/photo", c.token, c.body);
        EXPECT_EQ(answer.status, c.status) << c.what;
        if (c.status == 400) {
            EXPECT_EQ(answer.body["error"]["code"].asInt(), int(kit::MatchServiceErrorCode::InvalidPhoto)) << c.what;
            EXPECT_NE(answer.body["error"]["message"].asString().find(c.message), std::string::npos)
                << c.what << ": " << answer.body.debugDescription();
        }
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
    EXPECT_EQ(request("PUT", "/v1/players/" + ann_.id + "/photo", bob_.token, pngFile(30, 30, kit::Color::rgba(1, 1, 0, 1))).status, 404);
    EXPECT_EQ(request("DELETE", "/v1/players/" + ann_.id + "/photo", bob_.token).status, 404);
    EXPECT_EQ(versionSeenBy(bob_, ann_), version);
    EXPECT_EQ(request("DELETE", "/v1/photo", "").status, 401);

    EXPECT_EQ(photo(Player{}, ann_.id).status, 401);
    EXPECT_EQ(photo(bob_, ann_.id, "huge").status, 400);
    EXPECT_EQ(versionSeenBy(bob_, ann_), version);
}

INSTANTIATE_TEST_SUITE_P(Stores, PhotoRoutesTest, ::testing::Values(StoreKind::Sqlite, StoreKind::Postgres),
                         storeKindName);

} // namespace
} // namespace velmora::matchd
