/*
 * Sends an invited player's answer to the service and starts rematches. Both answers go through
 * answer(), which takes the service's match into the game and refreshes its participants. It then
 * either finishes or runs a follow-up step, such as removal. A rematch asks the service for a
 * match inviting the opponent and adds it to the games' list.
 */
#include "online/game/OnlineInvitations.h"

#include "online/game/OnlineGame.h"
#include "online/game/OnlineGames.h"
#include "online/game/VLMatchRequest.h"

namespace velmora::OnlineInvitations {

namespace {

using ThenCallback = std::function<void(OnlineErrorCallback)>;

// The answer's match is taken and its participants refreshed; `then` runs after a successful refresh
// (none: the answer is complete). The game tells its update either way.
kit::MatchService::MatchCompletion answer(OnlineGame& game, OnlineErrorCallback completion,
                                          ThenCallback then) {
    std::weak_ptr<OnlineGame> weak = game.weakSelf();
    // The caller is answered before the game announces its update, and is still answered if the
    // game has already gone.
    auto finish = [weak, completion](std::optional<kit::Error> result) {
        callIfGiven(completion, std::move(result));
        if (auto game = weak.lock()) game->notifyUpdate();
    };
    return game.takeMatchThen(finish, [finish, then](OnlineGame& game, const kit::TurnBasedMatch&) {
        game.refreshParticipants([finish, then](std::optional<kit::Error> refreshError) {
            // A failed refresh skips the follow-up, so a declined match whose participants cannot
            // be read stays listed.
            if (refreshError || !then) return finish(refreshError);
            then(finish);
        });
    });
}

} // namespace

void acceptInvite(OnlineGame& game, OnlineErrorCallback completion) {
    const auto& service = game.context().service;
    if (!service) return callIfGiven(completion, onlineUnavailable("Velmora Online"));
    service->acceptInvite(game.match(), answer(game, std::move(completion), nullptr));
}

void declineInvite(OnlineGame& game, OnlineErrorCallback completion) {
    const auto& service = game.context().service;
    if (!service) return callIfGiven(completion, onlineUnavailable("Velmora Online"));
    auto thenRemove = [weak = game.weakSelf()](OnlineErrorCallback finish) {
        // The removal's answer becomes the decline's answer; if the game has gone, nobody is
        // called back.
        if (auto game = weak.lock()) game->remove(std::move(finish));
    };
    service->declineInvite(game.match(), answer(game, std::move(completion), thenRemove));
}

void restartGame(const OnlineGame& game, const Game::RestartCallback& callback) {
    auto opponent = game.opponent();
    const auto opponentID = opponent ? opponent->playerID() : std::nullopt;
    const auto& service = game.context().service;
    // A missing service and an opponent without an ID are both reported as the opponent being
    // unavailable.
    if (!service || !opponentID) {
        if (callback) callback(nullptr, onlineUnavailable("The opponent"));
        return;
    }
    auto games = game.context().games;
    service->findMatch(VLMatchRequest::inviting(*opponentID), [games, callback](
                                                                  std::optional<kit::TurnBasedMatch> match,
                                                                  std::optional<kit::Error> error) {
        // The list is held weakly: if it is gone when the match arrives, the match is reported as
        // unavailable and added nowhere.
        auto list = games.lock();
        if (error || !match || !list) {
            if (callback) callback(nullptr, error ? error : onlineUnavailable("The games"));
            return;
        }
        list->addGame(*match, [callback](std::shared_ptr<OnlineGame> game, std::optional<kit::Error> error) {
            if (callback) callback(game, error);
        });
    });
}

} // namespace velmora::OnlineInvitations
