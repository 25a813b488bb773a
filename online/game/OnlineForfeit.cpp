#include "online/game/OnlineForfeit.h"

#include "core/store/GameStore.h"
#include "kit/foundation/NotificationCenter.h"
#include "online/center/OnlineCenter.h"
#include "online/game/OnlineGame.h"
#include "online/game/OnlineMatchEnding.h"

namespace velmora::OnlineForfeit {

void forfeitWithOutcomeRemoveUpdateCompletion(OnlineGame& game, kit::MatchOutcome outcome, AfterEnd after,
                                              BeforeForfeit before, OnlineErrorCallback completion) {
    if (before == BeforeForfeit::TakeMatchAsHeld)
        return forfeitWithoutUpdateWithOutcomeRemoveCompletion(game, outcome, after, std::move(completion));
    auto weak = game.weakSelf();
    game.updateWithCompletion(
        [weak, outcome, after, completion](std::shared_ptr<OnlineGame>, std::optional<kit::Error> error) {
            auto game = weak.lock();
            if (!game) return;
            if (error) return callIfGiven(completion, error);
            forfeitWithoutUpdateWithOutcomeRemoveCompletion(*game, outcome, after, completion);
        });
}

void forfeitWithoutUpdateWithOutcomeRemoveCompletion(OnlineGame& game, kit::MatchOutcome outcome,
                                                     AfterEnd after, OnlineErrorCallback completion) {
    const auto* current = game.match().currentParticipant();
    const bool localTurn = current && current->playerID && *current->playerID == game.localPlayerID();
    if (localTurn) {
        auto winner = game.opponent();
        const auto winnerID = winner ? winner->playerID() : std::nullopt;
        return OnlineMatchEnding::endMatch(game, winnerID.value_or(""), outcome, after,
                                           std::move(completion));
    }
    const auto& service = game.context().service;
    if (!service) return callIfGiven(completion, onlineUnavailable("Velmora Online"));
    auto quit = [after, completion](OnlineGame& game, const kit::TurnBasedMatch&) {
        std::weak_ptr<OnlineGame> weak = game.weakSelf();
        game.refreshParticipants([weak, after, completion](std::optional<kit::Error> refreshError) {
            auto game = weak.lock();
            if (!game) return;
            if (refreshError) return callIfGiven(completion, refreshError);
            if (after == AfterEnd::RemoveGame) return game->remove(completion);
            kit::NotificationCenter::sharedInstance().post(GameStore::kValueChanged);
            callIfGiven(completion, std::nullopt);
        });
    };
    service->participantQuitOutOfTurn(game.match(), outcome, game.takeMatchThen(completion, quit));
}

void quitUnreadableMatchAndRemove(OnlineGame& game, OnlineErrorCallback completion) {
    const auto& service = game.context().service;
    if (!service) return callIfGiven(completion, onlineUnavailable("Velmora Online"));
    const auto local = game.localParticipant();
    if (!local) return callIfGiven(completion, onlineUnavailable("The match"));
    auto removeAfter = [completion](OnlineGame& game, const kit::TurnBasedMatch&) { game.remove(completion); };
    if (local->matchOutcome != kit::MatchOutcome::None || game.isMatchEnded()) return game.remove(completion);
    const auto& match = game.match();
    const auto* current = match.currentParticipant();
    if (!current || current->playerID != local->playerID)
        return service->participantQuitOutOfTurn(match, kit::MatchOutcome::Quit,
                                                 game.takeMatchThen(completion, removeAfter));
    std::vector<kit::Participant> next;
    for (const auto& participant : match.participants)
        if (participant.playerID != local->playerID) next.push_back(participant);
    service->participantQuitInTurn(match, kit::MatchOutcome::Quit, next, OnlineCenter::kDefaultTurnTimeout,
                                   match.matchData, game.takeMatchThen(completion, removeAfter));
}

} // namespace velmora::OnlineForfeit
