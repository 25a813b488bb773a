// The end of an online match as the players see it: the game-over screen with both rating changes,
// its online buttons, and the game-over popup's forfeit and removal through the match service.
#include "core/replay/ReplayEnvironment.h"
#include "game_screen/board/GameboardView.h"
#include "game_screen/gameover/ELOLabel.h"
#include "game_screen/gameover/GameOverAlertView.h"
#include "game_screen/gameover/GameOverHelper.h"
#include "game_screen/gameover/GameOverPlayerCard.h"
#include "game_screen/gameover/GameOverViewController.h"
#include "game_screen/screens/OnlineGameViewController.h"
#include "kit/views/Label.h"
#include "online/replay/ReplayViewController.h"
#include "online/service/FriendRequestComposeViewController.h"
#include "online/service/OnlineServiceScreens.h"
#include "online/tests/OnlineGameTestSupport.h"
#include "ui/buttons/VLIconButton.h"
#include "ui/navigation/VLNavigationViewController.h"
#include "ui/popups/ErrorAlertView.h"
#include "ui/screens/VLViewController.h"
#include "ui/tests/WidgetTestSupport.h"

namespace velmora::test {
namespace {

using Types = std::vector<GameOverButtonType>;

// Score loads and removals that fail while asked to, as a lost connection would.
class FlakyGameOverService : public EmbeddedMatchService {
public:
    using EmbeddedMatchService::EmbeddedMatchService;
    // When failScores is off the base service answers; when on, the base is never asked and the
    // error arrives later on the main queue, as a network answer would, with an empty score list.
    void loadScores(const kit::LeaderboardQuery& query, ScoresCompletion completion) override {
        if (!failScores) return EmbeddedMatchService::loadScores(query, std::move(completion));
        kit::dispatchMain([completion] { completion({}, kit::Error{"test", 1, "scores unreachable"}); });
    }
    // Works like loadScores: with failRemovals set the match stays in the service and the
    // completion gets an error on a later main-queue turn.
    void remove(const kit::TurnBasedMatch& match, ErrorCompletion completion) override {
        if (!failRemovals) return EmbeddedMatchService::remove(match, std::move(completion));
        kit::dispatchMain([completion] { completion(kit::Error{"test", 2, "offline"}); });
    }
    // Both flags start off, so the service acts like the embedded one until a test sets them
    // through serviceOf; a test can flip them between taps to make a retry succeed.
    bool failScores = false;
    bool failRemovals = false;
};

// Counts only forfeits; the other button callbacks do nothing, so a test can check that
// didForfeitGame ran once, or not at all.
class RecordingDelegate : public GameOverAlertViewDelegate {
public:
    void playAgainTappedAtIndex(GameOverAlertView&, std::size_t) override {}
    void sendFriendRequestTappedAtIndex(GameOverAlertView&, std::size_t) override {}
    void replayButtonTappedAtIndex(GameOverAlertView&, std::size_t) override {}
    void backToMenuButtonTappedAtIndex(GameOverAlertView&, std::size_t) override {}
    void didForfeitGame() override { ++forfeits; }
    int forfeits = 0;
};

// Depth-first search: each subview is tested, then its own subviews are searched before its next
// sibling. Returns the first view of type T it finds, or nullptr when the tree holds none.
template <class T> std::shared_ptr<T> findIn(const kit::View& view) {
    for (const auto& subview : view.subviews()) {
        if (auto found = std::dynamic_pointer_cast<T>(subview)) return found;
        if (auto found = findIn<T>(*subview)) return found;
    }
    return nullptr;
}

class OnlineGameOver : public WidgetTest, public OnlinePlayers {
protected:
    void SetUp() override {
        // Set before WidgetTest::SetUp so the screens are built with English strings.
        setenv("LANGUAGE", "en", 1);
        WidgetTest::SetUp();
        setUpPlayers();
        ReplayViewController::install();
    }
    void TearDown() override {
        // The stack is released, then pending work runs until idle, so dismissed screens finish
        // before the replay factory and environment are cleared and the players are torn down.
        stack.reset();
        if (host) host->runUntilIdle();
        GameOverHelper::setReplayScreenFactory(nullptr);
        ReplayEnvironment::install(nullptr);
        tearDownPlayers();
        WidgetTest::TearDown();
    }

