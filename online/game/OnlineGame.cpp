#include "online/game/OnlineGame.h"

#include "core/game/Gameboard.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/NotificationCenter.h"
#include "online/center/OnlineCenter.h"
#include "online/game/OnlineGameRuler.h"
#include "online/game/OnlineInvitations.h"
#include "online/game/OnlineMatchEnding.h"

namespace velmora {

std::shared_ptr<OnlineGame> OnlineGame::make(const kit::TurnBasedMatch& match, OnlineGameContext context) {
    auto game = std::make_shared<OnlineGame>();
    game->context_ = std::move(context);
    game->match_ = match;
    game->setupFromScratch();
    return game;
}

void OnlineGame::setupFromScratch() {
    setOptions(GameModeOnline, false, 0, 0.4);
    setCreatedAt(kit::Date{match_.creationDate});
    setGameboard(Gameboard::make());
    auto ruler = std::make_shared<OnlineGameRuler>();
    setRuler(ruler);
    const std::string local = localPlayerID();
    for (std::uint64_t turn = 0; turn < 2; ++turn) {
        auto player =
            Player::make<OnlinePlayer>(turn, ruler->standardPlayCountByTurn(), ruler->maxPlayCountByTurn());
        player->setLocalPlayerID(local);
        turn == 0 ? setPlayer1(player) : setPlayer2(player);
    }
    // The service seats the creator first; an invitation seen before its first turn has no match data
    // to name the creator yet.
    const auto* creatorSeat = match_.participants.empty() ? nullptr : &match_.participants.front();
    setCreatorID(creatorSeat && creatorSeat->playerID ? *creatorSeat->playerID : local);
    setup();
    if (auto opponentSeat = participantOf(opponent());
        opponentSeat && opponentSeat->status == kit::ParticipantStatus::Matching)
        ruler->setAutoMatched(true);
}

std::shared_ptr<OnlineGame> OnlineGame::self() {
    return std::static_pointer_cast<OnlineGame>(shared_from_this());
}

std::weak_ptr<OnlineGame> OnlineGame::weakSelf() {
    return self();
}

kit::MatchService::MatchCompletion OnlineGame::takeMatchThen(ErrorCallback failed, MatchTaken then) {
    return [weak = weakSelf(), failed = std::move(failed), then = std::move(then)](
               std::optional<kit::TurnBasedMatch> match, std::optional<kit::Error> error) {
        auto game = weak.lock();
        if (!game) return;
        if (error || !match) return callIfGiven(failed, error ? error : onlineUnavailable("The match"));
        game->setMatch(*match);
        then(*game, *match);
    };
}

// Players and seats -------------------------------------------------------------------------------------

std::shared_ptr<OnlinePlayer> OnlineGame::onlinePlayer1() const {
    return std::dynamic_pointer_cast<OnlinePlayer>(player1());
}

std::shared_ptr<OnlinePlayer> OnlineGame::onlinePlayer2() const {
    return std::dynamic_pointer_cast<OnlinePlayer>(player2());
}

std::shared_ptr<OnlinePlayer> OnlineGame::currentOnlinePlayer() const {
    return std::dynamic_pointer_cast<OnlinePlayer>(currentPlayer());
}

std::shared_ptr<OnlinePlayer> OnlineGame::otherOnlinePlayer() const {
    return std::dynamic_pointer_cast<OnlinePlayer>(otherPlayer());
}

std::shared_ptr<OnlineGameRuler> OnlineGame::onlineRuler() const {
    return std::dynamic_pointer_cast<OnlineGameRuler>(ruler());
}

std::string OnlineGame::localPlayerID() const {
    if (!context_.service) return {};
    const auto local = context_.service->localPlayer();
    if (local.isAuthenticated) return local.player.playerID;
    // Listed as last seen while the service cannot be reached: still the player's own side.
    auto center = context_.center.lock();
    return center ? center->localPlayerID() : std::string();
}

std::optional<kit::Participant> OnlineGame::localParticipant() const {
    const auto* participant = match_.participantForPlayer(localPlayerID());
    return participant ? std::optional(*participant) : std::nullopt;
}

std::shared_ptr<OnlinePlayer> OnlineGame::localPlayer() const {
    auto first = onlinePlayer1();
    const auto local = localParticipant();
    return first && local && first->playerID() == local->playerID ? first : onlinePlayer2();
}

std::shared_ptr<OnlinePlayer> OnlineGame::opponent() const {
    return localPlayer() == onlinePlayer1() ? onlinePlayer2() : onlinePlayer1();
}

std::optional<kit::Participant> OnlineGame::participantOf(const std::shared_ptr<OnlinePlayer>& player) {
    return player ? player->participant() : std::nullopt;
}

void OnlineGame::setCreatorID(std::string creatorID) {
    creatorID_ = std::move(creatorID);
    document_.updateUploaded();
    refreshParticipants(nullptr);
}

void OnlineGame::refreshParticipants(ErrorCallback completion) {
    auto first = onlinePlayer1();
    auto second = onlinePlayer2();
    if (!first || !second || match_.participants.empty()) return callIfGiven(completion, std::nullopt);
    // Seated again from the creator each time: a seat that waited for an automatic opponent has one now.
    OnlinePlayer::setParticipantsWithCreatorID(match_.participants, creatorID_, *first, *second);
    first->setPhotoCache(context_.photos);
    second->setPhotoCache(context_.photos);
    OnlinePlayer::setParticipantsForPlayers(match_.participants, {first, second}, context_.service,
                                            std::move(completion));
}

void OnlineGame::takeListedPhotoVersions(const kit::TurnBasedMatch& listed) {
    for (const auto& participant : listed.participants)
        for (const auto& player : {onlinePlayer1(), onlinePlayer2()})
            if (player) player->takeListedPhotoVersion(participant);
}

std::shared_ptr<kit::ViewController> OnlineGame::friendRequestComposer() const {
    auto center = context_.center.lock();
    auto other = opponent();
    if (!center || !other) return nullptr;
    return center->sendFriendRequestWithIdentifier(other->playerID());
}

// The match's life cycle, done by the game's parts ----------------------------------------------------

std::optional<kit::Error> OnlineGame::updateWithMatchData(const kit::Data& data) {
    auto contents = document_.readContents(match_, data);
    if (!contents) return contents.error();
    document_.takeContents(std::move(*contents), std::nullopt);
    return std::nullopt;
}

void OnlineGame::saveToMatch(bool endOfTurn, SaveCompletion completion) const {
    auto game =
        std::const_pointer_cast<OnlineGame>(std::static_pointer_cast<const OnlineGame>(shared_from_this()));
    game->save(endOfTurn ? SaveKind::EndOfTurn : SaveKind::MidTurn, std::move(completion));
}

void OnlineGame::endWithCompletion(ErrorCallback completion) {
    OnlineMatchEnding::endWithCompletion(*this, std::move(completion));
}

void OnlineGame::forfeit(ErrorCallback completion) {
    forfeitWithOutcomeRemoveUpdateCompletion(kit::MatchOutcome::Quit, AfterEnd::RemoveGame,
                                             BeforeForfeit::ReadMatch, std::move(completion));
}

void OnlineGame::forfeitWithOutcomeRemoveUpdateCompletion(kit::MatchOutcome outcome, AfterEnd after,
                                                          BeforeForfeit before, ErrorCallback completion) {
    OnlineForfeit::forfeitWithOutcomeRemoveUpdateCompletion(*this, outcome, after, before,
                                                            std::move(completion));
}

void OnlineGame::forfeitWithoutUpdateWithOutcomeRemoveCompletion(kit::MatchOutcome outcome, AfterEnd after,
                                                                 ErrorCallback completion) {
    OnlineForfeit::forfeitWithoutUpdateWithOutcomeRemoveCompletion(*this, outcome, after,
                                                                   std::move(completion));
}

void OnlineGame::acceptInvite(ErrorCallback completion) {
    OnlineInvitations::acceptInvite(*this, std::move(completion));
}

void OnlineGame::declineInvite(ErrorCallback completion) {
    OnlineInvitations::declineInvite(*this, std::move(completion));
}

void OnlineGame::restartGame(const RestartCallback& callback) const {
    OnlineInvitations::restartGame(*this, callback);
}

void OnlineGame::notifyUpdate() {
    kit::NotificationCenter::sharedInstance().post(kDidUpdateNotification, static_cast<const BaseGame*>(this));
}

// The match's questions ----------------------------------------------------------------------------------

bool OnlineGame::isPendingInvite() const {
    const auto local = localParticipant();
    return local && local->status == kit::ParticipantStatus::Invited;
}

bool OnlineGame::isPendingOpponentInviteAnswer() const {
    const auto seat = participantOf(opponent());
    return seat && seat->status == kit::ParticipantStatus::Invited;
}

bool OnlineGame::opponentDeclinedInvite() const {
    const auto seat = participantOf(opponent());
    return seat && seat->status == kit::ParticipantStatus::Declined;
}

bool OnlineGame::isOpponentMatchingInProgress() const {
    const auto seat = participantOf(opponent());
    return seat && seat->status == kit::ParticipantStatus::Matching;
}

bool OnlineGame::isYourTurn() const {
    const auto* current = match_.currentParticipant();
    const std::string local = localPlayerID();
    return (isMatchOpen() || isMatching()) && current && !local.empty() && current->playerID == local;
}

bool OnlineGame::isOpponentTurn() const {
    const auto* current = match_.currentParticipant();
    const auto seat = participantOf(opponent());
    return (isMatchOpen() || isMatching()) && current && seat && current->playerID == seat->playerID &&
           current->playerID != localPlayerID();
}

bool OnlineGame::dateTimeoutPassed(std::optional<double> date, double seconds, double now) {
    return date && now - *date > seconds;
}

bool OnlineGame::isTimeoutPassed(double seconds) const {
    const double now = kit::Clock::wallTime();
    for (const auto& participant : match_.participants)
        if (dateTimeoutPassed(participant.lastTurnDate, seconds, now)) return true;
    return false;
}

bool OnlineGame::isOpponentAFriend() const {
    auto other = opponent();
    return other && other->isAFriend();
}

bool OnlineGame::hasLocalPlayerWon() const {
    const auto local = localParticipant();
    return local && local->matchOutcome == kit::MatchOutcome::Won;
}

bool OnlineGame::hasLocalPlayerRunOutOfTime() const {
    const auto local = localParticipant();
    return local && local->matchOutcome == kit::MatchOutcome::TimeExpired;
}

bool OnlineGame::isCurrentPlayerCreator() const {
    return !creatorID_.empty() && creatorID_ == localPlayerID();
}

std::optional<ELOScore> OnlineGame::eloScoreOfPlayer(const Player& player) const {
    for (const auto& side : {onlinePlayer1(), onlinePlayer2()})
        if (side.get() == &player && side->eloScore()) return *side->eloScore();
    return std::nullopt;
}

} // namespace velmora
