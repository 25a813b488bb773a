/*
 * Tests how the turn passes between the two players of a local game. Each play spends one of the
 * current player's plays. The turn end after the last play waits until every scheduled handler in
 * the shared game event queue is done. It then moves the turn, posts the will-change and
 * did-change notifications, and gives the next player its plays. The fixture's pendingAnimation
 * registers a handler that holds the queue until finish is called, so tests can look at the state
 * between a last play and its turn end.
 */
#include "GameTestSupport.h"

#include "core/board/BoardValues.h"
#include "core/rules/PlayCheck.h"

#include <algorithm>

namespace velmora::test {
namespace {

// Delegate that keeps every playsLeft value it is told, in order, so a test can check the whole
// countdown of a turn.
class PlaysLeftCard : public PlayerDelegate {
public:
    void playsLeftChanged(std::uint64_t playsLeft) override { left.push_back(playsLeft); }
    std::vector<std::uint64_t> left;
};

// Counts the log entries with this name, for checks where only presence or absence matters and not
// order.
long countOf(const NotificationLog& log, const std::string& name) {
    const auto names = log.names();
    return std::count(names.begin(), names.end(), name);
}

class TurnFlowTest : public GameTest {
protected:
    GameEventHandlerQueue& queue() { return *Services::gameEventHandlerQueue(); }
    // Each call queues a new handler; while any is unfinished, a turn end waits behind it. The
    // handler is returned so the test decides when to finish it.
    std::shared_ptr<PendingAnimation> pendingAnimation() {
        auto animation = std::make_shared<PendingAnimation>();
        queue().addScheduledGameEventHandler(animation);
        return animation;
    }
};

// Two plays make a regular turn. The first is shown at once. After the second, player 1 has 0
// plays, but the turn stays with player 0 and the second play is not shown until the counter
// finishes.
TEST_F(TurnFlowTest, TheTurnPassesOnceThePendingAnimationIsDone) {
    auto local = LocalGame::make();
    NotificationLog log;
    ASSERT_TRUE(local.regular(1, 4));
    EXPECT_EQ(local.screen->finished.size(), 1u); // recorded at once
    EXPECT_EQ(local.ruler->totalPlayCount(), 1u);
    EXPECT_EQ(local.player1().playsLeft(), 1u);

    auto counter = pendingAnimation();
    ASSERT_TRUE(local.regular(2, 4));
    EXPECT_EQ(local.player1().playsLeft(), 0u);
    EXPECT_EQ(local.ruler->playerTurn(), 0u);
    EXPECT_EQ(local.screen->finished.size(), 1u); // the second waits with the turn end

    // Cleared so the log holds only what the finished handler sets off.
    log.clear();
    counter->finish();
    EXPECT_EQ(local.ruler->playerTurn(), 1u);
    EXPECT_EQ(local.screen->finished.size(), 2u);
    EXPECT_EQ(log.names(),
              (std::vector<std::string>{"PlayerTurnWillChangeNotification", "PlayerTurnDidChangeNotification"}));
    EXPECT_EQ(local.player2().playsLeft(), 2u);
    // The incoming player starts with a fresh last node, so its play count starts at 0.
    EXPECT_EQ(local.player2().lastNode()->playsCount(), 0u);
    EXPECT_EQ(local.ruler->turnCount(), 0u); // a pair is counted when the turn comes back to the first player
}

// One extra play given to player 2 before its turn makes that turn three plays long: the delegate
// hears 3 at the turn start, then 2, 1 and 0.
TEST_F(TurnFlowTest, AnExtraPlayMakesAThreePlayTurn) {
    auto local = LocalGame::make();
    auto card = std::make_shared<PlaysLeftCard>();
    local.player2().setDelegate(card);
    local.player2().setTemporaryExtraPlays(1);
    ASSERT_TRUE(local.regular(1, 4));
    ASSERT_TRUE(local.regular(2, 4));
    ASSERT_EQ(local.ruler->playerTurn(), 1u);
    ASSERT_TRUE(local.regular(3, 0));
    ASSERT_TRUE(local.regular(2, 0));
    ASSERT_TRUE(local.regular(1, 0));
    EXPECT_EQ(card->left, (std::vector<std::uint64_t>{3, 2, 1, 0}));
    EXPECT_EQ(local.ruler->playerTurn(), 0u);
    // Player 2's turn ending hands the turn back to player 1, which completes the first pair.
    EXPECT_EQ(local.ruler->turnCount(), 1u);
    EXPECT_EQ(local.player2().temporaryExtraPlays(), 0u); // nothing earned in that turn
}

// Player 1's first play captures two groups, but it still has only 1 play left in this turn. The 2
// earned plays wait as extra plays and are added to the next turn: 2 regular plus 2 extra gives 4.
TEST_F(TurnFlowTest, EarnedExtraPlaysCountInTheNextTurn) {
    auto local = LocalGame::make(boardFromPicture({". . . . B", ". . . . .", ". . . . .", ". b> . . .", "A b b^ a ."}));
    ASSERT_TRUE(local.regular(1, 4)); // two groups captured
    EXPECT_EQ(local.player1().playsLeft(), 1u); // not in this turn
    ASSERT_TRUE(local.regular(0, 3));
    ASSERT_EQ(local.ruler->playerTurn(), 1u);
    EXPECT_EQ(local.player1().temporaryExtraPlays(), 2u);
    ASSERT_TRUE(local.regular(3, 0));
    ASSERT_TRUE(local.regular(2, 0));
    EXPECT_EQ(local.player1().playsLeft(), 4u);
}

// With a pending handler, the turn end after the second play waits. Until then, each of the 25
// squares refuses both regular and special plays, and an attempted play changes nothing.
TEST_F(TurnFlowTest, NoPlaysLeftRefusesEverySquare) {
    auto local = LocalGame::make();
    pendingAnimation();
    ASSERT_TRUE(local.regular(1, 4));
    ASSERT_TRUE(local.regular(2, 4));
    for (int x = 0; x < 5; ++x) {
        for (int y = 0; y < 5; ++y) {
            EXPECT_EQ(local.ruler->canRegularPlayAtPosition(makeTilePosition(x, y)), RegularPlayCheckNoPlaysLeft);
            EXPECT_EQ(local.ruler->canSpecialPlayAtPosition(makeTilePosition(x, y)), SpecialPlayCheckNoPlaysLeft);
        }
    }
    EXPECT_FALSE(local.regular(0, 3));
    EXPECT_EQ(local.stateAt(0, 3), TileStateEmpty);
}

// Giving the first turn to player 2 posts both turn notifications at once and already counts one
// turn pair. In a game player 1 starts, the pair is only counted when the turn comes back to
// player 1.
TEST_F(TurnFlowTest, ComputerBeginsWithNotificationsAndOneTurnPair) {
    auto local = LocalGame::make();
    NotificationLog log;
    local.ruler->setFirstPlayerTurn(1);
    EXPECT_EQ(local.ruler->playerTurn(), 1u);
    EXPECT_EQ(local.ruler->turnCount(), 1u);
    EXPECT_EQ(log.names(),
              (std::vector<std::string>{"PlayerTurnWillChangeNotification", "PlayerTurnDidChangeNotification"}));
}

// Player 1's tile sits next to the king, so taking it finishes the game at once. The turn stays
// with player 0, and EndOfGameNotification is only posted on the next run loop pass. Its sender is
// player 1, the winner.
TEST_F(TurnFlowTest, KingTakenOnTheFirstPlayEndsTheGameOnTheNextPass) {
    auto local = LocalGame::make(boardFromPicture({". . . a B", ". . . . .", ". . . . .", ". . . . .", "A . . . ."}));
    NotificationLog log;
    ASSERT_TRUE(local.regular(4, 0));
    EXPECT_TRUE(local.ruler->isGameFinished());
    EXPECT_EQ(local.ruler->playerTurn(), 0u);
    EXPECT_EQ(countOf(log, "EndOfGameNotification"), 0);
    log.clear();
    kit::RunLoop::sharedInstance().advance(0);
    ASSERT_EQ(log.names(), std::vector<std::string>{"EndOfGameNotification"});
    EXPECT_EQ(log.entries[0].sender, &local.player1());

    // A finished game takes no further play.
    EXPECT_EQ(local.ruler->canRegularPlayAtPosition(makeTilePosition(1, 4)), RegularPlayCheckNoPlaysLeft);
    // Every square reports no plays left once the game is finished, so this play is refused.
    EXPECT_FALSE(local.regular(1, 4));
    EXPECT_EQ(local.stateAt(1, 4), TileStateEmpty);
}

// A rampart raised by a special play ends the game after a delay. No end notification is posted
// after 0.59 s of run loop time, and exactly one after 0.02 s more, so the delay falls between
// 0.59 and 0.61 s.
TEST_F(TurnFlowTest, WallEndsTheGameAfterItsDelay) {
    auto local = LocalGame::make(boardFromPicture({". . . a> B", ". . . . a", ". . . . .", ". . . . .", "A . . . ."}));
    NotificationLog log;
    ASSERT_TRUE(local.special(4, 1, TileSubStateRampartUp));
    kit::RunLoop::sharedInstance().advance(0.59);
    EXPECT_EQ(countOf(log, "EndOfGameNotification"), 0);
    log.clear();
    kit::RunLoop::sharedInstance().advance(0.02);
    EXPECT_EQ(log.names(), std::vector<std::string>{"EndOfGameNotification"});
}

// The king falls on the second and last play of the turn. The game ends instead of passing the
// turn: no will-change notification, the turn stays with player 0, and both plays are shown.
TEST_F(TurnFlowTest, LastPlayOfATurnThatEndsTheGameKeepsTheTurn) {
    auto local = LocalGame::make(boardFromPicture({". . a . B", ". . . . .", ". . . . .", ". . . . .", "A . . . ."}));
    NotificationLog log;
    ASSERT_TRUE(local.regular(3, 0));
    ASSERT_TRUE(local.regular(4, 0)); // king, with no play left
    drain();
    EXPECT_EQ(local.ruler->playerTurn(), 0u);
    EXPECT_EQ(countOf(log, "PlayerTurnWillChangeNotification"), 0);
    EXPECT_EQ(local.screen->finished.size(), 2u);
}

// Emptying the queue performs each of the two waiting handlers once. The held turn end then runs,
// so the turn passes to player 1.
TEST_F(TurnFlowTest, EmptyingTheQueuePerformsEveryHandlerAndEndsTheTurn) {
    auto local = LocalGame::make();
    auto first = pendingAnimation();
    auto second = pendingAnimation();
    ASSERT_TRUE(local.regular(1, 4));
    ASSERT_TRUE(local.regular(2, 4));
    queue().emptyQueue();
    EXPECT_EQ(first->performed, 1);
    EXPECT_EQ(second->performed, 1);
    EXPECT_EQ(local.ruler->playerTurn(), 1u);
}

// Making and initializing a second game while the first game's turn end waits must not drop that
// turn end. Finishing the counter still passes the first game's turn and gives player 2 its 2
// plays.
TEST_F(TurnFlowTest, ANewGameKeepsAnotherGamesPendingTurnEnd) {
    auto playing = LocalGame::make();
    auto counter = pendingAnimation();
    ASSERT_TRUE(playing.regular(1, 4));
    ASSERT_TRUE(playing.regular(2, 4));

    auto arriving = LocalGame::make(); // e.g. an online match read during a reload
    arriving.ruler->initialize();
    counter->finish();
    EXPECT_EQ(playing.ruler->playerTurn(), 1u);
    EXPECT_EQ(playing.player2().playsLeft(), 2u);
}

// The turn is set directly while a turn end waits, and player 2 uses one of its plays. When the
// old turn end finally runs, it is dropped: the turn, player 2's remaining play, the shown plays
// and the did-change notifications all stay as they were.
TEST_F(TurnFlowTest, ATurnEndThatWaitedWhileAMatchReadMovedTheTurnIsDropped) {
    auto local = LocalGame::make();
    auto counter = pendingAnimation();
    ASSERT_TRUE(local.regular(1, 4));
    ASSERT_TRUE(local.regular(2, 4)); // the turn end waits for the counter
    ASSERT_EQ(local.screen->finished.size(), 1u);

    local.ruler->setPlayerTurn(1); // the match data read back: the opponent plays already
    ASSERT_TRUE(local.regular(3, 0));
    ASSERT_EQ(local.player2().playsLeft(), 1u);
    // Taken before finish, so any play shown again by the stale turn end would raise the count.
    const auto finished = local.screen->finished.size();

    NotificationLog log;
    counter->finish();
    EXPECT_EQ(local.ruler->playerTurn(), 1u);
    EXPECT_EQ(local.player2().playsLeft(), 1u) << "the opponent's turn keeps its second play";
    EXPECT_EQ(local.screen->finished.size(), finished) << "the stale play is not shown again";
    EXPECT_EQ(countOf(log, "PlayerTurnDidChangeNotification"), 0);
}

// The game is destroyed while its turn end waits behind the counter. Finishing the counter
// afterwards touches nothing, and the queue ends empty.
TEST_F(TurnFlowTest, ATurnEndOfADestroyedGameDoesNothing) {
    auto counter = pendingAnimation();
    {
        auto gone = LocalGame::make();
        ASSERT_TRUE(gone.regular(1, 4));
        ASSERT_TRUE(gone.regular(2, 4));
    }
    counter->finish();
    EXPECT_TRUE(queue().isQueueEmpty());
}

// The game is rebuilt with both of player 1's plays already in its last node, under a new ruler
// allowing two regular plays per turn. Player 1 therefore has 0 plays left, and draining carries
// out the pending turn end with both notifications.
TEST_F(TurnFlowTest, SetUpGameStoppedBeforeItsTurnEndEndsThatTurn) {
    // What a game saved between its last play and its turn end looks like once read back.
    auto local = LocalGame::make(boardFromPicture({". . . . B", ". . . . .", ". . . . .", ". . . . .", "A a a . ."}));
    auto ruler = GameRuler::makeAutoSaving();
    ruler->setCurrentPlayerRegularPlays(2);
    local.player1().lastNode()->addPlay(Play{makeTilePosition(1, 4), PlayKindRegular, 0});
    local.player1().lastNode()->addPlay(Play{makeTilePosition(2, 4), PlayKindRegular, 0});
    local.game->setRuler(ruler);
    local.game->initialize();
    ruler->setGame(local.game);
    EXPECT_EQ(local.player1().playsLeft(), 0u);

    NotificationLog log;
    drain();
    EXPECT_EQ(ruler->playerTurn(), 1u);
    EXPECT_EQ(local.player2().playsLeft(), 2u);
    EXPECT_EQ(log.names(),
              (std::vector<std::string>{"PlayerTurnWillChangeNotification", "PlayerTurnDidChangeNotification"}));
}

// Extra play set and stats updated before the three plays, which are all asserted to succeed.
// After the king falls, player 1's total is 2, below the three plays made. Setting the game again,
// as a read-back game would, must still leave no plays and keep the turn.
TEST_F(TurnFlowTest, FinishedGameReadBackHasNoPlaysLeftAndTakesNone) {
    // Three plays with an extra play; the third takes the king. The turn end then moves the (empty)
    // earned count into the extra plays, so the total falls below the plays made.
    auto local = LocalGame::make(boardFromPicture({". . a . B", ". . . . .", ". . . . .", ". . . . .", "A . . . ."}));
    local.player1().setTemporaryExtraPlays(1);
    local.ruler->updatePlayerStats();
    ASSERT_TRUE(local.regular(1, 0));
    ASSERT_TRUE(local.regular(3, 0));
    ASSERT_TRUE(local.regular(4, 0));
    drain();
    ASSERT_TRUE(local.ruler->isGameFinished());
    EXPECT_EQ(local.player1().totalPlays(), 2u);

    local.ruler->setGame(local.game); // what setting up a read-back game does
    drain();
    EXPECT_EQ(local.player1().playsLeft(), 0u);
    EXPECT_EQ(local.ruler->playerTurn(), 0u);
    EXPECT_FALSE(local.regular(0, 3));
}

} // namespace
} // namespace velmora::test
