// The home screen's online games: filed by invitation and turn, drawn from the local player's side,
// opened on their own screen, and read again on each return to the foreground.
#include "app/home/OnlineGameStateButton.h"
#include "app/home/VLGameStateButton.h"
#include "app/home/HomeOnlineCoordinator.h"
#include "app/tests/home/OnlineHomeTestSupport.h"
#include "core/services/Localization.h"
#include "core/services/TextFormat.h"
#include "game_screen/gameover/GameOverAlertView.h"
#include "game_screen/screens/OnlineGameViewController.h"
#include "kit/gamekit/MatchServiceError.h"
#include "kit/views/Label.h"
#include "kit/views/NavigationController.h"
#include "online/dialogs/DeclinedAlertView.h"
#include "online/dialogs/InviteAlertView.h"
#include "online/game/OnlinePlayer.h"
#include "online/photos/PlayerPhotoCache.h"
#include "online/replay/ReplayViewController.h"
#include "online/service/FriendRequestComposeViewController.h"
#include "online/tests/HeldPhotoService.h"
#include "ui/buttons/VLIconButton.h"
#include "ui/players/PlayerImage.h"
#include "ui/popups/ErrorAlertView.h"
#include "ui/style/StyleSheet.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

// With no name, the localized text is returned as is. Otherwise the name fills its placeholder.
std::string filled(const char* key, const std::string& name = {}) {
    const auto text = Localization::sharedInstance().localizedString(key);
    return name.empty() ? text : TextFormat::fill(text, {name});
}

TEST_F(OnlineHomeTest, OnlineGamesAreFiledByInvitationAndTurnWithTheirStateTexts) {
    // The matches are made before the program launches, so the home screen reads them at its first
    // load.
    const auto m = fillOnlineGames();
    launchAs("Ann");
    struct Case {
        std::string matchID;
        GamesMenuSectionType section;
        std::string text;
        bool invert;
    };
    // Only Bob's invitation makes Bob the first player, so only its row is inverted to keep Ann on
    // the left.
    for (const auto& c :
         {Case{m.invitedByBob, GamesMenuSectionTypeInvitations, filled("invited_by", "Bob"), true},
          Case{m.annsTurn, GamesMenuSectionTypeYourTurn, filled("playing_with_user", "Bob"), false},
          Case{m.bobsTurn, GamesMenuSectionTypeWaitingForOpponent, filled("playing_with_user", "Bob"), false},
          Case{m.declinedByBob, GamesMenuSectionTypeGameOver, filled("declined_by", "Bob"), false},
          Case{m.wonByAnn, GamesMenuSectionTypeGameOver, filled("won_against", "Bob"), false}}) {
        auto game = me.game(c.matchID);
        ASSERT_TRUE(game) << c.text;
        // The section is checked both from the data source's rule and from where the row actually
        // sits.
        EXPECT_EQ(GamesMenuDataSource::sectionTypeForGame(*game), c.section) << c.text;
        auto cell = cellOfMatch(c.matchID);
        ASSERT_TRUE(cell) << c.text;
        auto button = std::dynamic_pointer_cast<OnlineGameStateButton>(cell->gameButton());
        ASSERT_TRUE(button) << c.text;
        const auto& label = button->label()->attributedText();
        ASSERT_TRUE(label) << c.text;
        EXPECT_EQ(label->string(), c.text);
        const auto at = c.text.find("Bob");
        ASSERT_NE(at, std::string::npos) << c.text;
        // Bob's name is in the second player's colour in every row.
        EXPECT_EQ(label->attributesAt(at).color, StyleSheet::sharedInstance()->player2Color()) << c.text;
        // The local player is always the left avatar in the first colour.
        EXPECT_EQ(button->invert(), c.invert) << c.text;
        // Whichever image is Ann's must lie left of the other and be drawn in the first player's
        // colour.
        const auto& left = c.invert ? button->playerImage2() : button->playerImage1();
        EXPECT_LT(left->frame().x(),
                  (c.invert ? button->playerImage1() : button->playerImage2())->frame().x());
        EXPECT_EQ(left->color(), StyleSheet::sharedInstance()->player1Color()) << c.text;
    }
}

