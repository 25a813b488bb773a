// Two players of Velmora Online on one machine: Ann gives herself a photo by dropping a picture file
// on the window and confirming it; Bob then finds it beside her invitation in his games list, in the
// invitation itself and on her card in the game, on a phone and on a tablet.
#include "app/home/LocalGameCell.h"
#include "app/home/VLGameStateButton.h"
#include "app/tests/endtoend/EndToEndTest.h"
#include "app/tests/home/OnlineHomeTestSupport.h"
#include "game_screen/cards/BasePlayerCard.h"
#include "game_screen/screens/OnlineGameViewController.h"
#include "kit/graphics/Context.h"
#include "online/dialogs/InviteAlertView.h"
#include "online/photos/PhotoAvatarView.h"
#include "online/photos/PhotoConfirmViewController.h"
#include "online/photos/PlayerPhotoEntry.h"
#include "online/photos/PlayerPhotoViewController.h"
#include "online/service/LeaderboardViewController.h"
#include "ui/players/PlayerImage.h"

namespace velmora::test {
namespace {

// The middle of Ann's picture; its sides are another colour, which the crop to a square cuts away.
constexpr kit::Color kPhotoMiddle = kit::Color::rgba(0.1, 0.55, 0.5);
constexpr kit::Color kPhotoSides = kit::Color::rgba(0.95, 0.5, 0.1);

struct PhotoWorld : OnlinePlayers {
    PhotoWorld() { setUpPlayers(); }
    ~PhotoWorld() {
        Services::replace<OnlineCenter>(nullptr);
        tearDownPlayers();
    }
};

/// A landscape picture, as a camera gives: a square middle between two bands.
std::filesystem::path writeAnnsPicture(const std::filesystem::path& folder) {
    auto picture = kit::Image::render({360, 240}, 1, [](kit::Context& context) {
        context.setFillColor(kPhotoSides);
        context.fillRect({0, 0, 360, 240});
        context.setFillColor(kPhotoMiddle);
        context.fillRect({60, 0, 240, 240});
    });
    std::filesystem::create_directories(folder);
    const auto path = folder / "ann at the lake.png";
    EXPECT_TRUE(picture->writePNG(path));
    return path;
}

bool near(const kit::Color& a, const kit::Color& b) {
    return std::abs(a.red - b.red) < 0.08 && std::abs(a.green - b.green) < 0.08 && std::abs(a.blue - b.blue) < 0.08;
}

} // namespace

TEST_F(EndToEnd, OnlinePlayersSeeEachOthersPhotos) {
    PhotoWorld world;
    auto ann = world.signedIn("Ann");
    auto bob = world.signedIn("Bob");
    const auto picturePath = writeAnnsPicture(world.folder / "Pictures");
    OnlineProfile me;

    const auto launchAs = [&](const std::string& name, const kit::DeviceProfile& device) {
        useDevice(device);
        me = programProfile(world, name);
        store = me.store;
        Services::replace(me.store);
        Services::replace(me.center);
        launchToHome();
        advance(2.0);
        return me.center->isAuthenticated();
    };
    const auto picture = [&](const std::string& name) {
        std::filesystem::create_directories(VELMORA_SNAPSHOT_DIR);
        host->writePNG(std::filesystem::path(VELMORA_SNAPSHOT_DIR) / ("online-photo-" + name + ".png"));
    };
    // What the window shows in the middle of an avatar.
    const auto shownAt = [&](const PlayerImage& avatar) {
        window()->updateIfNeeded();
        return host->render()->colorAt(centreOf(avatar));
    };
    const auto listButtonOf = [&](const std::string& matchID) -> std::shared_ptr<VLGameStateButton> {
        home()->collectionView()->layoutIfNeeded();
        for (const auto& cell : home()->collectionView()->visibleCells())
            if (auto game = std::dynamic_pointer_cast<LocalGameCell>(cell);
                game && game->game() == std::static_pointer_cast<Game>(me.game(matchID)))
                return game->gameButton();
        return nullptr;
    };

    // Ann, on her leaderboard screen: her photo, a picture dropped on the window, the confirm screen.
    ASSERT_TRUE(launchAs("Ann", kit::DeviceProfile::phone()));
    tap(*home()->gamecenterButton());
    advance(1.0);
    auto leaderboard = std::dynamic_pointer_cast<LeaderboardViewController>(stack()->presentedViewController());
    ASSERT_TRUE(leaderboard);
    tap(*leaderboard->photoEntry());
    advance(1.0);
    auto photoScreen = std::dynamic_pointer_cast<PlayerPhotoViewController>(leaderboard->presentedViewController());
    ASSERT_TRUE(photoScreen);
    EXPECT_FALSE(photoScreen->hasPhoto());
    EXPECT_TRUE(photoScreen->removeButton()->isHidden());
    picture("screen-phone");

    host->dropFile(picturePath);
    advance(1.0);
    auto confirm = photoScreen->confirmScreen();
    ASSERT_TRUE(confirm);
    ASSERT_TRUE(confirm->preview());
    EXPECT_EQ(confirm->preview()->pixelWidth(), confirm->preview()->pixelHeight());
    EXPECT_TRUE(near(shownAt(*confirm->avatarView()->playerImage()), kPhotoMiddle));
    picture("confirm-phone");

    tap(*confirm->useButton());
    advance(2.0);
    EXPECT_FALSE(photoScreen->confirmScreen());
    EXPECT_TRUE(photoScreen->hasPhoto());
    EXPECT_FALSE(photoScreen->removeButton()->isHidden());
    EXPECT_TRUE(near(shownAt(*photoScreen->avatarView()->playerImage()), kPhotoMiddle));
    picture("set-phone");

    // Ann invites Bob and plays her first turn.
    const auto matchID = world.invitation(ann, bob);
    OnlinePlayers::play(ann.game(matchID), {{0, 3}, {1, 4}});
    world.settle();

    // Bob: her photo beside the invitation in his list, in the invitation, and on her card.
    ASSERT_TRUE(launchAs("Bob", kit::DeviceProfile::phone()));
    auto listButton = listButtonOf(matchID);
    ASSERT_TRUE(listButton);
    // Bob did not make the match: Ann is player 1, drawn on the right.
    ASSERT_TRUE(listButton->playerImage1()->image());
    EXPECT_FALSE(listButton->playerImage2()->image());
    EXPECT_TRUE(near(shownAt(*listButton->playerImage1()), kPhotoMiddle));
    picture("list-phone");

    tap(*listButton);
    advance(1.0);
    auto invitation = popupOnScreen<InviteAlertView>();
    ASSERT_TRUE(invitation);
    ASSERT_TRUE(invitation->playerImage()->image());
    EXPECT_TRUE(near(shownAt(*invitation->playerImage()), kPhotoMiddle));
    picture("invitation-phone");

    tap(*invitation->buttons().at(0));
    advance(3.0);
    auto screen = std::dynamic_pointer_cast<OnlineGameViewController>(stack()->topViewController());
    ASSERT_TRUE(screen);
    const auto& annsCard = screen->player1Card();
    ASSERT_TRUE(annsCard->playerImage()->image());
    EXPECT_FALSE(screen->player2Card()->playerImage()->image());
    EXPECT_TRUE(near(shownAt(*annsCard->playerImage()), kPhotoMiddle));
    picture("cards-phone");

    // The same on a tablet.
    ASSERT_TRUE(launchAs("Bob", kit::DeviceProfile::tablet()));
    listButton = listButtonOf(matchID);
    ASSERT_TRUE(listButton);
    EXPECT_TRUE(near(shownAt(*listButton->playerImage1()), kPhotoMiddle));
    picture("list-tablet");
    tap(*listButton);
    advance(3.0);
    screen = std::dynamic_pointer_cast<OnlineGameViewController>(stack()->topViewController());
    ASSERT_TRUE(screen);
    EXPECT_TRUE(near(shownAt(*screen->player1Card()->playerImage()), kPhotoMiddle));
    picture("cards-tablet");

    delegate.reset();
    host.reset();
}

} // namespace velmora::test
