#pragma once

#include "online/center/OnlineGameCatalog.h"
#include "online/game/OnlineGame.h"
#include "online/game/OnlineGameContext.h"
#include "online/game/OnlineOutbox.h"

#include <memory>

namespace velmora {

class GameStore;

/// The online games of the game store, one per match: the online centre's list of games. Main
/// thread only.
class OnlineGames : public OnlineGameCatalog, public std::enable_shared_from_this<OnlineGames> {
public:
    using GameCallback = OnlineGame::GameCallback;

    /// The games' context (service, centre, replay store) without the list itself, which is this.
    OnlineGames(std::shared_ptr<GameStore> store, OnlineGameContext context);

    std::shared_ptr<OnlineGame> gameForMatchID(const std::string& matchID) const;
    /// Makes the match's game and reads its match data in, or brings the known one up to date. A new
    /// game takes back the turn its outbox file kept from an earlier run.
    void addGame(const kit::TurnBasedMatch& match, GameCallback completion);
    /// Removes the game from the store for good (its match is gone).
    void deleteGame(const std::shared_ptr<OnlineGame>& game);
    /// The games' outbox files, in the game store's folder.
    OnlineOutboxFiles outboxFiles() const;
    void setCenter(std::weak_ptr<OnlineCenter> center) { context_.center = std::move(center); }

    // OnlineGameCatalog
    void addGameFromMatch(const kit::TurnBasedMatch& match, Completion completion) override;
    bool hasGameForMatchID(const std::string& matchID) const override {
        return gameForMatchID(matchID) != nullptr;
    }
    void updateGameForMatchID(const std::string& matchID, Completion completion) override;
    void removeGameForMatchID(const std::string& matchID) override;
    void keepOnlyMatchIDs(const std::set<std::string>& matchIDs) override;
    std::vector<kit::TurnBasedMatch> matchesShown() const override;
    std::vector<kit::GamePlayer> playersShown() const override;
    void addLastSeenGame(const kit::TurnBasedMatch& match, const std::vector<kit::GamePlayer>& players) override;

private:
    std::shared_ptr<GameStore> store_;
    OnlineGameContext context_;
};

} // namespace velmora