TEST_F(OnlineHomeTest, ALostMatchAndAMatchStillLookingForAnOpponentSayIt) {
    useProfile(ann);
    const auto lost = invitation(ann, bob);
    accepted(bob, lost);
    // Ann quits but keeps the game, so it stays listed as a loss.
    ann.game(lost)->forfeitWithOutcomeRemoveUpdateCompletion(kit::MatchOutcome::Quit, AfterEnd::KeepGame,
                                                             BeforeForfeit::ReadMatch, nullptr);
    settle();
    auto text = OnlineGameStateButton::attributedTitleWithGame(*ann.game(lost));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->string(), filled("lost_against", "Bob"));

    std::optional<kit::TurnBasedMatch> automatic;
    // A request with no rating finds a match that does not yet have an opponent.
    ann.service->findMatch(VLMatchRequest::forRating(std::nullopt),
                           [&](auto match, auto) { automatic = match; });
    settle();
    ASSERT_TRUE(automatic);
    ann.games->addGame(*automatic, nullptr);
    settle();
    auto matching = ann.game(automatic->matchID);
    ASSERT_TRUE(matching);
    text = OnlineGameStateButton::attributedTitleWithGame(*matching);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->string(), filled("looking_for_opponent"));
    // A match still looking for an opponent is filed under Your turn.
    EXPECT_EQ(GamesMenuDataSource::sectionTypeForGame(*matching), GamesMenuSectionTypeYourTurn);
}

// A game whose turn the service has not taken yet says so in its row, whoever's turn it shows.
TEST_F(OnlineHomeTest, ATurnWaitingToBeSentSaysSoInItsRow) {
    useProfile(ann);
    const auto matchID = invitation(ann, bob);
    // No service to send to: the save waits in the outbox.
    auto game = OnlineGame::make(ann.game(matchID)->match(), OnlineGameContext{});
    // The opponent is named by hand because the empty context reads no players.
    game->opponent()->setTitle("Bob");
    game->save(SaveKind::MidTurn, nullptr);
    settle();
    ASSERT_TRUE(game->isWaitingToSend());
    auto text = OnlineGameStateButton::attributedTitleWithGame(*game);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->string(), filled("online_waiting_to_send"));
}

// A service that takes no turn while `down`, as one out of reach; every program's, so that a program
// started again finds it down from its launch on.
class TurnlessService : public EmbeddedMatchService {
public:
    using EmbeddedMatchService::EmbeddedMatchService;
    // Shared by every instance, so a program launched again gets a service that is already down.
    static inline bool down = false;

    void saveCurrentTurn(const kit::TurnBasedMatch& match, const std::vector<std::uint8_t>& data,
                         MatchCompletion completion) override {
        if (!down) return EmbeddedMatchService::saveCurrentTurn(match, data, std::move(completion));
        // Both turn calls answer on the main queue with a not-available error instead of reaching
        // the service.
        unreachable(std::move(completion));
    }
    void endTurn(const kit::TurnBasedMatch& match, const std::vector<kit::Participant>& next, double timeout,
                 const std::vector<std::uint8_t>& data, MatchCompletion completion) override {
        if (!down) return EmbeddedMatchService::endTurn(match, next, timeout, data, std::move(completion));
        unreachable(std::move(completion));
    }

private:
    static void unreachable(MatchCompletion completion) {
        kit::dispatchMain([completion = std::move(completion)] {
            completion(std::nullopt,
                       kit::matchServiceError(kit::MatchServiceErrorCode::NotAvailable, "connection refused"));
        });
    }
};

