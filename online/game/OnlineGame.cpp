#include "online/game/OnlineGame.h"

#include "core/game/Gameboard.h"
#include "core/rating/ELOEngine.h"
#include "core/replay/GameExport.h"
#include "core/store/GameStore.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/gamekit/MatchServiceError.h"
#include "online/center/OnlineCenter.h"
#include "online/game/OnlineGameExport.h"
#include "online/game/OnlineGameRuler.h"
#include "online/game/OnlineGames.h"
#include "online/game/VLMatchRequest.h"

namespace velmora {

namespace {

kit::Error unavailable(const std::string& what) {
    return kit::matchServiceError(kit::MatchServiceErrorCode::NotAvailable, what + " is not available");
}

void call(const OnlineGame::ErrorCallback& completion, std::optional<kit::Error> error) {
    if (completion) completion(std::move(error));
}

} // namespace

std::shared_ptr<OnlineGame> OnlineGame::make(const kit::TurnBasedMatch& match, OnlineGameContext context) {
    auto game = std::make_shared<OnlineGame>();
    game->context_ = std::move(context);
    game->match_ = match;
    game->matchDataIncludeExport_ = true;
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

std::shared_ptr<OnlinePlayer> OnlineGame::onlinePlayer1() const {
    return std::dynamic_pointer_cast<OnlinePlayer>(player1());
}

std::shared_ptr<OnlinePlayer> OnlineGame::onlinePlayer2() const {
    return std::dynamic_pointer_cast<OnlinePlayer>(player2());
}

std::shared_ptr<OnlineGameRuler> OnlineGame::onlineRuler() const {
    return std::dynamic_pointer_cast<OnlineGameRuler>(ruler());
}

std::string OnlineGame::localPlayerID() const {
    if (!context_.service) return {};
    const auto local = context_.service->localPlayer();
    return local.isAuthenticated ? local.player.playerID : std::string();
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

std::optional<kit::Participant> OnlineGame::participantOf(const std::shared_ptr<OnlinePlayer>& player) const {
    return player ? player->participant() : std::nullopt;
}

void OnlineGame::setCreatorID(std::string creatorID) {
    creatorID_ = std::move(creatorID);
    updateUploaded();
    refreshParticipants(nullptr);
}

void OnlineGame::setMatch(const kit::TurnBasedMatch& match) {
    match_ = match;
}

void OnlineGame::refreshParticipants(ErrorCallback completion) {
    auto first = onlinePlayer1();
    auto second = onlinePlayer2();
    if (!first || !second || match_.participants.empty()) return call(completion, std::nullopt);
    // Seated again from the creator each time: a seat that waited for an automatic opponent has one now.
    OnlinePlayer::setParticipantsWithCreatorID(match_.participants, creatorID_, *first, *second);
    OnlinePlayer::setParticipantsForPlayers(match_.participants, {first, second}, context_.service,
                                            std::move(completion));
}

void OnlineGame::updateUploaded() {
    setUploaded(!matchDataIncludeExport_ && creatorID_ == localPlayerID());
}

std::optional<kit::Error> OnlineGame::updateWithMatchData(const kit::Data& data) {
    auto contents = readContents(match_, data);
    if (!contents) return contents.error();
    takeContents(std::move(*contents), std::nullopt);
    return std::nullopt;
}

kit::Expected<OnlineGame::MatchContents> OnlineGame::readContents(const kit::TurnBasedMatch& match,
                                                                  const kit::Data& data) const {
    if (data.empty()) return MatchContents{};
    auto read = OnlineGameExport::readMatchData(*this, match, data);
    if (!read) return read.error();
    return MatchContents{std::move(*read)};
}

// A document from the replay store is the whole game up to the data's turn, so it replaces the one
// held; without one the held document stays.
void OnlineGame::takeContents(MatchContents contents, std::optional<kit::Dictionary> document) {
    matchDataIncludeExport_ =
        !contents || OnlineGameExport::updateGameWithReadData(*this, std::move(*contents));
    if (document) setExportDictionary(std::move(*document));
    updateUploaded();
}

// Answers at once when the document needs no download (inside the data, or no replay store to ask).
void OnlineGame::fetchDocumentFor(const MatchContents& contents, DocumentCallback then) {
    if (!contents || contents->documentInside() || contents->identifierRefused || !context_.replays)
        return then(std::nullopt, std::nullopt);
    const std::string identifier = contents->exportIdentifier.value_or(exportIdentifier());
    context_.replays->downloadDictionary(identifier, std::move(then));
}

kit::Data OnlineGame::dataToSave() {
    if (matchDataIncludeExport_) {
        auto inside = OnlineGameExport::dataFromGameIncludeExport(*this, true);
        if (inside.size() < match_.matchDataMaximumSize) return inside;
        matchDataIncludeExport_ = false;
        updateUploaded();
    }
    return OnlineGameExport::dataFromGameIncludeExport(*this, false);
}

void OnlineGame::saveToMatch(bool endOfTurn, SaveCompletion completion) const {
    auto game =
        std::const_pointer_cast<OnlineGame>(std::static_pointer_cast<const OnlineGame>(shared_from_this()));
    game->save(endOfTurn, std::move(completion));
}

void OnlineGame::save(bool endOfTurn, ErrorCallback completion) {
    if (!pendingSave_) pendingSave_ = PendingSave{};
    pendingSave_->endOfTurn = pendingSave_->endOfTurn || endOfTurn;
    if (completion) pendingSave_->completions.push_back(std::move(completion));
    if (!saveInFlight_) sendNextSave();
}

void OnlineGame::sendNextSave() {
    if (!pendingSave_) return applyDeferredRead();
    PendingSave next = std::move(*pendingSave_);
    pendingSave_.reset();
    saveInFlight_ = true;
    sendSave(std::move(next), false);
}

// One send at a time, each carrying the match version the one before it left: saves queued
// meanwhile go as one, with the newest state.
void OnlineGame::sendSave(PendingSave save, bool retried) {
    const kit::Data data = dataToSave();
    const bool endOfTurn = save.endOfTurn;
    auto weak = weakSelf();
    auto finish = [weak, save, retried](std::optional<kit::Error> error) {
        auto self = weak.lock();
        if (!self) return;
        if (error && isMatchServiceError(*error, kit::MatchServiceErrorCode::StaleVersion) && !retried)
            return self->resendAfterStaleVersion(save);
        self->saveInFlight_ = false;
        for (const auto& completion : save.completions)
            completion(error);
        if (error && isMatchServiceError(*error, kit::MatchServiceErrorCode::StaleVersion)) self->update();
        self->sendNextSave();
    };
    if (matchDataIncludeExport_) return saveEndOfTurn(data, endOfTurn, finish);
    uploadThen([weak, data, endOfTurn, finish](std::optional<kit::Error> error) {
        auto self = weak.lock();
        if (!self) return;
        if (error) return finish(error);
        self->saveEndOfTurn(data, endOfTurn, finish);
    });
}

// The opponent's own writes (accepting, quitting out of turn) raise the match's version without
// touching the game. While the turn is still ours our state is the newest: it goes again on the
// new version. Otherwise the turn moved on elsewhere, and the game reloads instead.
void OnlineGame::resendAfterStaleVersion(PendingSave save) {
    auto weak = weakSelf();
    context_.service->loadMatch(
        matchID(), [weak, save](std::optional<kit::TurnBasedMatch> match, std::optional<kit::Error>) {
            auto self = weak.lock();
            if (!self) return;
            const auto* current = match ? match->currentParticipant() : nullptr;
            const bool stillOurs = match && match->status == kit::MatchStatus::Open && current &&
                                   current->playerID == self->localPlayerID();
            if (stillOurs) {
                self->setMatch(*match);
                return self->sendSave(save, true);
            }
            self->saveInFlight_ = false;
            const auto refused = kit::matchServiceError(kit::MatchServiceErrorCode::StaleVersion,
                                                        "The match changed since it was read");
            for (const auto& completion : save.completions)
                completion(refused);
            self->update();
            self->sendNextSave();
        });
}

void OnlineGame::uploadThen(std::function<void(std::optional<kit::Error>)> next) {
    if (!context_.replays) {
        // Without a replay store the document stays here; the turn itself must still travel.
        kit::logWarning("OnlineGame: no replay store; the replay document stays on this computer");
        return next(std::nullopt);
    }
    auto weak = weakSelf();
    auto previous = std::move(uploadRequest_);
    uploadRequest_ = context_.replays->uploadDictionary(exportDictionary(), exportIdentifier(), previous,
                                                        [weak, next](std::optional<kit::Error> error) {
                                                            if (auto self = weak.lock())
                                                                self->uploadRequest_.reset();
                                                            next(error);
                                                        });
}

void OnlineGame::saveEndOfTurn(const kit::Data& data, bool endOfTurn, ErrorCallback completion) {
    if (!context_.service) return call(completion, unavailable("Velmora Online"));
    auto weak = weakSelf();
    auto answer = [weak, completion](std::optional<kit::TurnBasedMatch> match,
                                     std::optional<kit::Error> error) {
        auto self = weak.lock();
        if (!self) return;
        if (error || !match) return call(completion, error ? error : unavailable("The match"));
        self->setMatch(*match);
        self->shownVersion_ = match->version;
        self->refreshParticipants(completion);
    };
    if (!endOfTurn) return context_.service->saveCurrentTurn(match_, data, answer);
    // The ruler has already handed the turn on: its current player is the next participant.
    auto next = participantOf(std::dynamic_pointer_cast<OnlinePlayer>(currentPlayer()));
    if (!next) return call(completion, unavailable("The next player"));
    context_.service->endTurn(match_, {*next}, OnlineCenter::defaultTurnTimeout(), data, answer);
}

void OnlineGame::updateWithCompletion(GameCallback completion) {
    if (!context_.service) {
        if (completion) completion(self(), unavailable("Velmora Online"));
        return;
    }
    auto weak = weakSelf();
    context_.service->loadMatch(matchID(), [weak, completion](std::optional<kit::TurnBasedMatch> match,
                                                              std::optional<kit::Error> error) {
        auto self = weak.lock();
        if (!self) return;
        // A failed load leaves the game as it was and says so; it is not an update.
        if (error || !match) {
            if (completion) completion(self, error ? error : unavailable("The match"));
            return;
        }
        self->updateWithReadMatch(*match, completion);
    });
}

// Reads are answered in any order with the game's own saves: events, reloads and saves cross on the
// way. Versions tell which is newer; the game's plays that are still on their way are newer than any
// read, so a read answered meanwhile waits for the saves' answers.
void OnlineGame::updateWithReadMatch(const kit::TurnBasedMatch& read, GameCallback completion) {
    if (isOlderThanHeld(read) || (awaitingDocument_ && read.version < awaitingDocument_->version)) {
        if (completion) completion(self(), std::nullopt);
        return;
    }
    if (awaitingDocument_ && read.version == awaitingDocument_->version) {
        if (completion) awaitingDocument_->completions.push_back(std::move(completion));
        return;
    }
    if (hasSavesOut()) {
        deferRead(read);
        if (completion) completion(self(), std::nullopt);
        return;
    }
    if (read.version == shownVersion_) {
        // Already shown: nothing to apply again, but still an update (and a match left to end ends).
        afterUpdate(std::nullopt, std::move(completion));
        return notifyUpdate();
    }
    applyRead(read, std::move(completion));
}

bool OnlineGame::isOlderThanHeld(const kit::TurnBasedMatch& read) const {
    return read.version < match_.version || (shownVersion_ && read.version < *shownVersion_);
}

void OnlineGame::deferRead(const kit::TurnBasedMatch& read) {
    if (!deferredRead_ || deferredRead_->version < read.version) deferredRead_ = read;
}

// The turn, its board and its document change in one step: a turn that showed before its board
// could be played on the board before it, and one that showed before its document could be played
// on and then lose those plays to the document arriving.
void OnlineGame::applyRead(const kit::TurnBasedMatch& read, GameCallback completion) {
    auto contents = readContents(read, read.matchData);
    if (!contents) {
        setMatch(read);
        auto weak = weakSelf();
        auto damage = contents.error();
        refreshParticipants([weak, damage, completion](std::optional<kit::Error>) {
            auto self = weak.lock();
            if (self && completion) completion(self, damage);
        });
        return;
    }
    // A newer read overtakes one still waiting for its document; those waiting get the newer one.
    ReadAwaitingDocument awaiting{read.version, {}};
    if (awaitingDocument_) awaiting.completions = std::move(awaitingDocument_->completions);
    if (completion) awaiting.completions.push_back(std::move(completion));
    awaitingDocument_ = std::move(awaiting);
    auto weak = weakSelf();
    fetchDocumentFor(*contents, [weak, read, contents = *contents](std::optional<kit::Dictionary> document,
                                                                   std::optional<kit::Error> error) {
        if (auto self = weak.lock()) self->showReadWithDocument(read, contents, std::move(document), error);
    });
}

void OnlineGame::showReadWithDocument(const kit::TurnBasedMatch& read, MatchContents contents,
                                      std::optional<kit::Dictionary> document,
                                      std::optional<kit::Error> error) {
    // Overtaken by a newer read: its waiters went with it.
    if (!awaitingDocument_ || awaitingDocument_->version != read.version) return;
    auto waiters = std::move(awaitingDocument_->completions);
    awaitingDocument_.reset();
    auto game = self();
    GameCallback completion = [waiters](std::shared_ptr<OnlineGame> game, std::optional<kit::Error> error) {
        for (const auto& waiter : waiters)
            waiter(game, error);
    };
    // No play is left to make in an ended match: its end shows even without the document, which the
    // store may never have received.
    const bool ended = read.status == kit::MatchStatus::Ended;
    if (error && !ended) return completion(game, error);
    // The game's own saves answered meanwhile may have gone past the read, or be out still.
    const bool shownAlready = shownVersion_ && read.version <= *shownVersion_;
    if (isOlderThanHeld(read) || shownAlready) return completion(game, std::nullopt);
    if (hasSavesOut()) {
        deferRead(read);
        return completion(game, std::nullopt);
    }
    setMatch(read);
    takeContents(std::move(contents), std::move(document));
    shownVersion_ = read.version;
    auto weak = weakSelf();
    refreshParticipants([weak, error, completion](std::optional<kit::Error> refreshError) {
        auto self = weak.lock();
        if (!self) return;
        if (!error) return self->finishUpdate(refreshError, completion);
        self->afterUpdate(error, completion);
        self->notifyUpdate();
    });
}

void OnlineGame::applyDeferredRead() {
    if (!deferredRead_ || hasSavesOut()) return;
    const auto read = std::move(*deferredRead_);
    deferredRead_.reset();
    updateWithReadMatch(read, nullptr);
}

void OnlineGame::updateWithMatchDataErrorCompletion(const kit::Data& data, std::optional<kit::Error> error,
                                                    GameCallback completion) {
    auto contents = readContents(match_, data);
    if (!contents) {
        if (completion) completion(self(), contents.error());
        return;
    }
    auto weak = weakSelf();
    fetchDocumentFor(*contents, [weak, contents = *contents, error,
                                 completion](std::optional<kit::Dictionary> document,
                                             std::optional<kit::Error> downloadError) mutable {
        auto self = weak.lock();
        if (!self) return;
        if (downloadError) {
            if (completion) completion(self, downloadError);
            return;
        }
        self->takeContents(std::move(contents), std::move(document));
        self->finishUpdate(error, completion);
    });
}

void OnlineGame::finishUpdate(std::optional<kit::Error> error, GameCallback completion) {
    afterUpdate(error, std::move(completion));
    if (!error) notifyUpdate();
}

void OnlineGame::afterUpdate(std::optional<kit::Error> error, GameCallback completion) {
    auto game = self();
    auto answer = [game, error, completion](std::optional<kit::Error>) {
        if (completion) completion(game, error);
    };
    const auto opponentSeat = participantOf(opponent());
    const auto currentSeat = participantOf(std::dynamic_pointer_cast<OnlinePlayer>(currentPlayer()));
    const auto opponentOutcome = opponentSeat ? opponentSeat->matchOutcome : kit::MatchOutcome::None;
    const auto* current = match_.currentParticipant();
    if (isYourTurn() && current && current->playerID &&
        (opponentOutcome == kit::MatchOutcome::Quit || opponentOutcome == kit::MatchOutcome::TimeExpired)) {
        endMatchWithWinnerIDLoserOutcomeRemoveCompletion(*current->playerID, opponentOutcome, false, answer);
    } else if (isYourTurn() && currentSeat && currentSeat->matchOutcome == kit::MatchOutcome::TimeExpired) {
        forfeitWithOutcomeRemoveUpdateCompletion(kit::MatchOutcome::TimeExpired, false, false, answer);
    } else {
        answer(std::nullopt);
    }
}

void OnlineGame::endWithCompletion(ErrorCallback completion) {
    auto winner = std::dynamic_pointer_cast<OnlinePlayer>(currentPlayer());
    const auto winnerID = winner ? winner->playerID() : std::nullopt;
    endMatchWithWinnerIDLoserOutcomeRemoveCompletion(winnerID.value_or(""), kit::MatchOutcome::Lost, false,
                                                     std::move(completion));
}

void OnlineGame::refreshParticipantWinnerWithLoserOutcome(const std::string& winnerID,
                                                          kit::MatchOutcome loserOutcome) {
    for (auto& participant : match_.participants)
        participant.matchOutcome = participant.playerID == winnerID ? kit::MatchOutcome::Won : loserOutcome;
    OnlinePlayer::setParticipantsWithCreatorID(match_.participants, creatorID_, *onlinePlayer1(),
                                               *onlinePlayer2());
}

void OnlineGame::endMatchWithWinnerIDLoserOutcomeRemoveCompletion(const std::string& winnerID,
                                                                  kit::MatchOutcome loserOutcome, bool remove,
                                                                  ErrorCallback completion) {
    refreshParticipantWinnerWithLoserOutcome(winnerID, loserOutcome);
    GameExport::addEndStatePlayer1Player2(*this, onlinePlayer1()->exportOutcome(),
                                          onlinePlayer2()->exportOutcome());
    auto current = std::dynamic_pointer_cast<OnlinePlayer>(currentPlayer());
    auto other = std::dynamic_pointer_cast<OnlinePlayer>(otherPlayer());
    const auto currentID = current ? current->playerID() : std::nullopt;
    const auto otherID = other ? other->playerID() : std::nullopt;
    if (!currentID || !otherID)
        return endMatchWithWinnerIDLoserOutcomeScoresRemoveCompletion(winnerID, loserOutcome, {}, remove,
                                                                      completion);
    auto center = context_.center.lock();
    if (!center) return call(completion, unavailable("Velmora Online"));
    auto weak = weakSelf();
    center->scoresForPlayerIDs({*currentID, *otherID}, [weak, winnerID, loserOutcome, remove,
                                                        completion](std::vector<kit::LeaderboardScore> scores,
                                                                    std::optional<kit::Error> error) {
        auto self = weak.lock();
        if (!self) return;
        // Rating both players from the default after a failed read would post wrong ratings for good.
        if (error) return call(completion, error);
        self->refreshParticipants([weak, winnerID, loserOutcome, scores, remove,
                                   completion](std::optional<kit::Error> refreshError) {
            auto self = weak.lock();
            if (!self) return;
            if (refreshError) return call(completion, refreshError);
            self->endWithLoadedScores(winnerID, loserOutcome, scores, remove, completion);
        });
    });
}

void OnlineGame::endWithLoadedScores(const std::string& winnerID, kit::MatchOutcome loserOutcome,
                                     const std::vector<kit::LeaderboardScore>& loaded, bool remove,
                                     ErrorCallback completion) {
    auto current = std::dynamic_pointer_cast<OnlinePlayer>(currentPlayer());
    auto other = std::dynamic_pointer_cast<OnlinePlayer>(otherPlayer());
    std::vector<std::shared_ptr<ELOScore>> eloScores;
    for (const auto& player : {current, other}) {
        const std::string id = player->playerID().value_or("");
        // A player without a leaderboard score plays from the default rating, and sees that change too.
        std::int64_t rating = ELOEngine::defaultRating();
        for (const auto& score : loaded)
            if (score.playerID == id) rating = score.value;
        auto eloScore = std::make_shared<ELOScore>(id, rating, rating);
        player->setEloScore(eloScore);
        eloScores.push_back(eloScore);
    }
    const std::string currentID = current->playerID().value_or("");
    const std::string otherID = other->playerID().value_or("");
    std::vector<kit::LeaderboardScore> scores{
        scoreFromScoresPlayerIDWon(eloScores, currentID, currentID == winnerID),
        scoreFromScoresPlayerIDWon(eloScores, otherID, otherID == winnerID)};
    endMatchWithWinnerIDLoserOutcomeScoresRemoveCompletion(winnerID, loserOutcome, std::move(scores), remove,
                                                           std::move(completion));
}

kit::LeaderboardScore
OnlineGame::scoreFromScoresPlayerIDWon(const std::vector<std::shared_ptr<ELOScore>>& scores,
                                       const std::string& playerID, bool won) const {
    std::int64_t own = ELOEngine::defaultRating();
    std::int64_t opponentRating = ELOEngine::defaultRating();
    std::shared_ptr<ELOScore> ownScore;
    for (const auto& score : scores) {
        if (!score) continue;
        if (score->playerID() == playerID) {
            own = score->oldValue();
            if (!ownScore) ownScore = score;
        } else {
            opponentRating = score->oldValue();
        }
    }
    kit::LeaderboardScore result;
    auto center = context_.center.lock();
    result.leaderboardID = center ? center->eloLeaderboardID() : std::string();
    result.playerID = playerID;
    result.value = ELOEngine::ratingFromCurrentRatingOpponentCurrentRatingWon(own, opponentRating, won);
    if (ownScore) ownScore->setCurrentValue(result.value);
    return result;
}

void OnlineGame::endMatchWithWinnerIDLoserOutcomeScoresRemoveCompletion(
    const std::string& winnerID, kit::MatchOutcome loserOutcome, std::vector<kit::LeaderboardScore> scores,
    bool remove, ErrorCallback completion) {
    if (winnerID.empty()) return this->remove(std::move(completion));
    const kit::Data data = dataToSave();
    if (matchDataIncludeExport_) {
        refreshParticipantWinnerWithLoserOutcome(winnerID, loserOutcome);
        return endMatchWithDataScoresRemoveCompletion(data, std::move(scores), remove, std::move(completion));
    }
    auto weak = weakSelf();
    // The match ends even when the document could not be uploaded.
    uploadThen([weak, winnerID, loserOutcome, data, scores, remove, completion](std::optional<kit::Error>) {
        auto self = weak.lock();
        if (!self) return;
        self->refreshParticipantWinnerWithLoserOutcome(winnerID, loserOutcome);
        self->endMatchWithDataScoresRemoveCompletion(data, scores, remove, completion);
    });
}

void OnlineGame::endMatchWithDataScoresRemoveCompletion(const kit::Data& data,
                                                        std::vector<kit::LeaderboardScore> scores,
                                                        bool remove, ErrorCallback completion) {
    if (!context_.service) return call(completion, unavailable("Velmora Online"));
    auto weak = weakSelf();
    context_.service->endMatchInTurn(
        match_, data, scores,
        [weak, remove, completion](std::optional<kit::TurnBasedMatch> match,
                                   std::optional<kit::Error> error) {
            auto self = weak.lock();
            if (!self) return;
            if (error || !match) return call(completion, error ? error : unavailable("The match"));
            self->setMatch(*match);
            self->shownVersion_ = match->version;
            if (auto ruler = self->onlineRuler()) ruler->setGameFinished(true);
            if (remove) return self->remove(completion);
            self->refreshParticipants([weak, completion](std::optional<kit::Error> refreshError) {
                call(completion, refreshError);
                if (auto self = weak.lock()) self->notifyUpdate();
            });
        });
}

void OnlineGame::forfeit(ErrorCallback completion) {
    forfeitWithOutcomeRemoveUpdateCompletion(kit::MatchOutcome::Quit, true, true, std::move(completion));
}

void OnlineGame::forfeitWithOutcomeRemoveUpdateCompletion(kit::MatchOutcome outcome, bool remove, bool update,
                                                          ErrorCallback completion) {
    if (!update)
        return forfeitWithoutUpdateWithOutcomeRemoveCompletion(outcome, remove, std::move(completion));
    auto weak = weakSelf();
    updateWithCompletion(
        [weak, outcome, remove, completion](std::shared_ptr<OnlineGame>, std::optional<kit::Error> error) {
            auto self = weak.lock();
            if (!self) return;
            if (error) return call(completion, error);
            self->forfeitWithoutUpdateWithOutcomeRemoveCompletion(outcome, remove, completion);
        });
}

void OnlineGame::forfeitWithoutUpdateWithOutcomeRemoveCompletion(kit::MatchOutcome outcome, bool remove,
                                                                 ErrorCallback completion) {
    const auto* current = match_.currentParticipant();
    const bool localTurn = current && current->playerID && *current->playerID == localPlayerID();
    if (localTurn) {
        auto loser = opponent();
        const auto winnerID = loser ? loser->playerID() : std::nullopt;
        return endMatchWithWinnerIDLoserOutcomeRemoveCompletion(winnerID.value_or(""), outcome, remove,
                                                                std::move(completion));
    }
    if (!context_.service) return call(completion, unavailable("Velmora Online"));
    auto weak = weakSelf();
    context_.service->participantQuitOutOfTurn(
        match_, outcome,
        [weak, remove, completion](std::optional<kit::TurnBasedMatch> match,
                                   std::optional<kit::Error> error) {
            auto self = weak.lock();
            if (!self) return;
            if (error || !match) return call(completion, error ? error : unavailable("The match"));
            self->setMatch(*match);
            self->refreshParticipants([weak, remove, completion](std::optional<kit::Error> refreshError) {
                auto self = weak.lock();
                if (!self) return;
                if (refreshError) return call(completion, refreshError);
                if (remove) return self->remove(completion);
                kit::NotificationCenter::defaultCenter().post(GameStore::kValueChanged);
                call(completion, std::nullopt);
            });
        });
}

void OnlineGame::acceptInvite(ErrorCallback completion) {
    if (!context_.service) return call(completion, unavailable("Velmora Online"));
    auto weak = weakSelf();
    context_.service->acceptInvite(match_, [weak, completion](std::optional<kit::TurnBasedMatch> match,
                                                              std::optional<kit::Error> error) {
        if (auto self = weak.lock())
            self->answerInvite(std::move(match), std::move(error), completion, nullptr);
    });
}

void OnlineGame::declineInvite(ErrorCallback completion) {
    if (!context_.service) return call(completion, unavailable("Velmora Online"));
    auto weak = weakSelf();
    // A declined match has nothing left to show: it goes at once.
    auto thenRemove = [weak](ErrorCallback finish) {
        if (auto self = weak.lock()) self->remove(std::move(finish));
    };
    context_.service->declineInvite(
        match_, [weak, completion, thenRemove](std::optional<kit::TurnBasedMatch> match,
                                               std::optional<kit::Error> error) {
            if (auto self = weak.lock())
                self->answerInvite(std::move(match), std::move(error), completion, thenRemove);
        });
}

void OnlineGame::answerInvite(std::optional<kit::TurnBasedMatch> match, std::optional<kit::Error> error,
                              ErrorCallback completion, std::function<void(ErrorCallback)> then) {
    auto weak = weakSelf();
    auto finish = [weak, completion](std::optional<kit::Error> result) {
        call(completion, std::move(result));
        if (auto self = weak.lock()) self->notifyUpdate();
    };
    if (error || !match) return finish(error ? error : unavailable("The match"));
    setMatch(*match);
    refreshParticipants([finish, then](std::optional<kit::Error> refreshError) {
        if (refreshError || !then) return finish(refreshError);
        then(finish);
    });
}

void OnlineGame::remove(ErrorCallback completion) {
    if (removed_) return call(completion, std::nullopt);
    if (completion) removeWaiters_.push_back(std::move(completion));
    if (removing_) return;
    if (!context_.service) {
        auto waiters = std::move(removeWaiters_);
        for (const auto& waiter : waiters)
            waiter(unavailable("Velmora Online"));
        return;
    }
    removing_ = true;
    auto weak = weakSelf();
    context_.service->remove(match_, [weak](std::optional<kit::Error> error) {
        auto self = weak.lock();
        if (!self) return;
        self->removing_ = false;
        if (!error) {
            self->removed_ = true;
            if (auto games = self->context_.games.lock()) games->deleteGame(self);
        }
        auto waiters = std::move(self->removeWaiters_);
        for (const auto& waiter : waiters)
            waiter(error);
    });
}

void OnlineGame::restartGame(const RestartCallback& callback) const {
    auto opponentPlayer = opponent();
    const auto opponentID = opponentPlayer ? opponentPlayer->playerID() : std::nullopt;
    if (!context_.service || !opponentID) {
        if (callback) callback(nullptr, unavailable("The opponent"));
        return;
    }
    auto games = context_.games;
    context_.service->findMatch(
        VLMatchRequest::inviting(*opponentID),
        [games, callback](std::optional<kit::TurnBasedMatch> match, std::optional<kit::Error> error) {
            auto list = games.lock();
            if (error || !match || !list) {
                if (callback) callback(nullptr, error ? error : unavailable("The games"));
                return;
            }
            list->addGame(*match,
                          [callback](std::shared_ptr<OnlineGame> game, std::optional<kit::Error> error) {
                              if (callback) callback(game, error);
                          });
        });
}

std::shared_ptr<kit::ViewController> OnlineGame::friendRequestComposer() const {
    auto center = context_.center.lock();
    auto other = opponent();
    if (!center || !other) return nullptr;
    return center->sendFriendRequestWithIdentifier(other->playerID());
}

void OnlineGame::notifyUpdate() {
    kit::NotificationCenter::defaultCenter().post(kDidUpdateNotification, static_cast<const BaseGame*>(this));
}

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

bool OnlineGame::isCurrentPlayerCreator() const {
    return !creatorID_.empty() && creatorID_ == localPlayerID();
}

std::optional<ELOScore> OnlineGame::eloScoreOfPlayer(const Player& player) const {
    for (const auto& side : {onlinePlayer1(), onlinePlayer2()})
        if (side.get() == &player && side->eloScore()) return *side->eloScore();
    return std::nullopt;
}

} // namespace velmora
