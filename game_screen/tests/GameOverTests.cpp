/*
 * Tests the game-over screen and popup. GameOverHelper maps the facts of a game to a list of
 * button types, titles and icons. The end title names the winner. The screen and popup keep the
 * button list they were built with even after the game changes. The popup shows the computer in
 * player 2's colour, and an unrated player's card has no rating label.
 */
#include "GameScreenTestSupport.h"
#include "core/game/Player.h"
#include "core/services/Localization.h"
#include "game_screen/gameover/ELOLabel.h"
#include "game_screen/gameover/GameOverAlertView.h"
#include "game_screen/gameover/GameOverHelper.h"
#include "game_screen/gameover/GameOverPlayerCard.h"
#include "ui/buttons/VLIconButton.h"
#include "ui/style/StyleSheet.h"

namespace velmora::test {
namespace {

using Types = std::vector<GameOverButtonType>;
constexpr auto PlayAgain = GameOverButtonTypePlayAgain;
constexpr auto Friend = GameOverButtonTypeSendFriendRequest;
constexpr auto Replay = GameOverButtonTypeWatchReplay;
constexpr auto Menu = GameOverButtonTypeBackToMenu;
constexpr auto Remove = GameOverButtonTypeRemove;
constexpr auto Forfeit = GameOverButtonTypeForfeit;

TEST(GameOverHelper, OffersTheActionsOfEachKindOfGame) {
    struct Case {
        GameOverFacts facts;
        bool fromList;
        Types types;
    };
    // In the online rows a false third flag swaps Play again for the friend request. A false
    // second flag leaves Forfeit online and only Remove for the computer from the list. Coming
    // from the list swaps Menu for Remove.
    const GameOverFacts onlineStranger{GameModeOnline, true, false, true};
    const GameOverFacts onlineFriend{GameModeOnline, true, true, true};
    const GameOverFacts computer{GameModeAI, true, true, true};
    const GameOverFacts localNoReplay{GameModeLocal, true, true, false};
    const Case cases[] = {
        {onlineStranger, false, {Friend, Replay, Menu}},
        {onlineStranger, true, {Friend, Replay, Remove}},
        {{GameModeOnline, false, false, false}, false, {Friend, Forfeit}},
        {onlineFriend, false, {PlayAgain, Replay, Menu}},
        {onlineFriend, true, {PlayAgain, Replay, Remove}},
        {{GameModeOnline, false, true, false}, false, {Forfeit}},
        {computer, false, {PlayAgain, Replay, Menu}},
        {computer, true, {PlayAgain, Replay, Remove}},
        {{GameModeAI, false, true, false}, true, {Remove}},
        // Without a replay to watch the button is not shown at all.
        {localNoReplay, false, {PlayAgain, Menu}},
        {localNoReplay, true, {PlayAgain, Remove}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.types));
        EXPECT_EQ(GameOverHelper::typesForFacts(c.facts, c.fromList), c.types);
    }
}

TEST(GameOverHelper, AnswersPlayAgainPastTheEndAndNothingForAnUnknownType) {
    auto game = Game::make(GameModeLocal);
    static_cast<GameRuler&>(*game->ruler()).setGameFinished(true);
    // Index 1 from the list is Remove; index 7 is past the end and answers Play again.
    EXPECT_EQ(GameOverHelper::buttonTypeAtIndexForGameFromGameList(1, *game, true), Remove);
    EXPECT_EQ(GameOverHelper::buttonTypeAtIndexForGameFromGameList(7, *game, true), PlayAgain);
    // Type 6 has no title.
    EXPECT_FALSE(GameOverHelper::titleForType(6));
    EXPECT_EQ(GameOverHelper::titleKeyForType(Forfeit), "forfeit");
    EXPECT_EQ(GameOverHelper::iconNameForType(Replay), "watch-replay-icon");
}

class GameOver : public GameScreenTest {};

TEST_F(GameOver, TheEndTitleNamesTheWinner) {
    auto& strings = Localization::sharedInstance();
    auto local = Game::make(GameModeLocal);
    // An unfinished game's title is the plain "turn" string.
    EXPECT_EQ(GameEndTitle::endTitle(*local), strings.localizedString("turn"));
    static_cast<GameRuler&>(*local->ruler()).setGameFinished(true);
    EXPECT_EQ(GameEndTitle::endTitleKey(*local), "player_won");
    EXPECT_NE(GameEndTitle::endTitle(*local).find(local->currentPlayer()->title()), std::string::npos);

    auto computer = Game::make(GameModeAI, false, 0);
    auto& ruler = static_cast<GameRuler&>(*computer->ruler());
    ruler.setGameFinished(true);
    // In a computer game, turn 0 at the end means the person won; turn 1 means they lost.
    EXPECT_EQ(GameEndTitle::endTitleKey(*computer), "you_won"); // player 1, the person, has the turn
    ruler.setPlayerTurnQuietly(1, true);
    EXPECT_EQ(GameEndTitle::endTitleKey(*computer), "you_lost");
}

TEST_F(GameOver, ScreenButtonsKeepTheActionsTheyWereMadeWith) {
    auto screen = openGame(GameModeLocal);
    auto game = screen->game();
    rulerOf(*game).setGameFinished(true);
    screen->showGameOverScreen();
    advance(2);
    auto gameOver = gameOverOnTop();
    ASSERT_TRUE(gameOver);
    ASSERT_EQ(gameOver->buttonTypes(), (Types{PlayAgain, Menu}));
    // What decided the list changes: the second button still goes back, it does not remove the game.
    rulerOf(*game).setGameFinished(false);
    gameOver->buttonTappedAtIndex(5); // past the end: nothing
    EXPECT_EQ(gameOverOnTop(), gameOver);
    // Index 1 is Menu: back to home with the "back" sound.
    gameOver->buttonTappedAtIndex(1);
    advance(2);
    EXPECT_EQ(stack->topViewController(), home);
    EXPECT_TRUE(std::find(sounds->names.begin(), sounds->names.end(), "back") != sounds->names.end());
}

// Records each delegate call as text, so the test checks both order and index.
struct PopupAnswers : GameOverAlertViewDelegate {
    void playAgainTappedAtIndex(GameOverAlertView&, std::size_t i) override {
        calls.push_back("again " + std::to_string(i));
    }
    void sendFriendRequestTappedAtIndex(GameOverAlertView&, std::size_t) override {
        calls.push_back("friend");
    }
    void replayButtonTappedAtIndex(GameOverAlertView&, std::size_t) override { calls.push_back("replay"); }
    void backToMenuButtonTappedAtIndex(GameOverAlertView&, std::size_t) override { calls.push_back("menu"); }
    std::vector<std::string> calls;
};

TEST_F(GameOver, PopupButtonsKeepTheActionsTheyWereMadeWith) {
    auto game = Game::make(GameModeLocal);
    rulerOf(*game).setAutoSaveGame(false);
    rulerOf(*game).setGameFinished(true);
    auto popup = GameOverAlertView::initWithGameFromGameList(game, true);
    auto answers = std::make_shared<PopupAnswers>();
    popup->setGameOverDelegate(answers);
    ASSERT_EQ(popup->buttonTypes(), (Types{PlayAgain, Remove}));
    EXPECT_TRUE(popup->isInteractiveDismissAllowed());
    // Button 0 plays no sound; button 1 does.
    EXPECT_FALSE(popup->shouldPlaySoundForButtonAtIndex(0));
    EXPECT_TRUE(popup->shouldPlaySoundForButtonAtIndex(1));
    rulerOf(*game).setGameFinished(false); // now the list would read "remove" first
    popup->buttonTappedAtIndex(0);
    popup->buttonTappedAtIndex(9);
    // Tapping 0 still plays again, and index 9 past the end calls nothing.
    EXPECT_EQ(answers->calls, std::vector<std::string>{"again 0"});
}

TEST_F(GameOver, APopupShowsTheComputerInPlayer2sColourWhoeverWon) {
    auto style = StyleSheet::sharedInstance();
    auto computer = Game::make(GameModeAI, false, 0);
    rulerOf(*computer).setAutoSaveGame(false);
    rulerOf(*computer).setGameFinished(true);
    // Whichever player won, the popup shows player 2 in the style's player 2 colour.
    for (std::uint64_t winner : {0u, 1u}) {
        rulerOf(*computer).setPlayerTurnQuietly(winner, true);
        EXPECT_EQ(GameOverAlertView::playerForGame(*computer), computer->player2());
        EXPECT_EQ(GameOverAlertView::playerColorForGame(*computer), style->player2Color());
    }
    // A local game shows the player who has the turn at the end, in that player's colour.
    auto local = Game::make(GameModeLocal);
    rulerOf(*local).setGameFinished(true);
    rulerOf(*local).setPlayerTurnQuietly(1, true);
    EXPECT_EQ(GameOverAlertView::playerForGame(*local), local->player2());
    EXPECT_EQ(GameOverAlertView::playerColorForGame(*local), ThemeHandler::sharedInstance()->playerColor(1));
}

TEST_F(GameOver, UnratedPlayersKeepThePlainCard) {
    auto screen = openGame(GameModeAI, 0);
    rulerOf(*screen->game()).setGameFinished(true);
    screen->showGameOverScreen();
    advance(2);
    auto gameOver = gameOverOnTop();
    ASSERT_TRUE(gameOver);
    auto& card = static_cast<GameOverPlayerCard&>(*gameOver->player1Card());
    EXPECT_FALSE(card.score());
    // With no score, the rating label gets zero height.
    EXPECT_EQ(card.eloLabel()->frame().size.height, 0);
}

} // namespace
} // namespace velmora::test