// A turn ended while the service cannot take it is the opponent's to answer: its row leaves "Your
// turn" at once, before the service has it and again after a restart.
TEST_F(OnlineHomeTest, ATurnWaitingToBeSentIsFiledUnderTheOpponentsTurn) {
    // Ann's invitation to Bob makes Ann the one to move, so the row starts under Your turn.
    const auto matchID = invitation(ann, bob);
    launchAs<TurnlessService>("Ann");
    // Gives the section of the match's row, or nothing when the row or its index path is missing.
    // A missing row is also recorded as a failure.
    const auto sectionOfRow = [&] {
        auto cell = cellOfMatch(matchID);
        EXPECT_TRUE(cell);
        const auto path = cell ? home()->collectionView()->indexPathForCell(cell.get()) : std::nullopt;
        return path ? std::optional(path->section) : std::nullopt;
    };
    ASSERT_EQ(sectionOfRow(), std::optional<std::size_t>(GamesMenuSectionTypeYourTurn));

    // The destructor puts the shared flag back even when an ASSERT leaves the test early.
    struct ServiceBackAtTheEnd {
        ~ServiceBackAtTheEnd() { TurnlessService::down = false; }
    } back;
    TurnlessService::down = true;
    // The first play waits for the service while the turn is still Ann's; the second ends it.
    play(me.game(matchID), {{0, 3}});
    advance(0.5);
    ASSERT_TRUE(me.game(matchID)->isWaitingToSend());
    EXPECT_EQ(sectionOfRow(), std::optional<std::size_t>(GamesMenuSectionTypeYourTurn));
    play(me.game(matchID), {{1, 4}});
    advance(0.5);
    ASSERT_TRUE(me.game(matchID)->isWaitingToSend());
    EXPECT_EQ(sectionOfRow(), std::optional<std::size_t>(GamesMenuSectionTypeWaitingForOpponent));

    // Started again while the service still cannot take the turn: the kept turn is shown, and filed.
    me = OnlineProfile{};
    delegate.reset();
    advance(0.1);
    launchAs<TurnlessService>("Ann");
    advance(0.5);
    ASSERT_TRUE(me.game(matchID));
    EXPECT_TRUE(me.game(matchID)->isWaitingToSend());
    EXPECT_EQ(sectionOfRow(), std::optional<std::size_t>(GamesMenuSectionTypeWaitingForOpponent));
}

// Started during an outage: the sign-in is tried again 1 s, 2 s, then every 4 s apart, the player is
// told once, and once the service answers the tries stop and the popup that told it goes.
TEST_F(OnlineHomeTest, SignInDuringAnOutageBacksOffToFourSecondsIsToldOnceAndStopsWhenTheServiceAnswers) {
    // The service is made unreachable before launch, so the very first sign-in fails.
    me = programProfile<OutOfReachService>(*this, "Ann");
    auto service = std::static_pointer_cast<OutOfReachService>(me.service);
    service->down = true;
    useProfile(me);
    launchToHome();
    // 16 s of retries at 1, 2, then 4 s apart gives tries at 0, 1, 3, 7, 11 and 15, that is six
    // tries and gaps of 1, 2, 4, 4, 4.
    advance(16.0);
    const auto& tries = service->signInTries;
    ASSERT_GE(tries.size(), 5u);
    std::vector<double> gaps;
    for (std::size_t i = 1; i < tries.size(); ++i)
        gaps.push_back(std::round(tries[i] - tries[i - 1]));
    EXPECT_EQ(gaps[0], 1);
    EXPECT_EQ(gaps[1], 2);
    for (std::size_t i = 2; i < gaps.size(); ++i)
        EXPECT_EQ(gaps[i], 4) << "between tries " << i << " and " << i + 1;
    // Counts every error popup, hidden or not, so a second popup stacked under the first would
    // still be caught.
    int popups = 0;
    for (const auto& view : window()->subviews())
        popups += std::dynamic_pointer_cast<ErrorAlertView>(view) != nullptr;
    EXPECT_EQ(popups, 1) << "told once, not at each try";
    snapshot("outage-sign-in-told");

    service->down = false;
    // Within 5 s the next try, at most 4 s away, finds the service back.
    advance(5.0);
    EXPECT_TRUE(me.center->isAuthenticated());
    EXPECT_FALSE(popupOnScreen<ErrorAlertView>()) << "the popup says no more that it cannot be reached";
    const auto triesWhenBack = tries.size();
    advance(20.0);
    // The count is frozen once signed in: 20 more seconds add no try.
    EXPECT_EQ(tries.size(), triesWhenBack) << "no more tries once signed in";
    snapshot("outage-sign-in-back");
}

