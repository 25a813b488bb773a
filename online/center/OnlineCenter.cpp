/*
 * Keeps the program's sign-in state and its list of online games in step with one match service.
 * setup registers the centre as listener and starts authentication; the answer either asks for a
 * sign-in screen or reports a failure, and unreachable failures show the last-seen list and
 * schedule retries with back-off. A successful sign-in arrives as an authentication notification,
 * which clears the offline state and loads every match through the catalog; store and game changes
 * then keep the list on disk, debounced. Loads are numbered: loadGeneration_, answersAwaited_ and
 * signedOutAtGeneration_ together decide which answers still count and when loading ends. setup
 * must run after the centre is owned by a shared pointer, since every callback holds it through
 * weak_from_this.
 */
#include "online/center/OnlineCenter.h"

#include "core/rating/ELOEngine.h"
#include "core/services/Services.h"
#include "core/store/GameStore.h"
#include "game_screen/screens/OnlineMatchGame.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/DeploymentSettings.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/RunLoop.h"
#include "kit/gamekit/MatchServiceError.h"
#include "kit/views/ViewController.h"
#include "online/center/MatchServiceFactory.h"
#include "online/center/OnlineMatchService.h"
#include "online/game/OnlineGames.h"
#include "online/game/ReplayStoreTransfer.h"
#include "online/replay/ReplayStore.h"
#include "online/service/OnlineServiceScreens.h"
#include "ui/popups/ErrorAlertView.h"
#include "ui/popups/ErrorText.h"

#include <set>

