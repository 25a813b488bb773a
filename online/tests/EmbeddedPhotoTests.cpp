// Players' photos on the service in a database file: two profiles of one file see each other's.
#include "online/center/EmbeddedMatchService.h"

#include "kit/foundation/RunLoop.h"
#include "kit/gamekit/MatchServiceError.h"
#include "kit/graphics/Context.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace velmora {
namespace {

using namespace kit;

// Fills the whole picture with one colour and returns it as PNG bytes, the form setPhoto is given
// in these tests.
std::vector<std::uint8_t> pictureFile(int width, int height, Color colour) {
    return Image::render({double(width), double(height)}, 1, [&](Context& c) {
               c.setFillColor(colour);
               c.fillRect({0, 0, double(width), double(height)});
           })
        ->pngData();
}

// Both services share one database file but have their own profile file, so they are two signed-in
// players who read each other's photos.
class EmbeddedPhotoTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Every helper reads its answer right after advance(0), so each service answer must
        // already have been delivered by then.
        RunLoop::sharedInstance().useVirtualClock();
        // The process ID keeps concurrent test processes apart, and removing the folder first
        // clears anything left by an earlier run.
        folder_ = std::filesystem::temp_directory_path() / ("velmora-photos-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder_);
        ann_ = signedIn("ann", "Ann");
        bob_ = signedIn("bob", "Bob");
    }
    void TearDown() override {
        // The services go first, then advance(0) runs whatever they still had queued, and only
        // then is the folder deleted.
        ann_.reset();
        bob_.reset();
        RunLoop::sharedInstance().advance(0);
        std::filesystem::remove_all(folder_);
    }

    // The 64 KiB file limit set here is the one the refused-picture test exceeds with 65 KiB;
    // error->message is read only when the expectation fails, that is when error is set.
    std::unique_ptr<EmbeddedMatchService> signedIn(const std::string& profile, const std::string& name) {
        EmbeddedMatchServiceOptions options;
        options.databasePath = folder_ / "matches.sqlite";
        options.profilePath = folder_ / (profile + ".json");
        options.photoLimits.maximumFileBytes = 64 * 1024;
        auto service = std::make_unique<EmbeddedMatchService>(options);
        service->authenticate([](auto, auto) {});
        std::optional<Error> error;
        service->signInWithPlayerName(name, [&](auto answer) { error = answer; });
        RunLoop::sharedInstance().advance(0);
        EXPECT_FALSE(error) << error->message;
        return service;
    }

    std::optional<Error> setPhoto(MatchService& service, const std::vector<std::uint8_t>& file) {
        // Starts as an error so a completion that is never called reads as a failure, not as
        // success.
        std::optional<Error> error{Error{"unanswered", 0, ""}};
        service.setPhoto(file, [&](auto answer) { error = answer; });
        RunLoop::sharedInstance().advance(0);
        return error;
    }
    std::pair<std::vector<std::uint8_t>, std::optional<Error>> loadPhoto(MatchService& service,
                                                                         const std::string& playerID,
                                                                         PhotoSize size) {
        std::pair<std::vector<std::uint8_t>, std::optional<Error>> answer{{}, Error{"unanswered", 0, ""}};
        service.loadPhoto(playerID, size, [&](auto bytes, auto error) { answer = {bytes, error}; });
        RunLoop::sharedInstance().advance(0);
        return answer;
    }
    std::string versionSeenBy(MatchService& service, const std::string& playerID) {
        // The "unanswered" mark keeps a missing answer apart from the empty version, which means
        // the player has no photo.
        std::string version = "unanswered";
        service.loadPlayers({playerID}, [&](auto players, auto) {
            if (players.size() == 1) version = players[0].photoVersion;
        });
        RunLoop::sharedInstance().advance(0);
        return version;
    }
    std::string annID() { return ann_->localPlayer().player.playerID; }

    std::filesystem::path folder_;
    std::unique_ptr<EmbeddedMatchService> ann_;
    std::unique_ptr<EmbeddedMatchService> bob_;
};

