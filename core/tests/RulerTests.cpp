/*
 * Checks GameRuler's play handling on small pictured boards. It covers captures and repeated plays
 * that grant extra plays, just-played marks, turn nodes, the moment the game ends, quiet turn
 * changes and the counts each ruler factory sets. EndWatchingRuler hooks endOfGame so a test can
 * read the board at the instant the end is called, before the base ruler goes on.
 */
#include "GameTestSupport.h"

#include "core/board/BoardValues.h"
#include "core/rules/PlayCheck.h"

namespace velmora::test {
namespace {

// Notes what the board showed when the game's end was called.
class EndWatchingRuler : public GameRuler {
public:
    EndWatchingRuler()
        : GameRuler(AutoSaving{}) {}
    std::function<void(double)> onEnd;
    // onEnd runs before the base call, so the recorded board and delay are those at the moment of
    // the call.
    void endOfGame(double delay) override {
        if (onEnd) onEnd(delay);
        GameRuler::endOfGame(delay);
    }
};

using RulerTest = GameTest;

// Player 1 steals (1,4) and cuts two single tiles off player 2's king.
std::shared_ptr<GameboardStateContainer> twoGroupBoard() {
    return boardFromPicture({". . . . B", ". . . . .", ". . . . .", ". b> . . .", "A b b^ a ."});
}

TEST_F(RulerTest, CapturedGroupsEarnExtraPlaysUpToTwoPerTurn) {
    const struct {
        std::int64_t queueBefore;
        std::int64_t queueAfter;
        std::size_t shown;
    } cases[] = {{0, 2, 1}, {1, 2, 1}, {2, 2, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.queueBefore);
        auto local = LocalGame::make(twoGroupBoard());
        local.player1().extraPlaysQueue()->setTemporaryCount(c.queueBefore);
        ASSERT_TRUE(local.regular(1, 4));
        EXPECT_EQ(local.player1().extraPlaysQueue()->temporaryCount(), c.queueAfter);
        ASSERT_EQ(local.screen->shown.size(), c.shown);
        if (c.shown) {
            const auto& shown = local.screen->shown[0];
            EXPECT_EQ(shown.count, static_cast<std::uint64_t>(c.queueAfter - c.queueBefore));
            EXPECT_EQ(shown.playerTurn, 0u);
            EXPECT_DOUBLE_EQ(shown.hideDelay, 0.1); // one step of capture animation
            EXPECT_EQ(shown.position, makeTilePosition(1, 4));
        }
        // The capture turns the cut-off tile at (1,3) to player 1 and clears the rampart that
        // stood at (2,4).
        EXPECT_EQ(local.stateAt(1, 3), TileStatePlayer1);
        EXPECT_EQ(local.subStateAt(2, 4), TileSubStateNone);
    }
}

TEST_F(RulerTest, OnlyThePlayedSquareIsMarkedJustPlayed) {
    auto local = LocalGame::make(twoGroupBoard());
    ASSERT_TRUE(local.regular(1, 4));
    // Captured squares change hands, but only the played square gets the just-played flag.
    EXPECT_TRUE(local.gameboard->tileAtPosition(makeTilePosition(1, 4))->hasBeenJustPlayed());
    EXPECT_FALSE(local.gameboard->tileAtPosition(makeTilePosition(1, 3))->hasBeenJustPlayed());
    EXPECT_FALSE(local.gameboard->tileAtPosition(makeTilePosition(2, 4))->hasBeenJustPlayed());
}

TEST_F(RulerTest, RepeatingTheOpponentsPlayGivesItAnExtraPlayWhileItsTotalIsAtMostThree) {
    const struct {
        std::uint64_t opponentExtra;
        std::uint64_t expectedExtra;
        std::size_t shown;
    } cases[] = {{1, 2, 1}, {2, 2, 0}, {0, 1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.opponentExtra);
        auto local = LocalGame::make(boardFromPicture({". . . . B", ". . . . .", ". . . . .", ". . . . .", "A a b . ."}));
        // Player 2's last node is faked so its previous turn appears to have played (2,4), which
        // player 1 now plays again.
        Node last;
        last.playerTurn = 1;
        last.append(Play{makeTilePosition(2, 4), PlayKindRegular, 0});
        local.player2().lastNode()->updateWithNode(last);
        local.player2().setTemporaryExtraPlays(c.opponentExtra);

        ASSERT_TRUE(local.regular(2, 4));
        // Player 2's extra plays rise by one from 0 or 1 but stay at 2, and a grant is shown only
        // when one is made.
        EXPECT_EQ(local.player2().temporaryExtraPlays(), c.expectedExtra);
        ASSERT_EQ(local.screen->shown.size(), c.shown);
        if (c.shown) {
            EXPECT_EQ(local.screen->shown[0].count, 1u);
            EXPECT_EQ(local.screen->shown[0].playerTurn, 1u);
        }
    }
}

TEST_F(RulerTest, AfterAPlayBothLastNodesHoldTheTurnsSoFar) {
    auto local = LocalGame::make();
    ASSERT_TRUE(local.regular(1, 4));
    EXPECT_EQ(local.player1().lastNode()->playsCount(), 1u);
    EXPECT_EQ(local.player1().lastNode()->lastPlay().position, makeTilePosition(1, 4));
    ASSERT_TRUE(local.regular(0, 3));
    EXPECT_EQ(local.player1().lastNode()->playsCount(), 2u);
}

TEST_F(RulerTest, TakingTheKingEndsTheGameBeforeTheKingsSquareChanges) {
    auto ruler = std::make_shared<EndWatchingRuler>();
    auto local = LocalGame::make(boardFromPicture({". . . a B", ". . . . .", ". . . . .", ". . . . .", "A . . . ."}),
                                 nullptr, ruler);
    std::vector<std::pair<double, std::uint8_t>> ends;
    // Records the delay and the king's square as they are at the call.
    ruler->onEnd = [&](double delay) { ends.emplace_back(delay, local.stateAt(4, 0)); };
    ASSERT_TRUE(local.regular(4, 0));
    ASSERT_EQ(ends.size(), 1u);
    // The end is called with no delay while (4,0) still shows player 2's king; only afterwards
    // does the square become player 1's tile.
    EXPECT_EQ(ends[0], std::make_pair(0.0, std::uint8_t{TileStateKingPlayer2}));
    EXPECT_EQ(local.stateAt(4, 0), TileStatePlayer1);
}

TEST_F(RulerTest, ClosingAWallEndsTheGameAfterTheRampartIsShown) {
    auto ruler = std::make_shared<EndWatchingRuler>();
    auto local = LocalGame::make(boardFromPicture({". . . a> B", ". . . . a", ". . . . .", ". . . . .", "A . . . ."}),
                                 nullptr, ruler);
    std::vector<std::pair<double, std::uint8_t>> ends;
    ruler->onEnd = [&](double delay) { ends.emplace_back(delay, local.subStateAt(4, 1)); };
    ASSERT_TRUE(local.special(4, 1, TileSubStateRampartUp));
    ASSERT_EQ(ends.size(), 1u);
    // A closing rampart ends the game with a 0.6 delay, and the rampart is already on the board
    // when the end is called.
    EXPECT_EQ(ends[0], std::make_pair(0.6, std::uint8_t{TileSubStateRampartUp}));
    EXPECT_TRUE(ruler->isGameFinished());
}

TEST_F(RulerTest, QuietTurnChangePostsNothing) {
    auto local = LocalGame::make();
    NotificationLog log;
    // Passing true changes the turn without notifications. Passing false posts "will" and then
    // "did", both with the ruler as sender.
    local.ruler->setPlayerTurnQuietly(1, true);
    EXPECT_EQ(local.ruler->playerTurn(), 1u);
    EXPECT_TRUE(log.entries.empty());

    std::vector<std::uint64_t> turnsSeen;
    auto watch = kit::NotificationCenter::sharedInstance().addObserver(
        "PlayerTurnWillChangeNotification", local.ruler.get(),
        [&](const kit::Notification&) { turnsSeen.push_back(local.ruler->playerTurn()); });
    local.ruler->setPlayerTurnQuietly(0, false);
    EXPECT_EQ(turnsSeen, std::vector<std::uint64_t>{1}); // "will" comes before the turn changes
    EXPECT_EQ(log.names(),
              (std::vector<std::string>{"PlayerTurnWillChangeNotification", "PlayerTurnDidChangeNotification"}));
    EXPECT_EQ(log.entries[0].sender, local.ruler.get());
}

TEST_F(RulerTest, BaseRulerAllowsNoPlay) {
    BaseGameRuler base;
    // The base ruler refuses both checks and allows zero plays per turn.
    EXPECT_EQ(base.canRegularPlayAtPosition(makeTilePosition(1, 4)), RegularPlayCheckNotAdjacent);
    EXPECT_EQ(base.canSpecialPlayAtPosition(makeTilePosition(1, 4)), SpecialPlayCheckUnfortifiable);
    EXPECT_EQ(base.maxPlayCountByTurn(), 0u);
}

TEST_F(RulerTest, OnlyTheStoredGamesRulerSavesByItself) {
    const auto saving = GameRuler::makeAutoSaving();
    EXPECT_TRUE(saving->autoSaveGame());
    EXPECT_EQ(saving->standardPlayCountByTurn(), 2u);
    EXPECT_EQ(saving->maxPlayCountByTurn(), 4u);
    const auto counted = GameRuler::makeNotSaving(3, 1);
    EXPECT_FALSE(counted->autoSaveGame());
    EXPECT_EQ(counted->standardPlayCountByTurn(), 3u);
    EXPECT_EQ(counted->maxPlayCountByTurn(), 3u); // never below the standard count
}

TEST_F(RulerTest, GameWithoutPlayersAppliesNothing) {
    auto game = std::make_shared<BaseGame>();
    auto ruler = GameRuler::makeAutoSaving();
    game->setRuler(ruler);
    game->setGameboard(Gameboard::makeWithGameboard(kingsOnlyBoard()));
    game->initialize();
    ruler->setGame(game);
    // With no players there is no current player, so the check reports no plays left and
    // applyPlay() fails without changing the board.
    EXPECT_FALSE(ruler->currentPlayer());
    EXPECT_EQ(ruler->canRegularPlayAtPosition(makeTilePosition(1, 4)), RegularPlayCheckNoPlaysLeft);
    EXPECT_FALSE(ruler->applyPlay(Play{makeTilePosition(1, 4), PlayKindRegular, 0}));
    EXPECT_EQ(game->gameboard()->tileStateAtPosition(makeTilePosition(1, 4)), TileStateEmpty);
    drain();
}

} // namespace
} // namespace velmora::test