TEST_F(OnlineHomeTest, TappingAnOnlineGameUpdatesItThenOpensTheOnlineGameScreen) {
    const auto matchID = invitation(ann, bob);
    launchAs("Ann");
    auto cell = cellOfMatch(matchID);
    ASSERT_TRUE(cell);
    // The tap reads the match first, and the game screen opens only after that answer.
    tap(*cell);
    advance(1.0);
    auto* stack = home()->navigationController();
    ASSERT_TRUE(stack);
    auto screen = std::dynamic_pointer_cast<OnlineGameViewController>(stack->topViewController());
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->game(), std::static_pointer_cast<Game>(me.game(matchID)));
    // The row's loading state ends once the game is open.
    EXPECT_FALSE(cell->isLoading());
}

TEST_F(OnlineHomeTest, TappingADeclinedMatchShowsTheDeclinedPopupNotTheGame) {
    const auto m = fillOnlineGames();
    launchAs("Ann");
    auto cell = cellOfMatch(m.declinedByBob);
    ASSERT_TRUE(cell);
    tap(*cell);
    advance(1.0);
    // A declined match opens its popup and leaves the home screen on top.
    EXPECT_TRUE(popupOnScreen<DeclinedAlertView>());
    EXPECT_EQ(home()->navigationController()->topViewController(),
              std::static_pointer_cast<kit::ViewController>(home()));
    snapshot("online-home-declined-popup");
}

TEST_F(OnlineHomeTest, AnAcceptedInvitationOpensWithoutReadingTheMatchAgain) {
    const auto matchID = invitation(bob, ann);
    launchAs("Ann");
    int updates = 0;
    // Counts match updates and answers each one at once without error.
    home()->setMatchUpdate(
        [&updates](const std::shared_ptr<Game>& game, GamesMenuViewController::MatchUpdateCompletion done) {
            ++updates;
            done(game, std::nullopt);
        });
    auto cell = cellOfMatch(matchID);
    ASSERT_TRUE(cell);
    tap(*cell);
    advance(1.0);
    auto invite = popupOnScreen<InviteAlertView>();
    ASSERT_TRUE(invite);
    snapshot("online-home-invitation-popup");
    // Accepting opens the game directly, so no update is asked for and the count stays zero.
    tap(*invite->buttons().at(InviteAlertView::kAcceptIndex));
    advance(1.5);
    EXPECT_EQ(updates, 0);
    EXPECT_FALSE(popupOnScreen<InviteAlertView>());
    auto screen = std::dynamic_pointer_cast<OnlineGameViewController>(
        home()->navigationController()->topViewController());
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->game(), std::static_pointer_cast<Game>(me.game(matchID)));
    // Once accepted, the match is no longer a pending invitation.
    EXPECT_FALSE(me.game(matchID)->isPendingInvite());
}

TEST_F(OnlineHomeTest, EachReturnToTheForegroundReadsEveryMatchAgain) {
    launchAs("Ann");
    EXPECT_EQ(home()->collectionView()->numberOfItemsInSection(GamesMenuSectionTypeInvitations), 0u);
    // Bob's invitation is made while Ann's program is in the background.
    host->setFocused(false);
    const auto matchID = invitation(bob, ann);
    host->setFocused(true);
    advance(0.1);
    EXPECT_TRUE(me.game(matchID));
    // The new invitation appears as a row under Invitations.
    EXPECT_EQ(home()->collectionView()->numberOfItemsInSection(GamesMenuSectionTypeInvitations), 1u);
}