// Before any photo, the version is empty and loading gives empty bytes with no error; a 300×200
// picture must then come back to Bob as squares of 96 and 256 pixels, and each later change or
// removal must show in the version Bob reads.
TEST_F(EmbeddedPhotoTest, APhotoSetByOnePlayerIsSeenByAnotherInBothSizes) {
    EXPECT_EQ(versionSeenBy(*bob_, annID()), "");
    auto none = loadPhoto(*bob_, annID(), PhotoSize::Small);
    EXPECT_FALSE(none.second);
    EXPECT_TRUE(none.first.empty()) << "no photo is empty bytes, not an error";

    ASSERT_FALSE(setPhoto(*ann_, pictureFile(300, 200, Color::rgba(1, 0, 0, 1))));
    const auto version = ann_->localPlayer().player.photoVersion;
    EXPECT_FALSE(version.empty());
    EXPECT_EQ(versionSeenBy(*bob_, annID()), version);
    for (auto [size, side] : {std::pair{PhotoSize::Small, 96}, {PhotoSize::Normal, 256}}) {
        auto [bytes, error] = loadPhoto(*bob_, annID(), size);
        ASSERT_FALSE(error);
        auto image = Image::fromPNGData(bytes);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->pixelWidth(), side);
        EXPECT_EQ(image->pixelHeight(), side);
    }

    // For this second, smaller picture only the version is checked, not the sizes of the pictures
    // sent back.
    ASSERT_FALSE(setPhoto(*ann_, pictureFile(50, 80, Color::rgba(0, 0, 1, 1))));
    EXPECT_NE(ann_->localPlayer().player.photoVersion, version) << "a new photo, a new version";
    EXPECT_EQ(versionSeenBy(*bob_, annID()), ann_->localPlayer().player.photoVersion);

    // Preset to an error for the same reason as in setPhoto: no answer must not read as success.
    std::optional<Error> removed{Error{"unanswered", 0, ""}};
    ann_->removePhoto([&](auto error) { removed = error; });
    RunLoop::sharedInstance().advance(0);
    ASSERT_FALSE(removed);
    EXPECT_EQ(ann_->localPlayer().player.photoVersion, "");
    EXPECT_EQ(versionSeenBy(*bob_, annID()), "");
    auto gone = loadPhoto(*bob_, annID(), PhotoSize::Normal);
    EXPECT_FALSE(gone.second);
    EXPECT_TRUE(gone.first.empty());
}

// A valid photo is set first; then each bad file must fail with InvalidPhoto and a message naming
// the reason, while the version and the bytes Bob loads stay as they were.
TEST_F(EmbeddedPhotoTest, ARefusedPictureSaysWhyAndKeepsThePhotoThatWasThere) {
    ASSERT_FALSE(setPhoto(*ann_, pictureFile(40, 40, Color::rgba(1, 0, 0, 1))));
    const auto version = ann_->localPlayer().player.photoVersion;
    const auto before = loadPhoto(*bob_, annID(), PhotoSize::Small).first;

    const std::string text = "not a picture";
    auto cut = pictureFile(40, 40, Color::rgba(0, 1, 0, 1));
    // Halving the PNG keeps its start but loses its end, so the expected reason is that it was cut
    // short rather than that it is no picture at all.
    cut.resize(cut.size() / 2);
    struct Case {
        const char* what;
        std::vector<std::uint8_t> file;
        const char* message;
    };
    // The third file is no picture either, yet the expected reason is the size limit from
    // signedIn.
    const Case cases[] = {
        {"text", {text.begin(), text.end()}, "not a PNG or JPEG"},
        {"cut", cut, "cut short"},
        {"over the file limit", std::vector<std::uint8_t>(65 * 1024, 0x89), "larger than 64 KiB"},
    };
    for (const auto& c : cases) {
        auto error = setPhoto(*ann_, c.file);
        ASSERT_TRUE(error) << c.what;
        EXPECT_TRUE(isMatchServiceError(*error, MatchServiceErrorCode::InvalidPhoto)) << c.what;
        EXPECT_NE(error->message.find(c.message), std::string::npos) << c.what << ": " << error->message;
    }
    EXPECT_EQ(ann_->localPlayer().player.photoVersion, version);
    EXPECT_EQ(versionSeenBy(*bob_, annID()), version);
    EXPECT_EQ(loadPhoto(*bob_, annID(), PhotoSize::Small).first, before);
}

// A service on the same database that never authenticated or signed in must be refused with
// NotAuthenticated.
TEST_F(EmbeddedPhotoTest, ASignedOutServiceChangesNoPhoto) {
    EmbeddedMatchServiceOptions options;
    options.databasePath = folder_ / "matches.sqlite";
    options.profilePath = folder_ / "nobody.json";
    EmbeddedMatchService nobody(options);
    auto error = setPhoto(nobody, pictureFile(10, 10, Color::rgba(1, 0, 0, 1)));
    ASSERT_TRUE(error);
    EXPECT_TRUE(isMatchServiceError(*error, MatchServiceErrorCode::NotAuthenticated));
}

} // namespace
} // namespace velmora
