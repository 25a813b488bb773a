/*
 * Renders the player cards into PNG pictures for people to look at: both themes on phone and
 * tablet, the computer thinking, and each plays-left count with extra plays. Apart from the
 * fixture's own checks these tests assert nothing. Each test sets a theme and device with
 * useTheme, builds cards with cardFor, lets the animations settle with advance, then writes the
 * picture with cardSnapshot.
 */
#include "CardTestSupport.h"
#include "ai/player/AIPlayer.h"
#include "core/tests/GameTestSupport.h"
#include "game_screen/cards/DefaultPlayerCard.h"
#include "ui/style/ThemeHandler.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace velmora::test {
namespace {

/// Pictures of the cards as a player sees them, for people to look at.
class CardSnapshotTest : public CardTest {
protected:
    void useTheme(const std::string& theme, const kit::DeviceProfile& device) {
        ThemeHandler::sharedInstance()->setTheme(theme);
        useDevice(device);
    }
    std::shared_ptr<DefaultPlayerCard> cardFor(const std::shared_ptr<Player>& player,
                                               const kit::Rect& frame) {
        auto card = std::make_shared<DefaultPlayerCard>();
        card->setFrame(frame);
        // The colour comes from the theme by the player's turn index, so useTheme must run before
        // the card is built.
        card->setColor(ThemeHandler::sharedInstance()->playerColor(static_cast<unsigned>(player->playerTurn())));
        card->setPlayer(player);
        window->addSubview(card);
        return card;
    }
    /// A person against the computer, the person's turn, both cards side by side in the top band.
    void twoCards(bool thinking) {
        auto computer = AIPlayer::make(1, AILevel::Medium);
        // The game is kept in the fixture's local field so it outlives this method until the
        // snapshot is taken.
        local = LocalGame::make(kingsOnlyBoard(), computer);
        local.player1().setTitle("Ana");
        local.player1().setShortTitle("A");
        double width = window->bounds().width();
        // Two cards with a 20-point gap, centred. For example, a width of 400 gives a side of 160,
        // with the cards at x 30 and 210.
        double side = width / 2.5;
        auto card1 = cardFor(local.game->player1(), {width / 2 - side - 10, 40, side, side});
        auto card2 = cardFor(local.game->player2(), {width / 2 + 10, 40, side, side});
        card1->setHighlightImage(!thinking);
        card2->setHighlightImage(thinking);
        // Lets the cards settle. When thinking, a further 0.85 lets the avatar's thinking show.
        advance(0.6);
        if (thinking) {
            card2->startThinking();
            advance(0.85);
        }
    }

    LocalGame local;
    // Holds each Player built in the plays-left test until the snapshot is taken.
    std::vector<std::shared_ptr<Player>> players;
};

TEST_F(CardSnapshotTest, BothCardsOnEachDeviceInLightAndDark) {
    struct Theme {
        const char* name;
        const char* label;
    };
    struct Device {
        kit::DeviceProfile profile;
        const char* label;
    };
    for (const Theme& theme :
         {Theme{"1-green-orange-light", "light"}, Theme{"3-purple-amber-dark", "dark"}}) {
        for (const Device& device :
             {Device{kit::DeviceProfile::phone(), "phone"}, Device{kit::DeviceProfile::tablet(), "tablet"}}) {
            // Two themes by two devices give four pictures, each built after its own theme and
            // device.
            useTheme(theme.name, device.profile);
            twoCards(false);
            cardSnapshot(std::string(device.label) + "-" + theme.label);
        }
    }
}

TEST_F(CardSnapshotTest, TheComputerThinking) {
    useTheme("1-green-orange-light", kit::DeviceProfile::phone());
    twoCards(true);
    cardSnapshot("thinking");
}

TEST_F(CardSnapshotTest, EveryPlaysLeftCountWithExtraPlays) {
    useTheme("1-green-orange-light", kit::DeviceProfile::phone());
    struct Row {
        std::uint64_t left, total;
    };
    // Plays left 0 to 4, with the extra plays earned beyond the standard two shown as neutral squares.
    const Row rows[] = {{0, 2}, {1, 2}, {2, 2}, {0, 4}, {1, 3}, {2, 4}, {3, 3}, {4, 4}};
    double width = window->bounds().width();
    double side = width / 2 - 20;
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        // i % 2 alternates the turn index and so the colour.
        auto player = Player::make(i % 2, 2, 4);
        player->setTitle(std::to_string(rows[i].left) + " / " + std::to_string(rows[i].total));
        player->setShortTitle(std::to_string(rows[i].left));
        // Two columns, with rows stepped by 0.95 of a side. For example, i = 5 sits in the right
        // column of the third row.
        auto card = cardFor(player, {10 + static_cast<double>(i % 2) * (width / 2),
                                     10 + static_cast<double>(i / 2) * (side * 0.95), side, side});
        // Non-animated calls so the row shows its final state at once; total - 2 is the count of
        // extra plays beyond the standard two.
        card->playsLeftChangedTempCountAnimated(rows[i].left, rows[i].total - 2, false);
        card->totalPlaysChangedAnimatedDelay(rows[i].total, false, 0);
        players.push_back(player);
    }
    advance(1);
    cardSnapshot("plays-left-counts");
}

} // namespace
} // namespace velmora::test