TEST_F(OnlineHomeTest, TheCentreOpensTheGameOfAMatchOnItsScreen) {
    const auto matchID = invitation(ann, bob);
    launchAs("Ann");
    ASSERT_TRUE(me.game(matchID));
    // The centre asks the home screen to open a match by its identifier.
    me.center->showGame(matchID);
    advance(0.5);
    auto screen = std::dynamic_pointer_cast<OnlineGameViewController>(
        home()->navigationController()->topViewController());
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->game(), std::static_pointer_cast<Game>(me.game(matchID)));
}

TEST_F(OnlineHomeTest, TheListsGameOverPopupStepsAsideForAFriendRequestAndComesBack) {
    const auto m = fillOnlineGames();
    launchAs("Ann");
    home()->showGameOverAlert(me.game(m.wonByAnn));
    advance(0.5);
    std::shared_ptr<GameOverAlertView> alert;
    // The last game-over popup among the window's subviews is the one kept.
    for (const auto& view : window()->subviews())
        if (auto found = std::dynamic_pointer_cast<GameOverAlertView>(view)) alert = found;
    ASSERT_TRUE(alert);
    const auto& types = alert->buttonTypes();
    // The friend-request button's position among the popup's buttons is the index passed to the
    // tap handler.
    const auto at = std::find(types.begin(), types.end(), GameOverButtonTypeSendFriendRequest);
    ASSERT_NE(at, types.end());
    home()->sendFriendRequestTappedAtIndex(*alert, static_cast<std::size_t>(at - types.begin()));
    advance(1.0);
    auto& stack = *home()->navigationController();
    auto composer =
        std::dynamic_pointer_cast<FriendRequestComposeViewController>(stack.presentedViewController());
    ASSERT_TRUE(composer);
    // While the composer is up, the coordinator holds the hidden popup to bring it back
    // afterwards.
    EXPECT_EQ(home()->onlineCoordinator()->gameOverAlertView(), alert);
    EXPECT_TRUE(alert->isHidden());

    // When the composer finishes, the coordinator lets the popup go and shows it again.
    home()->onlineCoordinator()->friendRequestComposeViewControllerDidFinish(*composer);
    advance(1.0);
    EXPECT_FALSE(stack.presentedViewController());
    EXPECT_FALSE(home()->onlineCoordinator()->gameOverAlertView());
    EXPECT_FALSE(alert->isHidden());
}

TEST_F(OnlineHomeTest, TheListsGameOverPopupStepsAsideForTheReplayAndComesBack) {
    const auto m = fillOnlineGames();
    launchAs("Ann");
    home()->showGameOverAlert(me.game(m.wonByAnn));
    advance(0.5);
    std::shared_ptr<GameOverAlertView> alert;
    for (const auto& view : window()->subviews())
        if (auto found = std::dynamic_pointer_cast<GameOverAlertView>(view)) alert = found;
    ASSERT_TRUE(alert);
    // Index 0 stands for the replay button.
    home()->replayButtonTappedAtIndex(*alert, 0);
    advance(1.0);
    auto& stack = *home()->navigationController();
    auto replay = std::dynamic_pointer_cast<ReplayViewController>(stack.presentedViewController());
    ASSERT_TRUE(replay);
    EXPECT_TRUE(alert->isHidden());
    // The replay goes, and the hidden popup is shown again.
    replay->dismiss();
    advance(1.0);
    EXPECT_FALSE(stack.presentedViewController());
    EXPECT_FALSE(alert->isHidden());
}

