/*
 * Removes the game's match through the service at most once. Calls made while a removal is out
 * queue in waiters_ and share its answer, and calls after a success answer at once with no error.
 * A success also deletes the game from its list.
 */
#include "online/game/OnlineGameRemoval.h"

#include "online/game/OnlineGame.h"
#include "online/game/OnlineGames.h"

namespace velmora {

void OnlineGameRemoval::remove(OnlineErrorCallback completion) {
    if (removed_) return callIfGiven(completion, std::nullopt);
    if (completion) waiters_.push_back(std::move(completion));
    if (removing_) return;
    const auto& service = game_.context().service;
    if (!service) return answerWaiters(onlineUnavailable("Velmora Online"));
    removing_ = true;
    auto weak = game_.weakSelf();
    service->remove(game_.match(), [weak](std::optional<kit::Error> error) {
        auto game = weak.lock();
        if (!game) return;
        auto& removal = game->removal();
        removal.removing_ = false;
        if (!error) {
            removal.removed_ = true;
            if (auto games = game->context().games.lock()) games->deleteGame(game);
        }
        removal.answerWaiters(error);
    });
}

void OnlineGameRemoval::answerWaiters(const std::optional<kit::Error>& error) {
    // Moved out first, so a waiter that calls remove again queues into a fresh list, not into the
    // one being walked.
    auto waiters = std::move(waiters_);
    waiters_.clear();
    for (const auto& waiter : waiters)
        waiter(error);
}

} // namespace velmora
