// The online game screen on a headless window, against two players of the embedded service.
#include "core/services/LanguagesHandler.h"
#include "core/services/Localization.h"
#include "core/services/Services.h"
#include "game_screen/board/GameboardView.h"
#include "game_screen/cards/BasePlayerCard.h"
#include "game_screen/screens/EndMatchAlertView.h"
#include "online/tests/OnlineGameScreenTestSupport.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/views/Label.h"
#include "ui/banner/NotificationView.h"
#include "ui/buttons/VLIconButton.h"

namespace velmora::test {
namespace {

TEST_F(OnlineGameScreen, TheInvitedPlayerSeesTheBoardTurnedAndTheEndOnce) {
    auto ann = signedIn("Ann");
    auto bob = signedIn("Bob");
    auto [matchID, annGame, bobGame] = matchAtBobsFirstTurn(ann, bob);
    ASSERT_TRUE(annGame && bobGame);

    auto annScreen = OnlineGameViewController::initWithGame(annGame);
    EXPECT_FALSE(annScreen->invertPlayerCardsPositions());
    auto screen = open(bobGame);
    EXPECT_TRUE(screen->invertPlayerCardsPositions());
    ASSERT_TRUE(screen->gameboardView());
    EXPECT_TRUE(screen->gameboardView()->shouldInvertBoard());
    picture("game-invited-side");

    play(bobGame, {{4, 1}, {3, 0}});
    settle();
    annGame->update();
    settle();
    std::optional<kit::Error> ended{kit::Error{"test", 0, "no answer"}};
    annGame->endWithCompletion([&](std::optional<kit::Error> error) { ended = error; });
    settle();
    settle();
    ASSERT_FALSE(ended);

    // The match ended elsewhere: Bob's update opens the game-over screen, and a second update no other.
    bobGame->update();
    settle();
    advance(1.5);
    EXPECT_EQ(gameOverScreens(), 1);
    bobGame->update();
    settle();
    advance(1.5);
    EXPECT_EQ(gameOverScreens(), 1);
    picture("game-over-invited-side");
}

// The line that says a turn waits is read whole between the back and list buttons, in every language
// on every device.
TEST_F(OnlineGameScreen, TheWaitingTurnLineIsNotCut) {
    auto ann = signedIn("Ann");
    auto bob = signedIn("Bob");
    auto opened = matchAtBobsFirstTurn(ann, bob);
    ASSERT_TRUE(opened.bobGame);
    for (const auto& [device, profile] : everyDevice()) {
        for (const char* language : kEveryLanguage) {
            const std::string where = std::string(device) + "-" + language;
            Services::languagesHandler()->setLang(std::string(language));
            switchDevice(profile);
            auto screen = open(opened.bobGame);
            const auto& line = screen->waitingToSendLabel();
            ASSERT_TRUE(line) << where;
            line->setText(Localization::sharedInstance().localizedString("online_waiting_to_send"));
            line->setHidden(false);
            window->layoutIfNeeded();
            const double width = line->bounds().size.width;
            kit::Label whole;
            whole.setFont(line->font());
            whole.setNumberOfLines(0);
            whole.setText(line->text());
            const double needed = std::ceil(whole.sizeThatFits({width, 0}).height);
            EXPECT_GE(std::ceil(line->sizeThatFits({width, 0}).height) + 0.5, needed) << where << ": lines cut";
            EXPECT_GE(line->bounds().size.height + 0.5, needed) << where << ": taller than its place";
            if (std::string(device) == "small-phone" && std::string(language) == "de") picture("game-waiting-to-send-" + where);
        }
    }
    Services::languagesHandler()->setLang(std::nullopt);
}

// Answers every score load with an error, as a lost connection would.
class NoScoresService : public EmbeddedMatchService {
public:
    using EmbeddedMatchService::EmbeddedMatchService;
    void loadScores(const kit::LeaderboardQuery& query, ScoresCompletion completion) override {
        if (!failScores) return EmbeddedMatchService::loadScores(query, std::move(completion));
        kit::dispatchMain([completion] { completion({}, kit::Error{"test", 1, "scores unreachable"}); });
    }
    bool failScores = true;
};

// A match that cannot end keeps the player on the board with a popup that offers to try again; a
// tap outside closes it without trying, and a retry that works opens the game-over screen once.
TEST_F(OnlineGameScreen, AMatchThatCannotEndOffersToTryAgain) {
    auto carol = signedIn<NoScoresService>("Carol");
    auto bob = signedIn("Bob");
    const auto matchID = invitation(carol, bob);
    auto game = carol.game(matchID);
    auto screen = open(game);
    auto service = std::static_pointer_cast<NoScoresService>(carol.service);

    screen->endOfGame(*game->player1());
    settle();
    advance(1);
    EXPECT_FALSE(game->isMatchEnded());
    EXPECT_EQ(gameOverScreens(), 0);
    auto alert = find<EndMatchAlertView>();
    ASSERT_TRUE(alert);
    ASSERT_EQ(alert->buttons().size(), 1u);
    picture("end-match-failed");

    // Still failing: the popup stays, its button usable again.
    tapView(*alert->buttons()[0]);
    settle();
    advance(1);
    EXPECT_EQ(find<EndMatchAlertView>(), alert);
    EXPECT_FALSE(alert->buttons()[0]->isLoading());
    EXPECT_EQ(gameOverScreens(), 0);

    service->failScores = false;
    tapView(*alert->buttons()[0]);
    settle();
    settle();
    advance(2);
    EXPECT_TRUE(game->isMatchEnded());
    EXPECT_EQ(gameOverScreens(), 1);
    EXPECT_FALSE(find<EndMatchAlertView>());
}

TEST_F(OnlineGameScreen, ClosingTheEndMatchPopupDoesNotTryAgain) {
    auto carol = signedIn<NoScoresService>("Carol");
    auto bob = signedIn("Bob");
    const auto matchID = invitation(carol, bob);
    auto game = carol.game(matchID);
    auto screen = open(game);

    screen->endOfGame(*game->player1());
    settle();
    advance(1);
    ASSERT_TRUE(screen->endMatchAlertView());
    std::static_pointer_cast<NoScoresService>(carol.service)->failScores = false;
    screen->endMatchAlertView()->backgroundTapped();
    settle();
    advance(2);
    EXPECT_FALSE(screen->endMatchAlertView());
    EXPECT_FALSE(game->isMatchEnded());
    EXPECT_EQ(gameOverScreens(), 0);
}

// Ann has two matches with Bob and one of them open: what is heard of the other one, an update or a
// send's trouble, leaves her screen alone, and the open match's own update still reaches it.
TEST_F(OnlineGameScreen, AnotherMatchsNewsLeavesTheOpenScreenAlone) {
    auto ann = signedIn("Ann");
    auto bob = signedIn("Bob");
    const auto shown = matchAtBobsFirstTurn(ann, bob);
    const auto other = matchAtBobsFirstTurn(ann, bob);
    ASSERT_TRUE(shown.annGame && other.annGame);
    auto screen = open(shown.annGame);
    // The shown match is over here, and nobody has told the screen yet.
    std::dynamic_pointer_cast<GameRuler>(shown.annGame->ruler())->setGameFinished(true);
    const auto tell = [](const std::shared_ptr<OnlineGame>& game, const char* name, kit::Dictionary info = {}) {
        kit::NotificationCenter::sharedInstance().post(name, static_cast<const BaseGame*>(game.get()), std::move(info));
    };

    tell(other.annGame, OnlineMatchGame::kDidUpdateNotification);
    tell(other.annGame, OnlineMatchGame::kSendNotification, {{OnlineMatchGame::kMessageKey, "the other match"}});
    advance(1.5);
    EXPECT_EQ(gameOverScreens(), 0);
    ASSERT_TRUE(screen->notificationView());
    EXPECT_TRUE(screen->notificationView()->message().empty());

    tell(shown.annGame, OnlineMatchGame::kDidUpdateNotification);
    advance(1.5);
    EXPECT_EQ(gameOverScreens(), 1);
}

// Ann's automatic match waits for an opponent while her screen is open; Bob joins it, and her next
// read of the match puts him on his card.
TEST_F(OnlineGameScreen, AnAutomaticOpponentWhoJoinsShowsOnTheOpenScreen) {
    auto ann = signedIn("Ann");
    auto bob = signedIn("Bob");
    std::optional<kit::TurnBasedMatch> waiting;
    ann.service->findMatch(VLMatchRequest::forRating(std::nullopt),
                           [&](auto match, auto) { waiting = match; });
    settle();
    ASSERT_TRUE(waiting);
    ann.games->addGame(*waiting, nullptr);
    settle();
    auto game = ann.game(waiting->matchID);
    ASSERT_TRUE(game);
    auto screen = open(game);
    const auto& card = screen->player2Card();
    ASSERT_TRUE(card);
    EXPECT_EQ(card->playerImage()->imageName(), "matching-in-progress");

    std::optional<kit::TurnBasedMatch> joined;
    bob.service->findMatch(VLMatchRequest::forRating(std::nullopt),
                           [&](auto match, auto) { joined = match; });
    settle();
    ASSERT_TRUE(joined);
    ASSERT_EQ(joined->matchID, waiting->matchID);
    game->update();
    settle();
    advance(0.5);
    EXPECT_EQ(card->title(), "BOB");
    EXPECT_EQ(card->playerImage()->name(), "B");
    EXPECT_EQ(card->playerImage()->imageName(), "");
    picture("game-automatic-opponent-joined");
}

} // namespace
} // namespace velmora::test
