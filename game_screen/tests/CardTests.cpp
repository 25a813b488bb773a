/*
 * Tests the player card: its title and plays-left row, sizes per device, the turn flow where
 * earned plays light only when the flying counter arrives, fading and relayout of the info, and
 * the avatar's thinking while the computer searches. look turns the row into a short string such
 * as "HH.." so each state is checked in one comparison. PlayerCardTest builds laid-out cards in
 * the window. ComputerCardTest adds a seeded game against the Easy computer whose search never
 * answers, so it thinks until its time limit.
 */
#include "CardTestSupport.h"
#include "ai/player/AIPlayer.h"
#include "ai/search/AIEngine.h"
#include "core/store/Game.h"
#include "core/tests/GameTestSupport.h"
#include "game_screen/cards/DefaultPlayerCard.h"
#include "kit/foundation/Random.h"
#include "kit/views/Label.h"
#include "ui/style/ThemeHandler.h"

#include <algorithm>
#include <atomic>
#include <gtest/gtest.h>
#include <string>

namespace velmora::test {
namespace {

/// One letter per square: "H" a play left, "e" a play of the shown total not left, "." an outline.
std::string look(const BasePlayerCard& card) {
    std::string squares;
    for (const auto& tile : card.playsLeftView()->tiles())
        squares += tile->isEnabled() ? (tile->isHighlighted() ? 'H' : 'e') : '.';
    return squares;
}

class PlayerCardTest : public CardTest {
protected:
    std::shared_ptr<DefaultPlayerCard> cardFor(const std::shared_ptr<Player>& player,
                                               const kit::Rect& frame) {
        auto card = std::make_shared<DefaultPlayerCard>();
        card->setFrame(frame);
        card->setColor(ThemeHandler::sharedInstance()->playerColor(static_cast<unsigned>(player->playerTurn())));
        card->setPlayer(player);
        window->addSubview(card);
        // Laid out at once so the tests can read frames without advancing the clock.
        card->layoutIfNeeded();
        return card;
    }
    int soundsNamed(const std::string& name) const {
        // Counts how many times the sound log recorded the given name.
        return static_cast<int>(std::count(sounds->names.begin(), sounds->names.end(), name));
    }
};

TEST_F(PlayerCardTest, ShowsItsPlayerWithPlaysLeftAndOutlines) {
    auto local = LocalGame::make();
    auto card = cardFor(local.game->player1(), {20, 80, 150, 150});
    local.player1().setTitle("Ana");
    // Set again after the title change so the card reads the new title, which it shows uppercased.
    card->setPlayer(local.game->player1());
    EXPECT_EQ(card->title(), "ANA");
    ASSERT_TRUE(card->titleLabel()->attributedText());
    EXPECT_EQ(card->titleLabel()->attributedText()->string(), "ANA");
    // Two plays left, and two outlines complete the row of four.
    EXPECT_EQ(look(*card), "HH..");
    EXPECT_EQ(local.player1().delegate(), card);
    EXPECT_FALSE(card->isUserInteractionEnabled());
}

TEST_F(PlayerCardTest, SizesFollowTheScreen) {
    struct Case {
        kit::DeviceProfile device;
        double avatar, row, square, font;
    };
    for (const Case& c : {Case{kit::DeviceProfile::smallPhone(), 78, 10, 10, 12},
                          Case{kit::DeviceProfile::phone(), 90, 12, 12, 13},
                          Case{kit::DeviceProfile::tablet(), 104, 16, 16, 18}}) {
        useDevice(c.device);
        auto local = LocalGame::make();
        auto card = cardFor(local.game->player1(), {0, 0, 200, 200});
        EXPECT_EQ(BasePlayerCard::playerImageSize(), c.avatar);
        EXPECT_EQ(BasePlayerCard::titleFontSize(), c.font);
        EXPECT_EQ(card->playerImage()->frame().size, (kit::Size{c.avatar, c.avatar}));
        EXPECT_EQ(card->playsLeftView()->frame().height(), c.row);
        EXPECT_EQ(card->playsLeftView()->tiles()[0]->frame().width(), c.square);
        kit::Rect content = card->container()->frame();
        // Vertical centring within one point: top margin times two plus height equals the card's
        // 200.
        EXPECT_NEAR(content.y() * 2 + content.height(), 200, 1) << "the content is centred";
    }
}

TEST_F(PlayerCardTest, AScriptedTurnLightsTheEarnedPlayWhenTheCounterArrives) {
    // Player 1's play at (1, 4) cuts two of player 2's groups off their king.
    auto local = LocalGame::make(
        boardFromPicture({". . . . B", ". . . . .", ". . . . .", ". b> . . .", "A b b^ a ."}));
    auto card1 = cardFor(local.game->player1(), {20, 80, 150, 150});
    auto card2 = cardFor(local.game->player2(), {200, 80, 150, 150});
    EXPECT_EQ(look(*card1), "HH..");
    EXPECT_EQ(look(*card2), "ee..");

    ASSERT_TRUE(local.regular(1, 4));
    ASSERT_EQ(local.screen->shown.size(), 1u);
    // The earned plays are due when the counter lands: its hide delay plus the screen's display
    // time.
    const double arrival = local.screen->shown[0].hideDelay + local.screen->displayTime;
    EXPECT_EQ(look(*card1), "He..") << "one play made; the earned plays wait for the counter";
    ASSERT_TRUE(local.regular(0, 3));
    EXPECT_EQ(look(*card1), "ee..");
    // Just before arrival the row is unchanged and the turn is still held.
    advance(arrival - 0.05);
    EXPECT_EQ(look(*card1), "ee..");
    EXPECT_EQ(local.ruler->playerTurn(), 0u) << "the turn waits for the row";

    // Now 0.05 past arrival: the turn has passed and the row's total is 4.
    advance(0.1);
    EXPECT_EQ(local.ruler->playerTurn(), 1u) << "handed over once the row shows the total";
    EXPECT_EQ(card1->playsLeftView()->totalCount(), 4u);
    advance(0.2);
    EXPECT_EQ(look(*card1), "eeee") << "the earned plays light up for the next turn";
    EXPECT_EQ(look(*card2), "HH..");

    // Player 2's two plays hand the turn back, and player 1 starts with all four highlighted.
    ASSERT_TRUE(local.regular(3, 0));
    ASSERT_TRUE(local.regular(2, 0));
    advance(0.5);
    EXPECT_EQ(local.ruler->playerTurn(), 0u);
    EXPECT_EQ(look(*card1), "HHHH");
    EXPECT_EQ(look(*card2), "ee..");
}

TEST_F(PlayerCardTest, TheCounterTargetPastTheRowIsItsLastSquare) {
    auto local = LocalGame::make();
    auto card = cardFor(local.game->player1(), {20, 80, 150, 150});
    // In card coordinates: index 3 is the last square, and index 4 answers the same point.
    kit::Point last = card->microTilePositionAtIndex(3);
    EXPECT_EQ(card->microTilePositionAtIndex(4), last);
    auto row = card->playsLeftView();
    EXPECT_EQ(last, row->convertPointTo(row->tiles()[3]->position(), card.get()));
    EXPECT_GT(last.y, card->playerImage()->frame().maxY());
}

TEST_F(PlayerCardTest, InfoAndRowFadeAndTheLayoutFollowsTheRow) {
    auto local = LocalGame::make();
    auto card = cardFor(local.game->player1(), {20, 80, 150, 150});
    // hideInfo acts at once; showInfoAnimated fades both back over the 0.3 advanced.
    card->hideInfo();
    EXPECT_EQ(card->titleLabel()->alpha(), 0);
    EXPECT_EQ(card->playsLeftView()->alpha(), 0);
    card->showInfoAnimated(true);
    advance(0.3);
    EXPECT_EQ(card->titleLabel()->layer()->presentation().opacity, 1);
    EXPECT_EQ(card->playsLeftView()->alpha(), 1);

    // Hidden without animation and dropped from the layout, so the content ends at the title's
    // bottom.
    card->hidePlaysLeftViewAnimated(false);
    card->layoutIfNeeded();
    EXPECT_EQ(card->container()->frame().height(), card->titleLabel()->frame().maxY())
        << "the content shrinks";
    card->showInfoAnimated(false);
    EXPECT_EQ(card->playsLeftView()->alpha(), 0) << "a hidden row stays hidden";
    // The row rejoins the layout only once its show animation ends, after the 0.3 advanced.
    card->showPlaysLeftViewAnimated(true);
    EXPECT_FALSE(card->displayPlaysLeftView()) << "back in the layout once shown";
    advance(0.3);
    EXPECT_TRUE(card->displayPlaysLeftView());
    card->layoutIfNeeded();
    EXPECT_EQ(card->container()->frame().height(), card->playsLeftView()->frame().maxY());
}

TEST_F(PlayerCardTest, TheContentEntersWithItsAvatarOnTheGivenPoint) {
    auto local = LocalGame::make();
    auto card = cardFor(local.game->player1(), {20, 80, 150, 150});
    const kit::Point start{60, 500};
    card->animateContentFromImagePositionWithDuration(start, 0.5);
    advance(0);
    auto shown = card->container()->layer()->presentation();
    kit::Point avatar = card->playerImage()->center();
    kit::Point origin = card->frame().origin;
    // At time 0 the content's drawn origin plus the avatar's centre sits on the start point in
    // window space.
    EXPECT_NEAR(origin.x + shown.position.x - shown.bounds.width() / 2 + avatar.x, start.x, 1e-6);
    EXPECT_NEAR(origin.y + shown.position.y - shown.bounds.height() / 2 + avatar.y, start.y, 1e-6);
    advance(0.6);
    // After the 0.5 duration the presentation matches the model position.
    EXPECT_EQ(card->container()->layer()->presentation().position, card->container()->layer()->position());
}

class ComputerCardTest : public PlayerCardTest {
protected:
    void SetUp() override {
        PlayerCardTest::SetUp();
        // A fixed seed keeps the computer's random choices repeatable.
        kit::Random::sharedInstance().seed(7);
        AIPlayer::install();
        game = Game::make(GameModeAI, true, static_cast<std::uint64_t>(AILevel::Easy));
        static_cast<GameRuler&>(*game->ruler()).setAutoSaveGame(false);
        // Returning no node makes the search run to its time limit, so the thinking state lasts
        // long enough to check.
        computer().setSearch([](AIEngine&, const AIPlayer::SearchRequest&) -> std::optional<Node> {
            return std::nullopt; // thinks until its time limit
        });
    }
    void TearDown() override {
        // The game is made inactive and the clock run on so work already scheduled runs before the
        // game is released.
        game->setActive(false);
        advance(5);
        game.reset();
        PlayerCardTest::TearDown();
    }
    AIPlayer& computer() { return static_cast<AIPlayer&>(*game->player2()); }

