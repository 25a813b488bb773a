/*
 * Ends an online match and posts both players' new ratings. endMatch marks the winner's and
 * losers' outcomes, records the end state in the replay export, loads both leaderboard scores
 * through the centre, refreshes the participants and rates both players. endMatchWithScores then
 * sends the ending with the match data, first uploading the replay document when it does not
 * travel inside. A match with no winner is quit and removed instead. endAfterUpdate decides after
 * an update whether the opponent's leaving or the player's expired time ends the match now.
 */
#include "online/game/OnlineMatchEnding.h"

#include "core/rating/ELOEngine.h"
#include "core/rating/ELOScore.h"
#include "core/replay/GameExport.h"
#include "online/center/OnlineCenter.h"
#include "online/game/OnlineGame.h"
#include "online/game/OnlineGameRuler.h"

namespace velmora::OnlineMatchEnding {

namespace {

// The players' ratings before the match: a player without a leaderboard score plays from the default
// rating, and sees that change too.
std::vector<std::shared_ptr<ELOScore>> ratingsBefore(OnlineGame& game,
                                                     const std::vector<kit::LeaderboardScore>& loaded) {
    std::vector<std::shared_ptr<ELOScore>> eloScores;
    for (const auto& player : {game.currentOnlinePlayer(), game.otherOnlinePlayer()}) {
        const std::string id = player->playerID().value_or("");
        // The last loaded score with a matching ID wins; no match leaves the default rating.
        std::int64_t rating = ELOEngine::defaultRating();
        for (const auto& score : loaded)
            if (score.playerID == id) rating = score.value;
        // The old and current values start equal; scoreFromScoresPlayerIDWon later sets the
        // current value to the new rating, so the player object shows the change.
        auto eloScore = std::make_shared<ELOScore>(id, rating, rating);
        player->setEloScore(eloScore);
        eloScores.push_back(eloScore);
    }
    return eloScores;
}

void endWithLoadedScores(OnlineGame& game, const std::string& winnerID, kit::MatchOutcome loserOutcome,
                         const std::vector<kit::LeaderboardScore>& loaded, AfterEnd after,
                         OnlineErrorCallback completion) {
    const auto eloScores = ratingsBefore(game, loaded);
    const std::string currentID = game.currentOnlinePlayer()->playerID().value_or("");
    const std::string otherID = game.otherOnlinePlayer()->playerID().value_or("");
    // Each player is rated against the other's old value; for example, when the current player
    // wins, the current player is rated with won true and the other with won false.
    std::vector<kit::LeaderboardScore> scores{
        scoreFromScoresPlayerIDWon(game, eloScores, currentID, currentID == winnerID),
        scoreFromScoresPlayerIDWon(game, eloScores, otherID, otherID == winnerID)};
    endMatchWithScores(game, winnerID, loserOutcome, std::move(scores), after, std::move(completion));
}

// A match without a winner is one nobody else has joined yet. The service removes only a match that is
// over for the player, so the player quits it first, handing the turn to the empty seat.
void quitInTurnThenRemove(OnlineGame& game, kit::MatchOutcome outcome, OnlineErrorCallback completion) {
    const auto& service = game.context().service;
    if (!service) return callIfGiven(completion, onlineUnavailable("Velmora Online"));
    std::vector<kit::Participant> next;
    // Everyone but the local player is passed as the next participants.
    for (const auto& participant : game.match().participants)
        if (participant.playerID != game.localPlayerID()) next.push_back(participant);
    auto quit = [completion](OnlineGame& game, const kit::TurnBasedMatch&) { game.remove(completion); };
    // The match data goes back unchanged; only the quit and its outcome are new.
    service->participantQuitInTurn(game.match(), outcome, next, OnlineCenter::defaultTurnTimeout(),
                                   game.match().matchData, game.takeMatchThen(completion, quit));
}

} // namespace

void endWithCompletion(OnlineGame& game, OnlineErrorCallback completion) {
    auto winner = game.currentOnlinePlayer();
    // A missing current player or ID gives an empty winner, which endMatchWithScores treats as a
    // match nobody joined.
    const auto winnerID = winner ? winner->playerID() : std::nullopt;
    // The current player wins, every other participant is marked Lost, and the game stays listed.
    endMatch(game, winnerID.value_or(""), kit::MatchOutcome::Lost, AfterEnd::KeepGame, std::move(completion));
}

void refreshParticipantWinnerWithLoserOutcome(OnlineGame& game, const std::string& winnerID,
                                              kit::MatchOutcome loserOutcome) {
    auto match = game.match();
    for (auto& participant : match.participants)
        participant.matchOutcome = participant.playerID == winnerID ? kit::MatchOutcome::Won : loserOutcome;
    game.setMatch(match);
    // The local player objects take the new outcomes, so exportOutcome below reads them.
    OnlinePlayer::setParticipantsWithCreatorID(match.participants, game.creatorID(), *game.onlinePlayer1(),
                                               *game.onlinePlayer2());
}

void endMatch(OnlineGame& game, const std::string& winnerID, kit::MatchOutcome loserOutcome, AfterEnd after,
              OnlineErrorCallback completion) {
    refreshParticipantWinnerWithLoserOutcome(game, winnerID, loserOutcome);
    GameExport::addEndStatePlayer1Player2(game, game.onlinePlayer1()->exportOutcome(),
                                          game.onlinePlayer2()->exportOutcome());
    auto current = game.currentOnlinePlayer();
    auto other = game.otherOnlinePlayer();
    const auto currentID = current ? current->playerID() : std::nullopt;
    const auto otherID = other ? other->playerID() : std::nullopt;
    // Without both IDs no rating can be posted, so the match ends with no scores.
    if (!currentID || !otherID)
        return endMatchWithScores(game, winnerID, loserOutcome, {}, after, completion);
    auto center = game.context().center.lock();
    // Ratings come through the centre; without it the match is not ended and the caller is told it
    // is unavailable.
    if (!center) return callIfGiven(completion, onlineUnavailable("Velmora Online"));
    auto weak = game.weakSelf();
    center->scoresForPlayerIDs({*currentID, *otherID}, [weak, winnerID, loserOutcome, after,
                                                        completion](std::vector<kit::LeaderboardScore> scores,
                                                                    std::optional<kit::Error> error) {
        auto game = weak.lock();
        if (!game) return;
        // Rating both players from the default after a failed read would post wrong ratings for good.
        if (error) return callIfGiven(completion, error);
        // The refresh follows the score read, and a failed refresh also stops the ending.
        game->refreshParticipants([weak, winnerID, loserOutcome, scores, after,
                                   completion](std::optional<kit::Error> refreshError) {
            auto game = weak.lock();
            if (!game) return;
            if (refreshError) return callIfGiven(completion, refreshError);
            endWithLoadedScores(*game, winnerID, loserOutcome, scores, after, completion);
        });
    });
}

kit::LeaderboardScore scoreFromScoresPlayerIDWon(const OnlineGame& game,
                                                 const std::vector<std::shared_ptr<ELOScore>>& scores,
                                                 const std::string& playerID, bool won) {
    std::int64_t own = ELOEngine::defaultRating();
    std::int64_t opponentRating = ELOEngine::defaultRating();
    std::shared_ptr<ELOScore> ownScore;
    // With more than two scores, the last non-matching one is taken as the opponent's, and the
    // first matching one receives the new value.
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
    auto center = game.context().center.lock();
    // Without the centre, the score gets an empty leaderboard ID.
    result.leaderboardID = center ? center->eloLeaderboardID() : std::string();
    result.playerID = playerID;
    result.value = ELOEngine::ratingFromCurrentRatingOpponentCurrentRatingWon(own, opponentRating, won);
    // Updates the ELOScore the player object holds, so its rating moves from the old value to the
    // new one.
    if (ownScore) ownScore->setCurrentValue(result.value);
    return result;
}

void endMatchWithScores(OnlineGame& game, const std::string& winnerID, kit::MatchOutcome loserOutcome,
                        std::vector<kit::LeaderboardScore> scores, AfterEnd after,
                        OnlineErrorCallback completion) {
    // An empty winner means nobody has joined: the match is quit and removed rather than ended,
    // and the scores are dropped.
    if (winnerID.empty()) return quitInTurnThenRemove(game, loserOutcome, std::move(completion));
    // The data is fixed now, before any upload wait, and is sent as it is.
    const kit::Data data = game.dataToSave();
    if (game.matchDataIncludeExport()) {
        // endMatch refreshed the participants after first marking them, so the outcomes are set
        // again just before sending.
        refreshParticipantWinnerWithLoserOutcome(game, winnerID, loserOutcome);
        return endMatchWithDataScoresRemoveCompletion(game, data, std::move(scores), after,
                                                      std::move(completion));
    }
    auto weak = game.weakSelf();
    // The match ends even when the document could not be uploaded.
    game.document().uploadThen(
        [weak, winnerID, loserOutcome, data, scores, after, completion](std::optional<kit::Error>) {
            auto game = weak.lock();
            if (!game) return;
            refreshParticipantWinnerWithLoserOutcome(*game, winnerID, loserOutcome);
            endMatchWithDataScoresRemoveCompletion(*game, data, scores, after, completion);
        });
}

void endMatchWithDataScoresRemoveCompletion(OnlineGame& game, const kit::Data& data,
                                            std::vector<kit::LeaderboardScore> scores, AfterEnd after,
                                            OnlineErrorCallback completion) {
    const auto& service = game.context().service;
    if (!service) return callIfGiven(completion, onlineUnavailable("Velmora Online"));
    auto ended = [after, completion, digest = OnlineOutboxEntry::digestOf(data)](
                     OnlineGame& game, const kit::TurnBasedMatch& match) {
        // The ended version is recorded with the digest of exactly the data sent.
        game.versions().markShown(match.version, digest);
        game.turnSender().takenByTheEnd();
        if (auto ruler = game.onlineRuler()) ruler->setGameFinished(true);
        // With RemoveGame, the removal's answer goes to the caller and no participant refresh
        // follows.
        if (after == AfterEnd::RemoveGame) return game.remove(completion);
        std::weak_ptr<OnlineGame> weak = game.weakSelf();
        game.refreshParticipants([weak, completion](std::optional<kit::Error> refreshError) {
            callIfGiven(completion, refreshError);
            if (auto game = weak.lock()) game->notifyUpdate();
        });
    };
    service->endMatchInTurn(game.match(), data, scores, game.takeMatchThen(completion, ended));
}

void endAfterUpdate(OnlineGame& game, std::optional<kit::Error> error, GameCallback completion) {
    // answer ignores its own argument and always reports the update's error, not the ending's.
    auto answer = [game = game.self(), error, completion](std::optional<kit::Error>) {
        if (completion) completion(game, error);
    };
    const auto opponentSeat = OnlineGame::participantOf(game.opponent());
    const auto currentSeat = OnlineGame::participantOf(game.currentOnlinePlayer());
    const auto opponentOutcome = opponentSeat ? opponentSeat->matchOutcome : kit::MatchOutcome::None;
    const auto* current = game.match().currentParticipant();
    // Only an opponent who quit or ran out of time ends the match from this side.
    const bool opponentLeft =
        opponentOutcome == kit::MatchOutcome::Quit || opponentOutcome == kit::MatchOutcome::TimeExpired;
    if (game.isYourTurn() && current && current->playerID && opponentLeft) {
        // The local player, who holds the turn, is the winner; the opponent keeps the outcome they
        // left with.
        endMatch(game, *current->playerID, opponentOutcome, AfterEnd::KeepGame, answer);
    } else if (game.isYourTurn() && currentSeat &&
               currentSeat->matchOutcome == kit::MatchOutcome::TimeExpired) {
        // The local player's own time ran out: the match is forfeited, and the game is kept.
        game.forfeitWithOutcomeRemoveUpdateCompletion(kit::MatchOutcome::TimeExpired, AfterEnd::KeepGame,
                                                      BeforeForfeit::TakeMatchAsHeld, answer);
    } else {
        // Otherwise the update is answered at once and nothing ends.
        answer(std::nullopt);
    }
}

} // namespace velmora::OnlineMatchEnding
