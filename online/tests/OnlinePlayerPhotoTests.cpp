// The players' photos: how an online player loads them and who hears of them, the cache the games
// list and the cards share, and the views that show them once they arrive, if they still exist.
#include "game_screen/cards/OnlinePlayerCard.h"
#include "kit/views/Label.h"
#include "online/game/OnlinePlayer.h"
#include "online/photos/PlayerPhotoCache.h"
#include "online/tests/HeldPhotoService.h"
#include "ui/players/PlayerImage.h"
#include "ui/popups/VLPlayerAlertView.h"
#include "ui/tests/WidgetTestSupport.h"

#include <gtest/gtest.h>

namespace velmora::test {
namespace {

// Builds the record the test player is set from; only the photo version varies, and the empty
// version is the case in which no photo request is made.
kit::GamePlayer ann(std::string photoVersion) {
    return {.playerID = "ann-id", .alias = "ann", .displayName = "Ann Lee", .photoVersion = std::move(photoVersion)};
}

// Every test shares one held service and the cache over it; a test that needs an empty cache
// replaces `photos` before calling player(), because player() reads the field at each call.
class PlayerPhotos : public WidgetTest {
protected:
    // The cache is set before setGkPlayer, so the small-photo load that setting the player starts
    // goes through it and shows as one Small request at the service.
    std::shared_ptr<OnlinePlayer> player(const std::string& photoVersion = "v1") {
        auto made = Player::make<OnlinePlayer>(1);
        made->setPhotoCache(photos);
        made->setGkPlayer(ann(photoVersion));
        return made;
    }

