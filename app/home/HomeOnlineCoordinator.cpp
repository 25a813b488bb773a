/*
 * Runs the online flows started from the home screen: the matchmaker (after a sign-in when signed
 * out), the leaderboard with its sign-out, and the friend-request composer opened from a game-over
 * popup. It reaches the navigation stack through a weak pointer to the home screen, and it serves
 * as delegate for the screens it presents. shouldShowMatchmaker_ remembers a matchmaker asked for
 * while signed out; authenticationChanged presents it after a delay once signed in, and presenting
 * or signing out clears it. gameOverAlertView_ holds a hidden popup while the composer is up, and
 * the popup is shown again when the composer finishes. The coordinator must be owned by a shared
 * pointer, since it passes shared_from_this.
 */
#include "app/home/HomeOnlineCoordinator.h"

#include "app/home/GamesMenuViewController.h"
#include "core/services/Services.h"
#include "game_screen/gameover/GameOverAlertView.h"
#include "kit/foundation/RunLoop.h"
#include "kit/views/NavigationController.h"
#include "online/center/OnlineCenter.h"
#include "online/game/OnlineGame.h"
#include "online/game/OnlineGames.h"
#include "online/service/FriendRequestComposeViewController.h"
#include "online/service/LeaderboardViewController.h"
#include "online/service/VLMatchmakerViewController.h"
#include "ui/buttons/VLIconButton.h"
#include "ui/popups/ErrorAlertView.h"

#include <utility>