// The games list's online rows with photos that arrive when the test says.
class OnlineRowPhotos : public FreshThemeTest {
protected:
    /// A game of two online players, each of whose small photo the cache starts loading at once.
    std::shared_ptr<Game> gameOf(const std::string& first, const std::string& second) {
        // A local game whose two players are online players, so the row draws them with their
        // photos.
        auto game = Game::make(GameModeLocal);
        game->setPlayer1(onlinePlayer(first, 0));
        game->setPlayer2(onlinePlayer(second, 1));
        return game;
    }
    // The turn number decides which player slot, 0 or 1, the player takes.
    std::shared_ptr<OnlinePlayer> onlinePlayer(const std::string& name, std::uint64_t turn) {
        auto player = Player::make<OnlinePlayer>(turn);
        player->setPhotoCache(photos);
        // Giving the player an identity with a photo version makes the cache ask for its photo.
        player->setGkPlayer({.playerID = name + "-id", .alias = name, .displayName = name, .photoVersion = "v1"});
        return player;
    }
    // The service holds each photo request until the test answers it, and answers come in the
    // order the requests were made.
    std::shared_ptr<HeldPhotoService> service = std::make_shared<HeldPhotoService>();
    std::shared_ptr<PlayerPhotoCache> photos = std::make_shared<PlayerPhotoCache>(service);
};

// A row shows its players' small photos; a row reused for another game drops the first game's
// photos at once, and one of them that arrives only then is not shown.
TEST_F(OnlineRowPhotos, ARowShowsTheSmallPhotosOfItsOwnGameOnly) {
    const auto annAndBob = gameOf("ann", "bob");
    const auto cidAndDee = gameOf("cid", "dee");
    auto row = std::make_shared<OnlineGameStateButton>();
    row->updateWithGame(*annAndBob);
    // Drawing a row asks only for small photos and never for normal-sized ones.
    EXPECT_EQ(service->countOf(kit::PhotoSize::Normal), 0u) << "the list asks for the small photos only";
    service->answer(kit::PhotoSize::Small, photoBytes(96)); // Ann's
    ASSERT_TRUE(row->playerImage1()->image());
    EXPECT_EQ(row->playerImage1()->image()->pixelWidth(), 96);

    // Reuse clears the images at once, before the next game is drawn.
    row->prepareForReuse();
    EXPECT_FALSE(row->playerImage1()->image());
    row->updateWithGame(*cidAndDee);
    // The second held request was Bob's, for the previous game. Its answer must not land in the
    // slot that now belongs to Dee.
    service->answer(kit::PhotoSize::Small, photoBytes(96)); // Bob's, late
    EXPECT_FALSE(row->playerImage2()->image());
    // Cid's request is answered next and fills the first image.
    service->answer(kit::PhotoSize::Small, photoBytes(96)); // Cid's
    EXPECT_TRUE(row->playerImage1()->image());
    EXPECT_FALSE(row->playerImage2()->image());
    // After all three answers, no normal-sized photo has been asked for.
    EXPECT_EQ(service->countOf(kit::PhotoSize::Normal), 0u);
}

// A device profile photographed in its default orientation, with its name for the snapshot file.
struct OnlineHomeDevice {
    const char* name;
    kit::DeviceProfile profile;
};

TEST_F(OnlineHomeTest, PicturesOfTheHomeScreenWithOnlineGamesInEachSection) {
    // The matches are made once and are shared by every device's launch.
    fillOnlineGames();
    for (const auto& [name, profile] : {OnlineHomeDevice{"phone", kit::DeviceProfile::phone()},
                                        OnlineHomeDevice{"small-phone", kit::DeviceProfile::smallPhone()},
                                        OnlineHomeDevice{"tablet", kit::DeviceProfile::tablet()}}) {
        useDevice(profile);
        // Each device launches afresh as Ann, reading the same matches.
        launchAs("Ann");
        // Both the declined match and the won match are under Game over.
        EXPECT_EQ(home()->dataSource()->sections()[GamesMenuSectionTypeGameOver].games().size(), 2u);
        snapshot(std::string("online-home-") + name);
    }
}

} // namespace
} // namespace velmora::test