    std::shared_ptr<HeldPhotoService> service = std::make_shared<HeldPhotoService>();
    std::shared_ptr<PlayerPhotoCache> photos = std::make_shared<PlayerPhotoCache>(service);
};

// Two asks while the normal photo loads: each callback is called at once with no image, and only
// the newest one hears the photo when it comes.
TEST_F(PlayerPhotos, ASecondRequestWhileLoadingStartsNoLoadAndTheNewestCallbackWins) {
    auto shown = player();
    std::vector<std::string> heard;
    shown->retrieveNormalPicture([&](kit::ImagePtr p) { heard.push_back(p ? "first:photo" : "first:none"); });
    shown->retrieveNormalPicture([&](kit::ImagePtr p) { heard.push_back(p ? "second:photo" : "second:none"); });
    // The second ask joins the load already held instead of adding a request.
    EXPECT_EQ(service->countOf(kit::PhotoSize::Normal), 1u);
    EXPECT_TRUE(shown->isLoadingNormalPicture());

    // Answering the held Normal request with 256-pixel-wide bytes finishes the load, so the
    // loading flag drops.
    service->answer(kit::PhotoSize::Normal, photoBytes(256));
    EXPECT_EQ(heard, (std::vector<std::string>{"first:none", "second:none", "second:photo"}));
    ASSERT_TRUE(shown->normalPicture());
    EXPECT_EQ(shown->normalPicture()->pixelWidth(), 256);
    EXPECT_FALSE(shown->isLoadingNormalPicture());
}

// The small photo, 96 wide, is already there, so the normal asker hears it at once; the same
// callback then hears the 256-wide photo.
TEST_F(PlayerPhotos, TheNormalAskerGetsTheSmallPhotoUntilTheNormalOneComes) {
    auto shown = player();
    service->answer(kit::PhotoSize::Small, photoBytes(96));
    kit::ImagePtr heard;
    shown->retrieveNormalPicture([&](kit::ImagePtr p) { heard = p; });
    ASSERT_TRUE(heard);
    EXPECT_EQ(heard->pixelWidth(), 96);
    service->answer(kit::PhotoSize::Normal, photoBytes(256));
    EXPECT_EQ(heard->pixelWidth(), 256);
}

// Players built for the same photo version share one Small request and all get its answer; one
// built after that answer finds the photo kept and adds no request.
TEST_F(PlayerPhotos, PlayersOfTheSamePhotoShareOneLoadAndANewVersionLoadsAgain) {
    // The games list makes a player per game: the same photo is fetched once.
    auto first = player();
    auto second = player();
    EXPECT_EQ(service->countOf(kit::PhotoSize::Small), 1u);
    service->answer(kit::PhotoSize::Small, photoBytes(96));
    EXPECT_TRUE(first->smallPicture());
    EXPECT_TRUE(second->smallPicture());
    auto later = player();
    EXPECT_TRUE(later->smallPicture());
    EXPECT_EQ(service->countOf(kit::PhotoSize::Small), 1u);

    // A new version is a new photo, so a second Small request goes out.
    later->setGkPlayer(ann("v2"));
    EXPECT_EQ(service->countOf(kit::PhotoSize::Small), 2u);
}

// Three ways to end without a picture; each must leave the name label showing "AL" for "Ann Lee"
// and no image.
TEST_F(PlayerPhotos, NoPhotoOrAFailedDownloadLeavesTheInitials) {
    struct Case {
        const char* name;
        std::string version;
        std::optional<kit::Error> failure;
        std::vector<std::uint8_t> bytes;
    };
    for (const auto& c : {Case{"no photo", "", {}, {}},
                          Case{"download failed", "v1", kit::Error{"test", 1, "unreachable"}, {}},
                          Case{"not a picture", "v1", {}, {'n', 'o', 'p', 'e'}}}) {
        // Requests and cache start empty in each case, so the counts below are per case.
        service->requests.clear();
        photos = std::make_shared<PlayerPhotoCache>(service);
        auto shown = player(c.version);
        auto card = std::make_shared<OnlinePlayerCard>();
        card->setFrame({0, 0, 120, 160});
        card->setPlayer(shown);
        // With a version there are two requests, Small from the player and Normal from the card,
        // but only the Normal one is answered; with none there is nothing to answer.
        if (!c.version.empty()) service->answer(kit::PhotoSize::Normal, c.bytes, c.failure);
        card->layoutIfNeeded();
        EXPECT_EQ(service->requests.size(), c.version.empty() ? 0u : 2u) << c.name;
        EXPECT_FALSE(card->playerImage()->image()) << c.name;
        EXPECT_EQ(card->playerImage()->nameLabel()->text(), "AL") << c.name;
        EXPECT_FALSE(card->playerImage()->nameLabel()->isHidden()) << c.name;
    }
}

// The failed answer is dropped rather than kept, so the next player asks the service again and
// gets the later answer.
TEST_F(PlayerPhotos, AFailedDownloadIsNotKeptSoTheNextAskerTriesAgain) {
    auto shown = player();
    service->answer(kit::PhotoSize::Small, {}, kit::Error{"test", 1, "unreachable"});
    auto again = player();
    EXPECT_EQ(service->countOf(kit::PhotoSize::Small), 2u);
    service->answer(kit::PhotoSize::Small, photoBytes(96));
    EXPECT_TRUE(again->smallPicture());
}

TEST_F(PlayerPhotos, ACardShowsThePhotoAndGoesBackToTheInitialsWhenItIsRemoved) {
    auto shown = player();
    auto card = std::make_shared<OnlinePlayerCard>();
    card->setPlayer(shown);
    service->answer(kit::PhotoSize::Normal, photoBytes(256));
    ASSERT_TRUE(card->playerImage()->image());
    EXPECT_EQ(card->playerImage()->image()->pixelWidth(), 256);

    // An empty version takes the photo away, and the card's image goes with it.
    shown->setGkPlayer(ann(""));
    EXPECT_FALSE(card->playerImage()->image());
}

// Each view is made and released inside its lambda; only its PlayerImage outlives it, and that
// image must stay empty though the player gets the photo.
TEST_F(PlayerPhotos, ALateAnswerToAGoneViewChangesNothing) {
    // Each view asks, is released, and only then does the photo arrive.
    const std::function<std::shared_ptr<PlayerImage>(const std::shared_ptr<OnlinePlayer>&)> shows[] = {
        [](const std::shared_ptr<OnlinePlayer>& shown) {
            auto card = std::make_shared<OnlinePlayerCard>();
            card->setPlayer(shown);
            return card->playerImage();
        },
        [](const std::shared_ptr<OnlinePlayer>& shown) {
            auto popup = std::make_shared<VLPlayerAlertView>(std::vector<std::string>{"ok"});
            popup->setPlayer(shown);
            return popup->playerImage();
        }};
    for (const auto& show : shows) {
        // A fresh cache each pass, so the second view's player makes its own request instead of
        // finding the first pass's photo.
        photos = std::make_shared<PlayerPhotoCache>(service);
        auto shown = player();
        const auto avatar = show(shown);
        service->answer(kit::PhotoSize::Normal, photoBytes(256));
        EXPECT_TRUE(shown->normalPicture());
        EXPECT_FALSE(avatar->image());
    }
}

// Moving from v1 to v2 leaves two Small requests held; the 40-wide answer leaves no picture, and
// the 96-wide one becomes the picture.
TEST_F(PlayerPhotos, AnAnswerForAnOlderPhotoIsDropped) {
    auto shown = player("v1");
    shown->setGkPlayer(ann("v2"));
    ASSERT_EQ(service->countOf(kit::PhotoSize::Small), 2u);
    service->answer(kit::PhotoSize::Small, photoBytes(40));
    EXPECT_FALSE(shown->smallPicture());
    service->answer(kit::PhotoSize::Small, photoBytes(96));
    ASSERT_TRUE(shown->smallPicture());
    EXPECT_EQ(shown->smallPicture()->pixelWidth(), 96);
}

} // namespace
} // namespace velmora::test