    // Ann invites Bob and plays; Bob accepts and plays: Ann's turn. Friends first when asked.
    void startMatch(bool friends) {
        // Both players get the flaky service, which serviceOf's static_cast depends on.
        ann = signedIn<FlakyGameOverService>("Ann");
        bob = signedIn<FlakyGameOverService>("Bob");
        OnlineServiceScreens::install(*ann.center);
        // Friendship is settled before the match opens, so Ann's game counts Bob as a friend and
        // offers Play Again.
        if (friends) {
            ann.service->sendFriendRequest({bob.playerID()}, "", nullptr);
            settle();
            bob.service->acceptFriendRequest(ann.playerID(), nullptr);
            settle();
        }
        auto opened = matchAtBobsFirstTurn(ann, bob);
        matchID = opened.matchID;
        annGame = opened.annGame;
        bobGame = opened.bobGame;
        // A failed ASSERT in a void helper returns only from the helper, so each test also checks
        // the objects it then uses.
        ASSERT_TRUE(annGame && bobGame);
    }
    void bobPlaysHisTurn() {
        // Placing (4,1) and (3,0) completes Bob's turn; Ann's update then reads it, which makes it
        // her turn.
        play(bobGame, {{4, 1}, {3, 0}});
        settle();
        annGame->update();
        settle();
        ASSERT_TRUE(annGame->isYourTurn());
    }
    std::shared_ptr<OnlineGameViewController> openOnStack(const std::shared_ptr<OnlineGame>& game) {
        // A new stack with a plain root each time puts the pushed game screen at index 1, which
        // the tablet test reads.
        stack = VLNavigationViewController::initWithRootViewController(std::make_shared<VLViewController>());
        window->setRootViewController(stack);
        advance(0.1);
        auto screen = OnlineGameViewController::initWithGame(game);
        stack->pushViewController(screen, true);
        // This gives the animated push time to finish before the screen is used.
        advance(1.5);
        return screen;
    }
    // Ann wins on her game screen: the match ends, then her game-over screen arrives.
    std::shared_ptr<GameOverViewController> annWins() {
        auto screen = openOnStack(annGame);
        // Ann created the match, so she holds player 1's seat. The two settles carry the end
        // through the service; the advance lets the game-over screen reach the top. The cast gives
        // null if it has not arrived, and the tests check for that.
        screen->endOfGame(*annGame->player1());
        settle();
        settle();
        advance(0.1);
        return std::dynamic_pointer_cast<GameOverViewController>(stack->topViewController());
    }
    static GameOverPlayerCard& card(const GameOverViewController& screen, int number) {
        // Card 1 is player1Card and card 2 is player2Card; the cast assumes both are
        // GameOverPlayerCard.
        return static_cast<GameOverPlayerCard&>(number == 1 ? *screen.player1Card() : *screen.player2Card());
    }
    void tap(const std::shared_ptr<kit::View>& view) {
        // Layout runs first so the bounds are current. The view's centre is converted to window
        // coordinates (a nullptr target) and tapped there.
        window->layoutIfNeeded();
        const kit::Rect box = view->bounds();
        host->tap(view->convertPointTo({box.size.width / 2, box.size.height / 2}, nullptr));
        advance(0.2);
    }
    void picture(const std::string& name) {
        // Snapshots go to VELMORA_SNAPSHOT_DIR as online-<name>.png; the folder is created if it
        // is missing.
        std::filesystem::create_directories(VELMORA_SNAPSHOT_DIR);
        host->writePNG(std::filesystem::path(VELMORA_SNAPSHOT_DIR) / ("online-" + name + ".png"));
    }
    FlakyGameOverService& serviceOf(const OnlineProfile& profile) {
        return static_cast<FlakyGameOverService&>(*profile.service);
    }