namespace velmora {

namespace {
// Keys the delayed matchmaker, so scheduling it again replaces any pending one.
constexpr const char* kMatchmakerPerformKey = "presentMatchmaker";

/// The player's own score among those loaded, if any.
std::optional<kit::LeaderboardScore> ownScore(const std::vector<kit::LeaderboardScore>& scores,
                                              const std::string& playerID) {
    // The first score with the player's ID wins; with none, the matchmaker gets no score.
    for (const auto& score : scores)
        if (score.playerID == playerID) return score;
    return std::nullopt;
}
} // namespace

// Weak, because the home screen owns this coordinator.
HomeOnlineCoordinator::HomeOnlineCoordinator(std::weak_ptr<GamesMenuViewController> home)
    : home_(std::move(home)) {}

HomeOnlineCoordinator::~HomeOnlineCoordinator() {
    // Cancels a matchmaker still waiting on its delay.
    kit::cancelAllPerforms(this);
}

std::shared_ptr<kit::NavigationController> HomeOnlineCoordinator::navigation() const {
    auto home = home_.lock();
    // Null when the home screen is gone or is not in a stack.
    auto* stack = home ? home->navigationController() : nullptr;
    if (!stack) return nullptr;
    return std::static_pointer_cast<kit::NavigationController>(stack->shared_from_this());
}

void HomeOnlineCoordinator::openMatchmaker(VLIconButton* sender, ErrorCompletion completion) {
    if (OnlineCenter::sharedInstance()->isAuthenticated()) {
        presentMatchmaker(std::move(completion));
        return;
    }
    // Signed out: the matchmaker follows the sign-in.
    shouldShowMatchmaker_ = true;
    // The spinner is not stopped here. On this path the completion is not kept, and the later
    // presentation passes none.
    if (sender) sender->setLoading(true);
    // With no stack, no sign-in is shown but the flag stays set.
    if (auto stack = navigation())
        OnlineCenter::sharedInstance()->authenticateLocalPlayerFromController(
            std::static_pointer_cast<kit::ViewController>(stack));
}

void HomeOnlineCoordinator::authenticationChanged() {
    // Does nothing unless signed in with a matchmaker waiting.
    if (!OnlineCenter::sharedInstance()->isAuthenticated() || !shouldShowMatchmaker_) return;
    std::weak_ptr<HomeOnlineCoordinator> weak = shared_from_this();
    // Cancelling first means repeated status changes lead to a single presentation after
    // kMatchmakerDelay.
    kit::cancelPerforms(this, kMatchmakerPerformKey);
    kit::performAfter(this, kMatchmakerPerformKey, kMatchmakerDelay, [weak] {
        if (auto flows = weak.lock()) flows->presentMatchmaker(nullptr);
    });
}

void HomeOnlineCoordinator::presentMatchmaker(ErrorCompletion completion) {
    // Cleared first, so later status changes do not reopen the matchmaker.
    shouldShowMatchmaker_ = false;
    const std::string localID = OnlineCenter::sharedInstance()->localPlayer().player.playerID;
    std::weak_ptr<HomeOnlineCoordinator> weak = shared_from_this();
    // The player's own score is loaded first. On error only the completion runs and no matchmaker
    // appears; on success the matchmaker is presented and the completion gets no error.
    OnlineCenter::sharedInstance()->scoresForPlayerIDs(
        {localID}, [weak, localID, completion](std::vector<kit::LeaderboardScore> scores,
                                               std::optional<kit::Error> error) {
            if (error) {
                if (completion) completion(error);
                return;
            }
            if (auto flows = weak.lock()) flows->presentMatchmakerWithScore(ownScore(scores, localID));
            if (completion) completion(std::nullopt);
        });
}

void HomeOnlineCoordinator::presentMatchmakerWithScore(const std::optional<kit::LeaderboardScore>& score) {
    auto stack = navigation();
    if (!stack) return;
    auto matchmaker =
        std::make_shared<VLMatchmakerViewController>(OnlineCenter::sharedInstance()->service(), score);
    matchmaker->setMatchmakerDelegate(
        std::static_pointer_cast<VLMatchmakerViewControllerDelegate>(shared_from_this()));
    stack->presentViewController(matchmaker, true);
}

void HomeOnlineCoordinator::turnBasedMatchmakerViewControllerDidFindMatch(VLMatchmakerViewController& matchmaker,
                                                                          const kit::TurnBasedMatch& match) {
    // The found match is added to the online catalog; a catalog that is not OnlineGames ends the
    // flow.
    matchmaker.dismissViewControllerAnimated(true);
    auto games = std::dynamic_pointer_cast<OnlineGames>(OnlineCenter::sharedInstance()->catalog());
    if (!games) return;
    std::weak_ptr<GamesMenuViewController> home = home_;
    games->addGame(match, [home](std::shared_ptr<OnlineGame> game, std::optional<kit::Error> error) {
        if (error || !game) return ErrorAlertView::show(error);
        // A game just made from the match opens without another update.
        if (auto screen = home.lock()) screen->pushNewGameFromCellReloadGameAnimated(game, nullptr, false, true);
    });
}

void HomeOnlineCoordinator::turnBasedMatchmakerViewControllerWasCancelled(VLMatchmakerViewController& matchmaker) {
    matchmaker.dismissViewControllerAnimated(true);
}

void HomeOnlineCoordinator::matchmakerDidFail(VLMatchmakerViewController& matchmaker,
                                              const kit::Error& error) {
    matchmaker.dismissViewControllerAnimated(true);
    // A match that could not be made is said, not dropped in silence.
    ErrorAlertView::show(error);
}

void HomeOnlineCoordinator::presentLeaderboard() {
    auto stack = navigation();
    if (!stack) return;
    auto online = OnlineCenter::sharedInstance();
    // Signed out since (the button stays): the sign-in comes first.
    if (!online->isAuthenticated())
        return online->authenticateLocalPlayerFromController(
            std::static_pointer_cast<kit::ViewController>(stack));
    // The leaderboard shown is the one named by the centre's elo leaderboard ID.
    auto leaderboard =
        std::make_shared<LeaderboardViewController>(online->service(), online->eloLeaderboardID());
    leaderboard->setLeaderboardDelegate(shared_from_this());
    stack->presentViewController(leaderboard, true);
}

void HomeOnlineCoordinator::gameCenterViewControllerDidFinish(LeaderboardViewController& leaderboard) {
    leaderboard.dismissViewControllerAnimated(true);
}

void HomeOnlineCoordinator::leaderboardDidAskToSignOut(LeaderboardViewController& leaderboard,
                                                       bool switchAccount) {
    // A matchmaker still waiting is dropped.
    shouldShowMatchmaker_ = false;
    // Signed out once the leaderboard has gone, so the sign-in screen can take its place.
    std::weak_ptr<HomeOnlineCoordinator> weak = shared_from_this();
    leaderboard.dismissViewControllerAnimated(true, [weak, switchAccount] {
        auto flows = weak.lock();
        if (!flows) return;
        // Only an account switch gets a presenter; a plain sign-out passes none. Errors from
        // either show an alert.
        auto presenter =
            switchAccount ? std::static_pointer_cast<kit::ViewController>(flows->navigation()) : nullptr;
        OnlineCenter::sharedInstance()->signOut(presenter, [](std::optional<kit::Error> error) {
            if (error) ErrorAlertView::show(error);
        });
    });
}

void HomeOnlineCoordinator::sendFriendRequestForAlert(GameOverAlertView& alert) {
    // If anything is missing (not an online game, no opponent, no composer of this type, or no
    // stack), the popup just closes.
    auto online = std::dynamic_pointer_cast<OnlineGame>(alert.game());
    auto stack = navigation();
    auto opponent = online ? online->opponent() : nullptr;
    auto composer =
        opponent ? OnlineCenter::sharedInstance()->sendFriendRequestWithIdentifier(opponent->playerID()) : nullptr;
    auto friendRequest = std::dynamic_pointer_cast<FriendRequestComposeViewController>(composer);
    if (!friendRequest || !stack) {
        alert.dismiss();
        return;
    }
    // The popup is hidden, not dismissed, and kept until the composer finishes.
    alert.hide();
    gameOverAlertView_ = std::static_pointer_cast<GameOverAlertView>(alert.shared_from_this());
    friendRequest->setComposeDelegate(shared_from_this());
    stack->presentViewController(friendRequest, true);
}

void HomeOnlineCoordinator::friendRequestComposeViewControllerDidFinish(FriendRequestComposeViewController& composer) {
    composer.dismissViewControllerAnimated(true);
    // The member is cleared as the popup is taken, so a second finish shows nothing.
    if (auto alert = std::exchange(gameOverAlertView_, nullptr)) alert->show();
}

} // namespace velmora
