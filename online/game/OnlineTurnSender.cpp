#include "online/game/OnlineTurnSender.h"

#include "online/center/OnlineCenter.h"
#include "online/game/OnlineGame.h"

namespace velmora {

namespace {

bool isStale(const std::optional<kit::Error>& error) {
    return error && isMatchServiceError(*error, kit::MatchServiceErrorCode::StaleVersion);
}

} // namespace

void OnlineTurnSender::save(bool endOfTurn, OnlineErrorCallback completion) {
    if (!waiting_) waiting_ = PendingSave{};
    waiting_->endOfTurn = waiting_->endOfTurn || endOfTurn;
    if (completion) waiting_->completions.push_back(std::move(completion));
    if (!inFlight_) sendNext();
}

void OnlineTurnSender::sendNext() {
    if (!waiting_) return game_.reads().applyDeferredRead();
    PendingSave next = std::move(*waiting_);
    waiting_.reset();
    inFlight_ = true;
    send(std::move(next), false);
}

void OnlineTurnSender::send(PendingSave save, bool retried) {
    const kit::Data data = game_.dataToSave();
    const bool endOfTurn = save.endOfTurn;
    auto weak = game_.weakSelf();
    auto answered = [weak, save, retried](std::optional<kit::Error> error) {
        if (auto game = weak.lock()) game->turnSender().sendAnswered(save, error, retried);
    };
    if (game_.matchDataIncludeExport()) return saveEndOfTurn(data, endOfTurn, answered);
    game_.document().uploadThen([weak, data, endOfTurn, answered](std::optional<kit::Error> error) {
        auto game = weak.lock();
        if (!game) return;
        // An upload failure sends nothing to the match.
        if (error) return answered(error);
        game->turnSender().saveEndOfTurn(data, endOfTurn, answered);
    });
}

void OnlineTurnSender::sendAnswered(const PendingSave& save, std::optional<kit::Error> error, bool retried) {
    if (isStale(error) && !retried) return resendAfterStaleVersion(save);
    finish(save, error);
}

// The opponent's own writes (accepting, quitting out of turn) raise the match's version without
// touching the game. While the turn is still ours our state is the newest: it goes again on the
// new version. Otherwise the turn moved on elsewhere, and the game reloads instead.
void OnlineTurnSender::resendAfterStaleVersion(PendingSave save) {
    auto weak = game_.weakSelf();
    game_.context().service->loadMatch(
        game_.matchID(), [weak, save](std::optional<kit::TurnBasedMatch> match, std::optional<kit::Error>) {
            auto game = weak.lock();
            if (!game) return;
            const auto* current = match ? match->currentParticipant() : nullptr;
            const bool stillOurs = match && match->status == kit::MatchStatus::Open && current &&
                                   current->playerID == game->localPlayerID();
            if (stillOurs) {
                game->setMatch(*match);
                return game->turnSender().send(save, true);
            }
            game->turnSender().finish(save, kit::matchServiceError(kit::MatchServiceErrorCode::StaleVersion,
                                                                   "The match changed since it was read"));
        });
}

// A stale refusal means a newer match is out there: the game reloads it once the askers know.
void OnlineTurnSender::finish(const PendingSave& save, const std::optional<kit::Error>& error) {
    inFlight_ = false;
    for (const auto& completion : save.completions)
        completion(error);
    if (isStale(error)) game_.update();
    sendNext();
}

void OnlineTurnSender::saveEndOfTurn(const kit::Data& data, bool endOfTurn, OnlineErrorCallback completion) {
    const auto& service = game_.context().service;
    if (!service) return callIfGiven(completion, onlineUnavailable("Velmora Online"));
    auto answer =
        game_.takeMatchThen(completion, [completion](OnlineGame& game, const kit::TurnBasedMatch& match) {
            game.reads().markShown(match.version);
            game.refreshParticipants(completion);
        });
    if (!endOfTurn) return service->saveCurrentTurn(game_.match(), data, answer);
    auto next = OnlineGame::participantOf(game_.currentOnlinePlayer());
    if (!next) return callIfGiven(completion, onlineUnavailable("The next player"));
    service->endTurn(game_.match(), {*next}, OnlineCenter::defaultTurnTimeout(), data, answer);
}

} // namespace velmora