    // Expected new ratings for two players who both start at 1000, one win and one loss; the cards
    // are compared against these.
    std::int64_t won = ELOEngine::ratingFromCurrentRatingOpponentCurrentRatingWon(1000, 1000, true);
    std::int64_t lost = ELOEngine::ratingFromCurrentRatingOpponentCurrentRatingWon(1000, 1000, false);
    OnlineProfile ann, bob;
    std::string matchID;
    std::shared_ptr<OnlineGame> annGame, bobGame;
    std::shared_ptr<VLNavigationViewController> stack;
};

TEST_F(OnlineGameOver, BothPlayersSeeTheirRatingChangeThenTheNewRating) {
    startMatch(false);
    bobPlaysHisTurn();
    auto screen = annWins();
    ASSERT_TRUE(screen);
    EXPECT_EQ(GameEndTitle::endTitleKey(*annGame), "you_won");
    // Players who are not friends get Send Friend Request first, then Watch Replay and Back to
    // Menu.
    EXPECT_EQ(screen->buttonTypes(), (Types{GameOverButtonTypeSendFriendRequest,
                                            GameOverButtonTypeWatchReplay, GameOverButtonTypeBackToMenu}));

    // 0.4 s after arrival each card shows its rating change: the operation label is visible and
    // the new score hidden.
    advance(0.4); // arrived, the change shown
    auto& annCard = card(*screen, 1);
    auto& bobCard = card(*screen, 2);
    ASSERT_TRUE(annCard.score());
    ASSERT_TRUE(bobCard.score());
    EXPECT_EQ(annCard.score()->currentValue(), won);
    EXPECT_EQ(bobCard.score()->currentValue(), lost);
    EXPECT_EQ(annCard.eloLabel()->operationLabel()->text(), ELOScore("", 1000, won).operation());
    EXPECT_EQ(annCard.eloLabel()->operationLabel()->alpha(), 1);
    EXPECT_EQ(annCard.eloLabel()->scoreLabel()->alpha(), 0);
    EXPECT_GT(annCard.eloLabel()->frame().size.height, 0);

    // One second later the new rating shows in the score label on both cards.
    advance(1); // 0.65 s after arrival the new rating
    EXPECT_EQ(annCard.eloLabel()->scoreLabel()->text(), std::to_string(won));
    EXPECT_EQ(bobCard.eloLabel()->scoreLabel()->alpha(), 1);
    // After Ann's card is tapped, Bob's card shows its operation label again.
    tap(annCard.container());
    advance(0.5);
    EXPECT_EQ(bobCard.eloLabel()->operationLabel()->alpha(), 1);
    picture("game-over-ratings-phone");

    // Bob reads the end: his own card, in the first place, shows his loss.
    auto bobScreen = openOnStack(bobGame);
    bobGame->update();
    settle();
    advance(2);
    auto bobOver = std::dynamic_pointer_cast<GameOverViewController>(stack->topViewController());
    ASSERT_TRUE(bobOver);
    EXPECT_EQ(GameEndTitle::endTitleKey(*bobGame), "you_lost");
    // On Bob's side the cards are swapped, so card 2 holds his own lost rating and card 1 holds
    // Ann's gain.
    EXPECT_TRUE(bobOver->invertPlayerCardsPositions());
    ASSERT_TRUE(card(*bobOver, 2).score());
    EXPECT_EQ(card(*bobOver, 2).score()->currentValue(), lost);
    EXPECT_EQ(card(*bobOver, 1).score()->currentValue(), won);
}

TEST_F(OnlineGameOver, OnTheTabletTheButtonsTakeTheBoardsPlace) {
    useDevice(kit::DeviceProfile::tablet());
    startMatch(false);
    bobPlaysHisTurn();
    auto screen = annWins();
    ASSERT_TRUE(screen);
    advance(0.5);
    // Index 1 is the game screen that openOnStack pushed over the plain root.
    auto board = std::static_pointer_cast<GameViewController>(stack->viewControllers()[1])->gameboardView();
    ASSERT_TRUE(board);
    // On the tablet the button container is exactly as wide as the board, and every button has the
    // fixed tablet width.
    EXPECT_EQ(screen->buttonsContainer()->bounds().size.width, board->bounds().width());
    for (const auto& button : screen->buttons())
        EXPECT_EQ(button->frame().size.width, GameOverViewController::kTabletButtonWidth);
    EXPECT_TRUE(card(*screen, 1).score());
    picture("game-over-ratings-tablet");
}

TEST_F(OnlineGameOver, TheOnlineButtonsReachTheOpponentAndTheReplayFromEachSide) {
    startMatch(false);
    bobPlaysHisTurn();
    auto screen = annWins();
    ASSERT_TRUE(screen);
    advance(1);

    // For players who are not friends, index 0 is Send Friend Request; it presents a composer
    // addressed to Bob.
    screen->buttonTappedAtIndex(0);
    advance(1);
    auto composer =
        std::dynamic_pointer_cast<FriendRequestComposeViewController>(stack->presentedViewController());
    ASSERT_TRUE(composer);
    EXPECT_EQ(composer->recipientID(), bob.playerID());
    stack->dismissViewControllerAnimated(false);
    advance(1);

    // The creator watches from her own side; the invited player from the other.
    auto annReplay =
        std::dynamic_pointer_cast<ReplayViewController>(GameOverHelper::replayScreenForGame({}, annGame));
    ASSERT_TRUE(annReplay);
    EXPECT_FALSE(annReplay->invert());
    bobGame->update();
    settle();
    auto bobReplay =
        std::dynamic_pointer_cast<ReplayViewController>(GameOverHelper::replayScreenForGame({}, bobGame));
    ASSERT_TRUE(bobReplay);
    EXPECT_TRUE(bobReplay->invert());
    // Bob's sharing text names his opponent, Ann.
    EXPECT_NE(bobReplay->sharingText().find("Ann"), std::string::npos);
}

TEST_F(OnlineGameOver, PlayAgainWithAFriendStartsARematchOnTheGameScreen) {
    startMatch(true);
    bobPlaysHisTurn();
    ASSERT_TRUE(annGame->isOpponentAFriend());
    auto screen = annWins();
    ASSERT_TRUE(screen);
    advance(1);
    // Between friends, Play Again takes index 0, so tapping it starts the rematch.
    ASSERT_EQ(screen->buttonTypes().front(), GameOverButtonTypePlayAgain);

    screen->buttonTappedAtIndex(0);
    settle();
    settle();
    advance(2);
    auto gameScreen = std::dynamic_pointer_cast<OnlineGameViewController>(stack->topViewController());
    ASSERT_TRUE(gameScreen);
    auto rematch = std::dynamic_pointer_cast<OnlineGame>(gameScreen->game());
    ASSERT_TRUE(rematch);
    EXPECT_NE(rematch->matchID(), matchID);
    EXPECT_EQ(rematch->opponent()->playerID(), bob.playerID());
    // The rematch is in Ann's game list as the same object the screen holds.
    EXPECT_EQ(ann.game(rematch->matchID()), rematch);
}

// Friends made after the end: both sides are offered the rematch at once, without a restart.
TEST_F(OnlineGameOver, AFriendRequestAcceptedAfterTheEndOffersPlayAgainOnBothSides) {
    startMatch(false);
    bobPlaysHisTurn();
    ASSERT_TRUE(annWins());
    bobGame->update();
    settle();
    ASSERT_TRUE(bobGame->isMatchEnded());
    const Types beforeFriends{GameOverButtonTypeSendFriendRequest, GameOverButtonTypeWatchReplay,
                              GameOverButtonTypeRemove};
    // Opened from the game list (true), the last button is Remove instead of Back to Menu.
    ASSERT_EQ(GameOverHelper::typesForGameFromGameList(*annGame, true), beforeFriends);

    ann.service->sendFriendRequest({bob.playerID()}, "", nullptr);
    settle();
    bob.service->acceptFriendRequest(ann.playerID(), nullptr);
    // Three seconds leave time for the next polls, which bring news of the friendship to both
    // services.
    advance(3); // the services' next polls
    const Types friends{GameOverButtonTypePlayAgain, GameOverButtonTypeWatchReplay, GameOverButtonTypeRemove};
    EXPECT_EQ(GameOverHelper::typesForGameFromGameList(*annGame, true), friends);
    EXPECT_EQ(GameOverHelper::typesForGameFromGameList(*bobGame, true), friends);
}

TEST_F(OnlineGameOver, ThePopupOverARunningGameForfeitsOnlyOnceTheMatchHasEnded) {
    startMatch(false);
    openOnStack(bobGame);
    auto delegate = std::make_shared<RecordingDelegate>();
    // Opened over Bob's running game (false): Bob sees Send Friend Request and Forfeit, so index 1
    // is Forfeit.
    auto popup = GameOverAlertView::initWithGameFromGameList(bobGame, false);
    popup->setGameOverDelegate(delegate);
    popup->show();
    advance(1);
    // Ann created the match: she sits in player 1's seat, shown as Bob's opponent.
    EXPECT_EQ(popup->player(), bobGame->player1());
    EXPECT_EQ(popup->buttonTypes(), (Types{GameOverButtonTypeSendFriendRequest, GameOverButtonTypeForfeit}));
    // The player cannot swipe the popup away; it closes only through its buttons.
    EXPECT_FALSE(popup->isInteractiveDismissAllowed());
    picture("game-over-alert");

    // Forfeiting in turn ends the match with the ratings: a failed score read is shown, nothing ends.
    serviceOf(bob).failScores = true;
    popup->buttonTappedAtIndex(1);
    EXPECT_TRUE(popup->buttons()[1]->isLoading());
    settle();
    settle();
    advance(1);
    EXPECT_TRUE(findIn<ErrorAlertView>(*window));
    EXPECT_TRUE(popup->superview());
    EXPECT_FALSE(popup->buttons()[1]->isLoading());
    EXPECT_EQ(delegate->forfeits, 0);
    EXPECT_TRUE(bob.game(matchID));

    // The retry succeeds: the popup closes, the delegate counts one forfeit, the match leaves
    // Bob's list, and Ann reads that she won.
    serviceOf(bob).failScores = false;
    popup->buttonTappedAtIndex(1);
    settle();
    settle();
    advance(1);
    EXPECT_FALSE(popup->superview());
    EXPECT_EQ(delegate->forfeits, 1);
    EXPECT_FALSE(bob.game(matchID));
    annGame->update();
    settle();
    EXPECT_TRUE(annGame->isMatchEnded());
    EXPECT_TRUE(annGame->hasLocalPlayerWon());
}

TEST_F(OnlineGameOver, TheListPopupRemovesAFinishedMatchOnlyWhenTheServiceAgrees) {
    startMatch(false);
    bobPlaysHisTurn();
    ASSERT_TRUE(annWins());
    bobGame->update();
    settle();
    // The stack is dropped and a plain root set, so the popup stands alone, as it does over the
    // game list.
    stack.reset();
    window->setRootViewController(std::make_shared<VLViewController>());
    auto popup = GameOverAlertView::initWithGameFromGameList(bobGame, true);
    popup->show();
    advance(1);
    ASSERT_EQ(popup->buttonTypes().back(), GameOverButtonTypeRemove);
    // Remove is the last button, so its index is the count minus one.
    const std::size_t remove = popup->buttonTypes().size() - 1;

    // The player's answer to the question Remove asks first is taken as given here.
    serviceOf(bob).failRemovals = true;
    // While removal fails, the popup and Bob's game stay and an error alert shows; once the
    // service agrees, both go.
    popup->removeGameConfirmed(remove);
    settle();
    advance(1);
    EXPECT_TRUE(popup->superview());
    EXPECT_TRUE(findIn<ErrorAlertView>(*window));
    EXPECT_TRUE(bob.game(matchID));

    serviceOf(bob).failRemovals = false;
    popup->removeGameConfirmed(remove);
    settle();
    advance(1);
    EXPECT_FALSE(popup->superview());
    EXPECT_FALSE(bob.game(matchID));
}

} // namespace
} // namespace velmora::test