namespace velmora {

namespace {

// Keys naming this centre's delayed tasks, so each kind can be cancelled or replaced without
// touching the others.
constexpr const char* kSignInRetryKey = "signInRetry";
constexpr const char* kKeepLastSeenKey = "keepLastSeen";
constexpr const char* kShowLastSeenKey = "showLastSeen";
// Changes come in bursts (a load answers match by match): kept once they settle.
constexpr double kKeepLastSeenDelay = 0.5;

// The first participant whose ID differs from the local one; null when the list is empty or every
// participant has the local ID.
const kit::Participant* opponentOf(const kit::TurnBasedMatch& match, const std::string& localID) {
    for (const auto& participant : match.participants)
        if (participant.playerID != localID) return &participant;
    return nullptr;
}

// Any participant's last turn is older than the time-out.
bool isTimeoutPassed(const kit::TurnBasedMatch& match, double timeout, double now) {
    // Participants with no recorded last turn never count, so a match where nobody has a
    // lastTurnDate is never stale.
    for (const auto& participant : match.participants)
        if (participant.lastTurnDate && now - *participant.lastTurnDate > timeout) return true;
    return false;
}

} // namespace

std::shared_ptr<OnlineCenter> OnlineCenter::sharedInstance() {
    return Services::shared<OnlineCenter>([] {
        const auto leaderboard = kit::DeploymentSettings::sharedInstance().string("eloLeaderboardId", "velmora.elo");
        auto service = OnlineMatchService::sharedInstance();
        auto replays = std::make_shared<ReplayStoreTransfer>(ReplayStore::sharedInstance());
        auto games =
            std::make_shared<OnlineGames>(Services::gameStore(), OnlineGameContext{service, {}, replays, {}});
        // The catalog and the centre need each other: the catalog is built first and learns of the
        // centre through setCenter once it exists.
        auto center = std::make_shared<OnlineCenter>(service, games, leaderboard);
        center->setLastSeenMatches(
            std::make_shared<LastSeenMatches>(kit::Paths::data() / LastSeenMatches::kFileName));
        games->setCenter(center);
        OnlineServiceScreens::install(*center);
        return center;
    });
}

OnlineCenter::OnlineCenter(std::shared_ptr<kit::MatchService> service,
                           std::shared_ptr<OnlineGameCatalog> catalog, std::string eloLeaderboardID)
    : service_(std::move(service))
    , catalog_(std::move(catalog))
    , eloLeaderboardID_(std::move(eloLeaderboardID)) {
    // Only authentication changes posted by this centre's own service reach authenticationChanged.
    authenticationObservation_ = kit::NotificationCenter::sharedInstance().addObserver(
        kit::MatchService::kAuthenticationDidChangeNotification, service_.get(),
        [this](const kit::Notification&) { authenticationChanged(); });
    auto& notifications = kit::NotificationCenter::sharedInstance();
    // Posts from any sender of either name ask for the list to be kept; keepLastSeenGamesSoon
    // folds a burst of them into one write.
    for (const char* change : {GameStore::kValueChanged, OnlineMatchGame::kDidUpdateNotification})
        listObservations_.push_back(
            notifications.addObserver(change, nullptr, [this](const kit::Notification&) { keepLastSeenGamesSoon(); }));
}

// Drops every delayed task still owned by this centre, so no retry, keep or grace check is left
// scheduled for it.
OnlineCenter::~OnlineCenter() { kit::cancelAllPerforms(this); }

void OnlineCenter::setOnlineStatus(OnlineStatus status) {
    // Setting the same status again posts nothing, so observers hear only real changes.
    if (status == onlineStatus_) return;
    onlineStatus_ = status;
    kit::NotificationCenter::sharedInstance().post(kStatusDidChangeNotification, this);
}

void OnlineCenter::setLoadingGames(bool loading) {
    if (loading == loadingGames_) return;
    loadingGames_ = loading;
    kit::NotificationCenter::sharedInstance().post(kLoadingDidChangeNotification, this);
    // A finished load makes the list complete; keepLastSeenGames refuses while loading, so this is
    // the point at which it can be written.
    if (!loading) keepLastSeenGamesSoon();
}

std::string OnlineCenter::localPlayerID() const {
    // The signed-in player wins; otherwise the player of the shown last-seen list; otherwise
    // empty.
    if (isAuthenticated()) return localPlayer().player.playerID;
    return lastSeenPlayer_ ? lastSeenPlayer_->playerID : std::string();
}

bool OnlineCenter::isLocalPlayer(const std::optional<std::string>& playerID) const {
    const auto local = localPlayerID();
    // An empty local ID matches nothing, so with no one signed in and no last-seen list, every ID,
    // even an empty one, counts as someone else.
    return playerID && !local.empty() && *playerID == local;
}

// Sign-in ---------------------------------------------------------------------------------------------

void OnlineCenter::setup() {
    // weak_from_this is empty until a shared pointer owns the centre, which is why this work is
    // here and not in the constructor.
    service_->registerListener(weak_from_this());
    setOnlineStatus(OnlineStatusSettingUp);
    startAuthentication();
    std::weak_ptr<OnlineCenter> weak = weak_from_this();
    // Covers a sign-in that neither succeeds nor fails. If it is still pending after the grace
    // period, the kept list is shown; authenticationChanged cancels this on success.
    kit::performAfter(this, kShowLastSeenKey, kLastSeenGrace, [weak] {
        auto self = weak.lock();
        if (self && !self->isAuthenticated() && self->onlineStatus_ == OnlineStatusSettingUp)
            self->showLastSeenGames();
    });
}

void OnlineCenter::startAuthentication() {
    std::weak_ptr<OnlineCenter> weak = weak_from_this();
    service_->authenticate(
        [weak](std::optional<kit::SignInRequest> request, std::optional<kit::Error> error) {
            if (auto self = weak.lock()) self->authenticationAnswered(request, error);
        });
}

void OnlineCenter::authenticationAnswered(std::optional<kit::SignInRequest> request,
                                          std::optional<kit::Error> error) {
    // The service wants credentials from the player, so any last-seen list is dropped and the
    // sign-in screen takes its place.
    if (request) {
        // The kept sign-in is gone: its games wait for the player to sign in again.
        dropLastSeenGames();
        // Without an installed factory the screen is null, and presentAuthenticationViewController
        // then presents nothing.
        setAuthenticationViewController(signInScreenFactory_ ? signInScreenFactory_(*this) : nullptr);
        setOnlineStatus(OnlineStatusAuthenticationPending);
        return;
    }
    // An answer with neither request nor error changes nothing here, and neither does a late error
    // once signed in; success itself comes through the authentication notification.
    if (!error || isAuthenticated()) return;
    if (kit::isMatchServiceError(*error, kit::MatchServiceErrorCode::Cancelled)) {
        // A cancel before any sign-in screen was shown becomes Cancelled; once the screen has been
        // presented, a cancel leaves the status as it was.
        if (!authenticationAlreadyShown_) setOnlineStatus(OnlineStatusCancelled);
        return;
    }
    // Any other failure must not leave the status "setting up" for ever: the player is signed out,
    // sees why where they asked, and asking again retries.
    kit::logWarning("Velmora Online sign-in failed: " + error->message);
    signInError_ = error;
    authenticationScreen_.reset();
    setOnlineStatus(OnlineStatusSignInFailed);
    // Errors other than unreachable show an alert (only with a live presenter) and schedule no
    // retry; the player must ask again.
    if (!ErrorText::isUnreachable(*error)) return showSignInError();
    // Called on each unreachable failure, but showLastSeenGames returns early once lastSeenPlayer_
    // is set, so games are never added twice.
    showLastSeenGames();
    // Told once, not at each try; again when the player asks to sign in.
    if (!toldUnreachable_) tellUnreachable();
    toldUnreachable_ = true;
    // Every unreachable failure schedules one more try; the back-off supplies a new delay each
    // time until stopRetryingSignIn resets it.
    retrySignInLater();
}

void OnlineCenter::tellUnreachable() {
    auto popup = std::make_shared<ErrorAlertView>(signInError_);
    popup->show();
    // Held weakly: if the popup has already gone, dismissUnreachablePopup finds nothing to
    // dismiss.
    unreachablePopup_ = popup;
}

void OnlineCenter::dismissUnreachablePopup() {
    if (auto popup = unreachablePopup_.lock()) popup->dismiss();
    unreachablePopup_.reset();
}

void OnlineCenter::showSignInError() {
    // Needs both an error and a live presenter; a failure while no screen asked to sign in shows
    // nothing.
    if (signInError_ && presentingViewController_.lock()) ErrorAlertView::show(signInError_);
}

// Kept turns wait for a sign-in: once the service answers, the sign-in lists the games, and each game
// sends its outbox.
void OnlineCenter::retrySignInLater() {
    const double delay = signInRetryBackoff_.takeDelay();
    // Cancelling first keeps at most one retry pending, even when failures overlap.
    kit::cancelPerforms(this, kSignInRetryKey);
    std::weak_ptr<OnlineCenter> weak = weak_from_this();
    kit::performAfter(this, kSignInRetryKey, delay, [weak] {
        auto self = weak.lock();
        // The retry runs only while the status is still SignInFailed. A success, or the player
        // asking again (status back to SettingUp), makes it do nothing.
        if (!self || self->isAuthenticated() || self->onlineStatus_ != OnlineStatusSignInFailed) return;
        self->startAuthentication();
    });
}

void OnlineCenter::stopRetryingSignIn() {
    kit::cancelPerforms(this, kSignInRetryKey);
    // The next outage starts again from the back-off's first delay, and its popup is shown again.
    signInRetryBackoff_.reset();
    toldUnreachable_ = false;
}

// The games kept on this computer, listed as they were last seen while nothing can be read: the
// player sees the games and the turns that wait, not an empty list. Only the kept sign-in's own list.
void OnlineCenter::showLastSeenGames() {
    // Nothing without a store, and nothing when a last-seen list is already shown.
    if (!lastSeen_ || lastSeenPlayer_) return;
    auto list = lastSeen_->read();
    // A missing or damaged file shows nothing, and so does a list kept while the setting pointed
    // at another service location.
    if (!list || list->location != service_->location()) return;
    // From here localPlayerID answers with the kept player, and isShowingLastSeenGames reports
    // true.
    lastSeenPlayer_ = list->localPlayer;
    for (const auto& match : list->matches)
        catalog_->addLastSeenGame(match, list->players);
}

void OnlineCenter::dropLastSeenGames() {
    if (!lastSeenPlayer_) return;
    lastSeenPlayer_.reset();
    // With an empty set of IDs to keep, no game stays in the catalog, last-seen or not.
    catalog_->keepOnlyMatchIDs({});
}

void OnlineCenter::keepLastSeenGamesSoon() {
    // Writes only while signed in, so a list shown from the file is never written back as if it
    // had been loaded.
    if (!lastSeen_ || !isAuthenticated()) return;
    std::weak_ptr<OnlineCenter> weak = weak_from_this();
    // Cancel-then-schedule debounces: ten changes 0.1 s apart push the write back each time,
    // leaving one write 0.5 s after the last change.
    kit::cancelPerforms(this, kKeepLastSeenKey);
    kit::performAfter(this, kKeepLastSeenKey, kKeepLastSeenDelay, [weak] {
        if (auto self = weak.lock()) self->keepLastSeenGames();
    });
}

void OnlineCenter::keepLastSeenGames() {
    // A list still loading is not the list: it is kept once every match has answered.
    if (!lastSeen_ || !isAuthenticated() || loadingGames_) return;
    // The service location goes into the list so that showLastSeenGames can reject it after the
    // setting changes.
    LastSeenList list{service_->location(), localPlayer().player, catalog_->matchesShown(),
                      catalog_->playersShown()};
    // A failed write is only logged; sign-in and play go on without the kept list.
    if (auto kept = lastSeen_->keep(list); !kept)
        kit::logWarning("Velmora Online: the games are not kept for a start offline: " + kept.error().message);
}

void OnlineCenter::authenticationChanged() {
    // Any notification that finds the player not authenticated is handled as a sign-out.
    if (!isAuthenticated()) return signedOut();
    kit::cancelPerforms(this, kShowLastSeenKey);
    dismissUnreachablePopup();
    // The catalog is not cleared here: the load below prunes last-seen games that are not in the
    // real list through keepOnlyMatchIDs.
    lastSeenPlayer_.reset();
    stopRetryingSignIn();
    signInError_.reset();
    setOnlineStatus(OnlineStatusAuthenticated);
    authenticationScreen_.reset();
    // Each failed match or load is only logged; the catalog keeps what it has.
    loadExistingGames([](std::optional<kit::TurnBasedMatch>, std::optional<kit::Error> error) {
        if (error) kit::logWarning(error->message);
    });
}

void OnlineCenter::signOut(const std::shared_ptr<kit::ViewController>& signInPresenter,
                           std::function<void(std::optional<kit::Error>)> completion) {
    // The presenter is remembered so that a sign-in screen set later is presented on it at once.
    // Clearing authenticationAlreadyShown_ lets a cancel of the next sign-in count as Cancelled.
    presentingViewController_ = signInPresenter;
    authenticationAlreadyShown_ = false;
    service_->signOut(std::move(completion));
}

// Another account may sign in next: nothing of this one stays in the list, and a load still on its
// way is not taken.
void OnlineCenter::signedOut() {
    kit::cancelPerforms(this, kKeepLastSeenKey);
    kit::cancelPerforms(this, kShowLastSeenKey);
    if (lastSeen_) lastSeen_->forget();
    lastSeenPlayer_.reset();
    // Every load numbered up to now is ignored when it answers. Example: loads 3 and 4 pending at
    // sign-out set this to 4, so both answers are dropped, and the next load is 5.
    signedOutAtGeneration_ = loadGeneration_;
    // Answers of dropped loads never decrement the count, so it is cleared here to let loading
    // end.
    answersAwaited_ = 0;
    // The keep this triggers is refused because the player is no longer authenticated, and the
    // pending keep was already cancelled above.
    setLoadingGames(false);
    authenticationScreen_.reset();
    catalog_->keepOnlyMatchIDs({});
    setOnlineStatus(OnlineStatusSettingUp);
}

void OnlineCenter::authenticateLocalPlayerFromController(
    const std::shared_ptr<kit::ViewController>& controller) {
    // Nothing to do when already signed in or when there is no screen to present from.
    if (isAuthenticated() || !controller) return;
    presentingViewController_ = controller;
    // After a failure or cancel, asking starts a fresh attempt. The unreachable popup may show
    // again because the player asked.
    if (onlineStatus_ == OnlineStatusSignInFailed || onlineStatus_ == OnlineStatusCancelled) {
        authenticationAlreadyShown_ = false;
        toldUnreachable_ = false;
        setOnlineStatus(OnlineStatusSettingUp);
        startAuthentication();
        return;
    }
    // Otherwise a sign-in screen that is already waiting is presented on this controller.
    presentAuthenticationViewController();
}

void OnlineCenter::setAuthenticationViewController(std::shared_ptr<kit::ViewController> controller) {
    authenticationScreen_ = std::move(controller);
    presentAuthenticationViewController();
}

void OnlineCenter::setPresentingViewController(const std::shared_ptr<kit::ViewController>& controller) {
    presentingViewController_ = controller;
    presentAuthenticationViewController();
}

std::shared_ptr<kit::ViewController>
OnlineCenter::sendFriendRequestWithIdentifier(const std::optional<std::string>& playerID) {
    // The local-player check comes last; it compares with localPlayerID, which may be the
    // last-seen player, though isAuthenticated already required a sign-in.
    if (!playerID || playerID->empty() || !composerFactory_ || !isAuthenticated() || isLocalPlayer(playerID))
        return nullptr;
    return composerFactory_(*this, *playerID);
}

void OnlineCenter::presentAuthenticationViewController() {
    auto presenter = presentingViewController_.lock();
    // Needs both a screen and a live presenter. The screen stays in authenticationScreen_, so a
    // presenter set later still shows it.
    if (!authenticationScreen_ || !presenter) return;
    kit::NotificationCenter::sharedInstance().post(kWillPresentAuthenticationViewControllerNotification);
    // Marked before presenting, so a cancel from this screen leaves the status as it is.
    authenticationAlreadyShown_ = true;
    presenter->presentViewController(authenticationScreen_, true);
}

// Matches ---------------------------------------------------------------------------------------------

void OnlineCenter::loadExistingGames(GameCallback callback) {
    setLoadingGames(true);
    // Each load gets a new number; only the latest one may end loading or set answersAwaited_.
    const auto generation = ++loadGeneration_;
    std::weak_ptr<OnlineCenter> weak = weak_from_this();
    service_->loadMatches([weak, generation, callback](std::vector<kit::TurnBasedMatch> matches,
                                                       std::optional<kit::Error> error) {
        auto self = weak.lock();
        // Loads started before a sign-out belong to the account that left.
        if (!self || generation <= self->signedOutAtGeneration_) return;
        if (error) {
            // The known games stay as they are.
            if (generation == self->loadGeneration_) self->setLoadingGames(false);
            if (callback) callback(std::nullopt, error);
            return;
        }
        std::set<std::string> matchIDs;
        for (const auto& match : matches)
            matchIDs.insert(match.matchID);
        // One answer is awaited per match; an empty list ends loading at once, since no answer
        // will come.
        if (generation == self->loadGeneration_) self->answersAwaited_ = matches.size();
        if (matches.empty() && generation == self->loadGeneration_) self->setLoadingGames(false);
        for (const auto& match : matches) {
            self->catalog_->addGameFromMatch(
                match, [weak, generation, callback](std::optional<kit::TurnBasedMatch> game,
                                                    std::optional<kit::Error> error) {
                    if (auto self = weak.lock()) self->gameAnswered(generation, game, error, callback);
                });
        }
        // Runs right after the adds are started: games absent from this load's list, last-seen
        // ones included, leave the catalog.
        self->catalog_->keepOnlyMatchIDs(matchIDs);
    });
}

void OnlineCenter::gameAnswered(std::uint64_t generation, std::optional<kit::TurnBasedMatch> match,
                                std::optional<kit::Error> error, const GameCallback& callback) {
    // Loading ends when every match of the latest load has answered, not at the first.
    if (generation == loadGeneration_ && answersAwaited_ > 0 && --answersAwaited_ == 0)
        setLoadingGames(false);
    // A dropped stale invitation never reaches the callback, so callers hear only of games kept.
    if (match && !error && dropStaleInvitation(*match)) return;
    if (callback) callback(match, error);
}

bool OnlineCenter::dropStaleInvitation(const kit::TurnBasedMatch& match) {
    if (!isAuthenticated()) return false;
    const auto localID = localPlayer().player.playerID;
    const auto* local = match.participantForPlayer(localID);
    const auto* opponent = opponentOf(match, localID);
    // An injected clock takes the place of the wall clock; kInviteTimeout is compared in the same
    // units as lastTurnDate.
    const double now = now_ ? now_() : kit::Clock::wallTime();
    if (!isTimeoutPassed(match, kInviteTimeout, now)) return false;
    // The opponent never answered the local player's invitation: the local side quits, then
    // removes the match.
    if (opponent && opponent->status == kit::ParticipantStatus::Invited) {
        quitAndRemove(match);
        return true;
    }
    // The local player never answered an invitation: it is declined, then removed. The game leaves
    // the catalog only after both succeed.
    if (local && local->status == kit::ParticipantStatus::Invited) {
        std::weak_ptr<OnlineCenter> weak = weak_from_this();
        service_->declineInvite(
            match, [weak](std::optional<kit::TurnBasedMatch> declined, std::optional<kit::Error> error) {
                auto self = weak.lock();
                // A failed decline is logged with the service's message, or a fixed text when
                // there is none, and the game stays listed.
                if (!self || !declined) return kit::logWarning(error ? error->message : "decline failed");
                self->service_->remove(*declined,
                                       [weak, matchID = declined->matchID](std::optional<kit::Error> error) {
                                           if (error) return kit::logWarning(error->message);
                                           if (auto self = weak.lock())
                                               self->catalog_->removeGameForMatchID(matchID);
                                       });
            });
        // Reported as handled at once, before the decline answers.
        return true;
    }
    // Stale by time, but nobody is still only invited, so the match stays.
    return false;
}

// The service removes only a match that is over for the player, so an unanswered one is quit first.
void OnlineCenter::quitAndRemove(const kit::TurnBasedMatch& match) {
    std::weak_ptr<OnlineCenter> weak = weak_from_this();
    // Shared by both quit paths: after a successful quit the match is removed, and after a
    // successful remove it leaves the catalog.
    auto removeQuit = [weak](std::optional<kit::TurnBasedMatch> quit, std::optional<kit::Error> error) {
        auto self = weak.lock();
        if (!self || !quit) return kit::logWarning(error ? error->message : "quit failed");
        self->service_->remove(*quit, [weak, matchID = quit->matchID](std::optional<kit::Error> error) {
            if (error) return kit::logWarning(error->message);
            if (auto self = weak.lock()) self->catalog_->removeGameForMatchID(matchID);
        });
    };
    const auto* current = match.currentParticipant();
    // On the local player's turn, the quit must hand the turn to everyone else, with the default
    // turn timeout and the match data unchanged; otherwise it quits out of turn.
    if (current && isLocalPlayer(current->playerID)) {
        std::vector<kit::Participant> next;
        for (const auto& participant : match.participants)
            if (!isLocalPlayer(participant.playerID)) next.push_back(participant);
        service_->participantQuitInTurn(match, kit::MatchOutcome::Quit, next, kDefaultTurnTimeout,
                                        match.matchData, removeQuit);
    } else {
        service_->participantQuitOutOfTurn(match, kit::MatchOutcome::Quit, removeQuit);
    }
}

void OnlineCenter::showGame(const std::string& matchID) {
    // Without an installed handler, opening a game does nothing.
    if (showGame_) showGame_(matchID);
}

// Events ----------------------------------------------------------------------------------------------

void OnlineCenter::receivedTurnEventForMatch(const std::string&, const kit::TurnBasedMatch& match,
                                             bool didBecomeActive) {
    std::weak_ptr<OnlineCenter> weak = weak_from_this();
    // A known match is refreshed and then opened if the event made it active; an unknown one
    // triggers a full reload.
    if (catalog_->hasGameForMatchID(match.matchID)) {
        catalog_->updateGameForMatchID(match.matchID,
                                       [weak, didBecomeActive](std::optional<kit::TurnBasedMatch> game,
                                                               std::optional<kit::Error> error) {
                                           auto self = weak.lock();
                                           if (self && game && !error && didBecomeActive)
                                               self->showGame(game->matchID);
                                       });
        return;
    }
    loadExistingGames([weak, didBecomeActive, matchID = match.matchID](
                          std::optional<kit::TurnBasedMatch> game, std::optional<kit::Error>) {
        auto self = weak.lock();
        // The load's callback fires once per answered match, so only the event's own match is
        // opened.
        if (self && game && game->matchID == matchID && didBecomeActive) self->showGame(matchID);
    });
}

void OnlineCenter::matchEnded(const std::string&, const kit::TurnBasedMatch& match) {
    // An ended match the catalog does not know is ignored; no load is started for it.
    if (catalog_->hasGameForMatchID(match.matchID)) catalog_->updateGameForMatchID(match.matchID, nullptr);
}

void OnlineCenter::didAcceptInvite(const std::string&, const kit::MatchInvite& invite) {
    kit::logInfo("did accept invite: " + invite.matchID);
    std::weak_ptr<OnlineCenter> weak = weak_from_this();
    // The lookup's error is ignored, and only a match already in the catalog is refreshed.
    service_->matchForInvite(invite,
                             [weak](std::optional<kit::TurnBasedMatch> match, std::optional<kit::Error>) {
                                 auto self = weak.lock();
                                 if (self && match && self->catalog_->hasGameForMatchID(match->matchID))
                                     self->catalog_->updateGameForMatchID(match->matchID, nullptr);
                             });
}

// Scores ----------------------------------------------------------------------------------------------

kit::LeaderboardQuery
OnlineCenter::eloLeaderboardForPlayerIDs(const std::vector<std::string>& playerIDs) const {
    // This query is always friends-only and all-time, over the given player IDs.
    return {eloLeaderboardID_, playerIDs, kit::LeaderboardPlayerScope::FriendsOnly,
            kit::LeaderboardTimeScope::AllTime};
}

void OnlineCenter::scoresForPlayerIDs(const std::vector<std::string>& playerIDs, ScoresCallback completion) {
    // Without a completion, no scores are requested at all.
    if (!completion) return;
    service_->loadScores(eloLeaderboardForPlayerIDs(playerIDs), std::move(completion));
}

} // namespace velmora
