#include "GameScreenTestSupport.h"
#include "game_screen/cards/BasePlayerCard.h"
#include "ui/players/PlayerImage.h"

#include <cmath>
#include <optional>

namespace velmora::test {
namespace {

// The games list as the game screen sees it: it hands over where its avatars were, and their size.
class AvatarListScreen : public VLViewController {
public:
    std::optional<TransitionInfo>
    willTransitionForward(bool incoming, double, const std::optional<TransitionInfo>&) override {
        if (incoming) return std::nullopt;
        TransitionInfo info;
        info.playerImage1Position = kit::Point{40, 120};
        info.playerImage2Position = kit::Point{330, 120};
        info.playerImageSize = 20;
        return info;
    }
};

class GameScreenEntrance : public GameScreenTest {
protected:
    /// Where a card's avatar shows now, in the screen's root view.
    static kit::Point avatarShownAt(GameViewController& screen, const BasePlayerCard& card) {
        const auto& image = card.playerImage();
        return image->superview()->convertPointTo(image->layer()->presentation().position, screen.view().get());
    }
    static double distance(kit::Point a, kit::Point b) { return std::hypot(a.x - b.x, a.y - b.y); }
    /// Whether the centre square shows anything yet (blank until the wave reaches it).
    static bool centreSquareShows(GameViewController& screen) {
        auto square = screen.gameboardView()->tileViewAtPosition(makeTilePosition(2, 2));
        auto image = square->layer()->presentation().contents;
        return image && image->colorAt({image->size().width / 2, image->size().height / 2}).alpha > 0.01;
    }
};

TEST_F(GameScreenEntrance, WaveAvatarsAndHighlightInOrder) {
    stack.reset();
    home = std::make_shared<AvatarListScreen>();
    stack = VLNavigationViewController::initWithRootViewController(home);
    window->setRootViewController(stack);
    advance(0.1);

    auto screen = GameViewController::initWithGameModeAiFirstAiLevelAiDelayBetweenMoves(GameModeLocal, false, 0, 0.4);
    stack->pushViewController(screen, true);
    const auto& card1 = *screen->player1Card();
    const auto& card2 = *screen->player2Card();
    std::optional<double> waveStart, highlighted;
    double nearestToList1 = 1e9, nearestToList2 = 1e9;
    for (double t = 0.01; t < 1.5; t += 0.01) {
        advance(0.01);
        if (!waveStart && centreSquareShows(*screen)) waveStart = t;
        if (!highlighted && card1.isImageHighlighted()) highlighted = t;
        if (t < 0.05) {
            nearestToList1 = std::min(nearestToList1, distance(avatarShownAt(*screen, card1), {40, 120}));
            nearestToList2 = std::min(nearestToList2, distance(avatarShownAt(*screen, card2), {330, 120}));
        }
    }
    // The push lasts 0.4 s: the wave starts at 0.4 of it, the highlight only once the screen is in.
    ASSERT_TRUE(waveStart);
    EXPECT_GE(*waveStart, 0.15);
    EXPECT_LE(*waveStart, 0.18);
    ASSERT_TRUE(highlighted) << "player 1 has the turn";
    EXPECT_GE(*highlighted, 0.4);
    EXPECT_FALSE(card2.isImageHighlighted());
    // The avatars start where the list showed them and end on their cards.
    EXPECT_LT(nearestToList1, 12);
    EXPECT_LT(nearestToList2, 12);
    const auto& image1 = *card1.playerImage();
    const kit::Point rest1 = image1.superview()->convertPointTo(image1.layer()->position(), screen->view().get());
    EXPECT_LT(distance(avatarShownAt(*screen, card1), rest1), 0.5);
    EXPECT_GT(distance(rest1, {40, 120}), 40);

    // Leaving for the game-over screen: the cards hide, the board fades, the avatars' places go along.
    const auto handed = screen->willTransitionForward(false, 0.4, std::nullopt);
    ASSERT_TRUE(handed);
    for (const auto* card : {&card1, &card2}) {
        const auto& image = *card->playerImage();
        const kit::Rect b = image.bounds();
        const kit::Point centre = image.convertPointTo({b.size.width / 2, b.size.height / 2}, screen->view().get());
        const auto& position = card == &card1 ? handed->playerImage1Position : handed->playerImage2Position;
        ASSERT_TRUE(position);
        EXPECT_LT(distance(*position, centre), 0.5);
        EXPECT_TRUE(card->isHidden());
    }
    EXPECT_EQ(handed->isPlayerImage1Highlighted, true);
    advance(0.5);
    EXPECT_EQ(screen->gameboardView()->alpha(), 0);

    // Back after a rematch: the cards and the board are there again, the highlight once the entrance ends.
    screen->player1Card()->setHighlightImage(false);
    screen->willTransitionBack(true, 0.4, handed);
    EXPECT_FALSE(card1.isHidden());
    EXPECT_FALSE(card2.isHidden());
    EXPECT_EQ(screen->gameboardView()->alpha(), 1);
    EXPECT_FALSE(card1.isImageHighlighted());
    screen->didTransitionBack(true);
    EXPECT_TRUE(card1.isImageHighlighted());
}

} // namespace
} // namespace velmora::test
