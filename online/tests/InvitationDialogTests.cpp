// The invitation, declined and damaged-match popups against players of the embedded service.
#include "online/dialogs/DamagedMatchAlertView.h"
#include "online/dialogs/DeclinedAlertView.h"
#include "online/game/OnlineGameExport.h"
#include "online/dialogs/InviteAlertView.h"
#include "online/tests/OnlineGameScreenTestSupport.h"
#include "ui/buttons/VLIconButton.h"
#include "ui/popups/ErrorAlertView.h"
#include "core/services/Localization.h"
#include "kit/foundation/TextCase.h"

namespace velmora::test {
namespace {

// Answers invitations with a lost connection while `offline`, and counts removals.
class FlakyService : public EmbeddedMatchService {
public:
    using EmbeddedMatchService::EmbeddedMatchService;
    void acceptInvite(const kit::TurnBasedMatch& match, MatchCompletion completion) override {
        if (!offline) return EmbeddedMatchService::acceptInvite(match, std::move(completion));
        kit::dispatchMain([completion] { completion(std::nullopt, kit::Error{"test", 1, "offline"}); });
    }
    void loadPlayers(const std::vector<std::string>& playerIDs, PlayersCompletion completion) override {
        if (!failPlayers) return EmbeddedMatchService::loadPlayers(playerIDs, std::move(completion));
        kit::dispatchMain([completion] { completion({}, kit::Error{"test", 2, "players unreachable"}); });
    }
    void remove(const kit::TurnBasedMatch& match, ErrorCompletion completion) override {
        ++removals;
        EmbeddedMatchService::remove(match, std::move(completion));
    }
    bool offline = false;
    bool failPlayers = false;
    int removals = 0;
};

// Records how a damaged match is given up: the data of a quit in turn, and any end of the match.
class QuitRecordingService : public EmbeddedMatchService {
public:
    using EmbeddedMatchService::EmbeddedMatchService;
    void participantQuitInTurn(const kit::TurnBasedMatch& match, kit::MatchOutcome outcome,
                               const std::vector<kit::Participant>& next, double timeout,
                               const std::vector<std::uint8_t>& data, MatchCompletion completion) override {
        quitData = data;
        EmbeddedMatchService::participantQuitInTurn(match, outcome, next, timeout, data, std::move(completion));
    }
    void endMatchInTurn(const kit::TurnBasedMatch& match, const std::vector<std::uint8_t>& data,
                        const std::vector<kit::LeaderboardScore>& scores, MatchCompletion completion) override {
        ++ends;
        EmbeddedMatchService::endMatchInTurn(match, data, scores, std::move(completion));
    }
    std::optional<std::vector<std::uint8_t>> quitData;
    int ends = 0;
};

class Listener : public InviteAlertViewDelegate {
public:
    explicit Listener(std::function<void()> onAccept)
        : onAccept_(std::move(onAccept)) {}
    void inviteAccepted(const std::shared_ptr<OnlineGame>& game) override {
        accepted = game;
        onAccept_();
    }
    std::shared_ptr<OnlineGame> accepted;

private:
    std::function<void()> onAccept_;
};

class InvitationDialogs : public OnlineGameScreen {
protected:
    /// Bob's copy of Ann's invitation, as his games list has it.
    std::shared_ptr<OnlineGame> invitedGame(OnlineProfile& ann, OnlineProfile& bob) {
        const auto matchID = invitation(ann, bob);
        play(ann.game(matchID), {{0, 3}, {1, 4}});
        settle();
        bob.center->loadExistingGames(nullptr);
        settle();
        return bob.game(matchID);
    }
    std::shared_ptr<InviteAlertView> showInvite(const std::shared_ptr<OnlineGame>& game) {
        auto popup = InviteAlertView::initWithGamePlayer(game, game->opponent());
        popup->show();
        advance(0.5);
        return popup;
    }
    void tapButton(const VLPlayerAlertView& popup, std::size_t index) {
        tapView(*popup.buttons().at(index));
        settle();
        advance(0.5);
    }
};

TEST_F(InvitationDialogs, AFailedAcceptShowsTheErrorAndKeepsThePopupForAnotherTry) {
    auto ann = signedIn("Ann");
    auto bob = signedIn<FlakyService>("Bob");
    auto game = invitedGame(ann, bob);
    ASSERT_TRUE(game);
    ASSERT_TRUE(game->isPendingInvite());
    auto popup = showInvite(game);
    EXPECT_EQ(popup->buttons().size(), 2u);
    EXPECT_EQ(popup->playerTitle(), "ANN");
    picture("invitation");

    auto flaky = std::static_pointer_cast<FlakyService>(bob.service);
    flaky->offline = true;
    tapButton(*popup, InviteAlertView::kAcceptIndex);
    EXPECT_TRUE(find<ErrorAlertView>());
    EXPECT_EQ(find<InviteAlertView>(), popup);
    for (const auto& button : popup->buttons())
        EXPECT_FALSE(button->isLoading());
    EXPECT_TRUE(game->isPendingInvite());
    find<ErrorAlertView>()->dismiss();
    advance(0.5);

    // Back online: the list hears of the accepted game while the popup is still up, then it closes.
    flaky->offline = false;
    bool popupUpWhenTold = false;
    auto listener = std::make_shared<Listener>([&] { popupUpWhenTold = find<InviteAlertView>() != nullptr; });
    popup->setInviteDelegate(listener);
    tapButton(*popup, InviteAlertView::kAcceptIndex);
    advance(0.5);
    EXPECT_EQ(listener->accepted, game);
    EXPECT_TRUE(popupUpWhenTold);
    EXPECT_FALSE(find<InviteAlertView>());
    EXPECT_FALSE(game->isPendingInvite());
    EXPECT_TRUE(game->isYourTurn());
}

TEST_F(InvitationDialogs, DecliningRemovesTheMatchOnce) {
    auto ann = signedIn("Ann");
    auto bob = signedIn<FlakyService>("Bob");
    auto game = invitedGame(ann, bob);
    ASSERT_TRUE(game);
    const auto matchID = game->matchID();
    auto popup = showInvite(game);
    tapButton(*popup, InviteAlertView::kDeclineIndex);
    advance(0.5);
    EXPECT_FALSE(find<ErrorAlertView>());
    EXPECT_FALSE(popup->buttons()[1]->isLoading());
    EXPECT_FALSE(find<InviteAlertView>());
    EXPECT_FALSE(bob.game(matchID));
    // Removing again (a second popup, a second tap) asks the service no more.
    game->remove(nullptr);
    settle();
    EXPECT_EQ(std::static_pointer_cast<FlakyService>(bob.service)->removals, 1);
}

// The decline itself went through, but the players could not be read back: the error is shown once,
// and the match stays (nothing is removed on a guess).
TEST_F(InvitationDialogs, ADeclineWhosePlayersCannotBeReadReportsItOnceAndKeepsTheMatch) {
    auto ann = signedIn("Ann");
    auto bob = signedIn<FlakyService>("Bob");
    auto game = invitedGame(ann, bob);
    ASSERT_TRUE(game);
    const auto matchID = game->matchID();
    auto flaky = std::static_pointer_cast<FlakyService>(bob.service);
    flaky->failPlayers = true;
    int answers = 0;
    std::optional<kit::Error> answer;
    game->declineInvite([&](std::optional<kit::Error> error) {
        ++answers;
        answer = error;
    });
    settle();
    settle();
    EXPECT_EQ(answers, 1);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->code, 2);
    EXPECT_TRUE(bob.game(matchID));
    EXPECT_EQ(flaky->removals, 0);
}

TEST_F(InvitationDialogs, TheDeclinedPopupShowsTheOpponentAndRemovesTheMatch) {
    auto ann = signedIn<FlakyService>("Ann");
    auto bob = signedIn("Bob");
    auto bobGame = invitedGame(ann, bob);
    ASSERT_TRUE(bobGame);
    const auto matchID = bobGame->matchID();
    bobGame->declineInvite(nullptr);
    settle();
    auto annGame = ann.game(matchID);
    annGame->update();
    settle();
    ASSERT_TRUE(annGame->opponentDeclinedInvite());

    auto popup = DeclinedAlertView::make();
    popup->setGame(annGame);
    popup->show();
    advance(0.5);
    EXPECT_EQ(popup->player(), annGame->opponent());
    EXPECT_EQ(popup->buttons().size(), 1u);
    picture("invitation-declined");

    tapButton(*popup, 0);
    advance(0.5);
    EXPECT_FALSE(find<DeclinedAlertView>());
    EXPECT_FALSE(ann.game(matchID));
    EXPECT_EQ(std::static_pointer_cast<FlakyService>(ann.service)->removals, 1);
}

// A match whose data cannot be read says so and offers what can be done: reading it again keeps the
// popup while it stays damaged, and forfeiting takes the match out of the list.
TEST_F(InvitationDialogs, ADamagedMatchOffersAReloadAndAForfeit) {
    auto ann = signedIn("Ann");
    auto bob = signedIn<FlakyService>("Bob");
    auto bobGame = invitedGame(ann, bob);
    ASSERT_TRUE(bobGame);
    std::optional<kit::Error> accepted{kit::Error{"test", 0, "no answer"}};
    bobGame->acceptInvite([&](std::optional<kit::Error> error) { accepted = error; });
    settle();
    ASSERT_FALSE(accepted);
    // Bob's turn goes out as bytes no game can read.
    bool saved = false;
    bob.service->saveCurrentTurn(bobGame->match(), {1, 2, 3, 4}, [&](auto, auto) { saved = true; });
    settle();
    ASSERT_TRUE(saved);

    const auto annGame = ann.game(bobGame->matchID());
    std::optional<kit::Error> read;
    annGame->updateWithCompletion([&](auto, std::optional<kit::Error> error) { read = error; });
    settle();
    ASSERT_TRUE(read);
    ASSERT_TRUE(OnlineGameExport::isDamagedMatchData(*read)) << read->message;

    std::shared_ptr<OnlineGame> opened;
    auto popup = DamagedMatchAlertView::make(annGame, [&](const auto& game) { opened = game; });
    popup->show();
    advance(0.5);
    using Choice = DamagedMatchAlertView::Choice;
    ASSERT_EQ(popup->choices(), (std::vector<Choice>{Choice::Reload, Choice::Forfeit}));
    EXPECT_EQ(popup->title(), kit::uppercased(Localization::sharedInstance().localizedString("online_match_damaged")));
    picture("damaged-match");

    tapButton(*popup, 0);
    EXPECT_FALSE(opened);
    EXPECT_EQ(find<DamagedMatchAlertView>(), popup) << "still damaged: the popup stays";
    if (auto error = find<ErrorAlertView>()) error->dismiss();
    advance(0.5);

    tapButton(*popup, 1);
    advance(0.5);
    EXPECT_FALSE(find<DamagedMatchAlertView>());
    EXPECT_FALSE(ann.game(bobGame->matchID())) << "the forfeited match leaves the list";
}

// A damaged match on the local player's turn has no board to end it on: Reload says it still cannot
// be read, and Forfeit quits with the data as the match holds it (never a board made up from
// nothing), then removes the match; the opponent has the turn and the match shows the quit.
TEST_F(InvitationDialogs, ADamagedMatchInTheLocalPlayersTurnIsQuitWithItsDataAsItStands) {
    auto ann = signedIn<QuitRecordingService>("Ann");
    auto bob = signedIn("Bob");
    auto bobGame = invitedGame(ann, bob);
    ASSERT_TRUE(bobGame);
    std::optional<kit::Error> accepted{kit::Error{"test", 0, "no answer"}};
    bobGame->acceptInvite([&](std::optional<kit::Error> error) { accepted = error; });
    settle();
    ASSERT_FALSE(accepted);
    // Bob's turn ends with bytes no game can read: Ann's turn on a damaged match.
    const std::vector<std::uint8_t> damaged{1, 2, 3, 4};
    std::vector<kit::Participant> toAnn;
    for (const auto& participant : bobGame->match().participants)
        if (participant.playerID != bob.playerID()) toAnn.push_back(participant);
    bool ended = false;
    bob.service->endTurn(bobGame->match(), toAnn, 3600, damaged, [&](auto match, auto) { ended = match.has_value(); });
    settle();
    ASSERT_TRUE(ended);

    const auto matchID = bobGame->matchID();
    const auto annGame = ann.game(matchID);
    annGame->update();
    settle();
    ASSERT_TRUE(annGame->isYourTurn());
    auto popup = DamagedMatchAlertView::make(annGame, nullptr);
    popup->show();
    advance(0.5);
    using Choice = DamagedMatchAlertView::Choice;
    ASSERT_EQ(popup->choices(), (std::vector<Choice>{Choice::Reload, Choice::Forfeit}));

    tapButton(*popup, 0);
    auto told = find<ErrorAlertView>();
    ASSERT_TRUE(told);
    EXPECT_EQ(told->message(), Localization::sharedInstance().localizedString("online_error_match_damaged"));
    picture("damaged-match-still-damaged");
    told->dismiss();
    advance(0.5);

    tapButton(*popup, 1);
    advance(0.5);
    EXPECT_FALSE(find<ErrorAlertView>()) << "the forfeit went through";
    EXPECT_FALSE(find<DamagedMatchAlertView>());
    EXPECT_FALSE(ann.game(matchID)) << "the forfeited match leaves the list";
    const auto service = std::static_pointer_cast<QuitRecordingService>(ann.service);
    EXPECT_EQ(service->ends, 0) << "no end made up from a board that was never read";
    ASSERT_TRUE(service->quitData);
    EXPECT_EQ(*service->quitData, damaged);
    std::optional<kit::TurnBasedMatch> seen;
    bob.service->loadMatch(matchID, [&](auto match, auto) { seen = match; });
    settle();
    ASSERT_TRUE(seen);
    const auto* annSeat = seen->participantForPlayer(ann.playerID());
    ASSERT_TRUE(annSeat);
    EXPECT_EQ(annSeat->matchOutcome, kit::MatchOutcome::Quit);
}

} // namespace
} // namespace velmora::test