    std::shared_ptr<Game> game;
};

TEST_F(ComputerCardTest, TheAvatarThinksWhileTheComputerSearches) {
    auto card = cardFor(game->player2(), {200, 80, 150, 150});
    EXPECT_EQ(card->playerImage()->imageName(), "ai-face");
    game->setActive(true);
    // Within 0.5 no thinking shows; by 1.0 it shows, with one "think" sound.
    advance(0.5);
    EXPECT_FALSE(card->playerImage()->isThinking()) << "a short search shows nothing";
    advance(0.5);
    EXPECT_TRUE(card->playerImage()->isThinking());
    EXPECT_EQ(soundsNamed("think"), 1);
    // Once the search limit passes, thinking stops with one "idea" sound.
    advance(computer().maxThinkDelay());
    EXPECT_FALSE(card->playerImage()->isThinking()) << "stopped with the search";
    EXPECT_EQ(soundsNamed("idea"), 1);
}

TEST_F(ComputerCardTest, ACardGoneWhileThinkingStopsWithoutTheIdeaSound) {
    auto card = cardFor(game->player2(), {200, 80, 150, 150});
    game->setActive(true);
    advance(1.5);
    ASSERT_TRUE(card->playerImage()->isThinking());
    // The card is removed and released mid-search; no "idea" sound may follow.
    card->removeFromSuperview();
    card.reset();
    advance(computer().maxThinkDelay());
    EXPECT_EQ(soundsNamed("idea"), 0);
}

} // namespace
} // namespace velmora::test
