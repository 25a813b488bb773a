/*
 * Keeps the game store's online games keyed by match ID and answers the online centre through the
 * catalog interface. addGame is the way in for a match: a known game refreshes, while a new one is
 * made with this list as its weak back-reference, stored, given any turn its outbox file kept, and
 * then reads the match. deleteGame also drops the outbox file, whereas keepOnlyMatchIDs only takes
 * games out of the store and posts one change notice. Every lookup is a linear scan of the store's
 * online games.
 */
#include "online/game/OnlineGames.h"

#include "core/store/GameStore.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/NotificationCenter.h"
#include "online/photos/PlayerPhotoCache.h"
#include "ui/popups/ErrorAlertView.h"

#include <set>

namespace velmora {

OnlineGames::OnlineGames(std::shared_ptr<GameStore> store, OnlineGameContext context)
    : store_(std::move(store))
    , context_(std::move(context)) {
    // One cache for all games: the list shows the same players' photos again and again.
    if (!context_.photos) context_.photos = std::make_shared<PlayerPhotoCache>(context_.service);
}

std::shared_ptr<OnlineGame> OnlineGames::gameForMatchID(const std::string& matchID) const {
    // The first game with the ID is returned.
    for (const auto& game : store_->onlineGames())
        if (auto online = std::dynamic_pointer_cast<OnlineGame>(game); online && online->matchID() == matchID)
            return online;
    return nullptr;
}

void OnlineGames::addGame(const kit::TurnBasedMatch& match, GameCallback completion) {
    if (auto known = gameForMatchID(match.matchID)) {
        known->takeListedPhotoVersions(match);
        return known->updateWithCompletion(std::move(completion));
    }
    // A copy per game: only the copy gets the weak back-reference, so the list's own context stays
    // without one.
    auto context = context_;
    context.games = weak_from_this();
    auto game = OnlineGame::make(match, std::move(context));
    store_->addGame(game);
    auto kept = outboxFiles().read(match.matchID);
    if (!kept) {
        // Set aside, so that the player hears of the lost turn once, not at every start.
        kit::logError("OnlineGames: the kept turn of a match cannot be read: " + kept.error().message);
        outboxFiles().setAside(match.matchID);
        ErrorAlertView::show(kept.error());
    }
    // A read error leaves kept empty, and a successful read may hold no entry; only a present
    // entry resumes the sender, before the match is read.
    if (kept && *kept) game->turnSender().resume(std::move(**kept), match);
    // The answer opens the game screen, whose cards take the players' names as they are then.
    game->updateWithReadMatch(match, std::move(completion));
}

OnlineOutboxFiles OnlineGames::outboxFiles() const {
    return OnlineOutboxFiles(store_->gamesDirectoryPath());
}

void OnlineGames::deleteGame(const std::shared_ptr<OnlineGame>& game) {
    // A match that is gone takes no turn: what waited for it goes with it.
    if (game) outboxFiles().remove(game->matchID());
    store_->deleteGame(game);
}

void OnlineGames::addGameFromMatch(const kit::TurnBasedMatch& match, Completion completion) {
    addGame(match, [completion](std::shared_ptr<OnlineGame> game, std::optional<kit::Error> error) {
        // Adapts the game callback to the catalog's, handing out a copy of the match rather than
        // the game.
        if (completion) completion(game ? std::optional(game->match()) : std::nullopt, error);
    });
}

void OnlineGames::updateGameForMatchID(const std::string& matchID, Completion completion) {
    auto game = gameForMatchID(matchID);
    if (!game) {
        // An unknown ID is not an error: both the match and the error come back empty.
        if (completion) completion(std::nullopt, std::nullopt);
        return;
    }
    game->updateWithCompletion(
        [completion](std::shared_ptr<OnlineGame> game, std::optional<kit::Error> error) {
            if (completion) completion(game ? std::optional(game->match()) : std::nullopt, error);
        });
}

void OnlineGames::removeGameForMatchID(const std::string& matchID) {
    if (auto game = gameForMatchID(matchID)) deleteGame(game);
}

void OnlineGames::keepOnlyMatchIDs(const std::set<std::string>& matchIDs) {
    std::vector<std::shared_ptr<OnlineGame>> gone;
    for (const auto& game : store_->onlineGames())
        if (auto online = std::dynamic_pointer_cast<OnlineGame>(game);
            online && !matchIDs.contains(online->matchID()))
            gone.push_back(online);
    // Collected first and removed afterwards, so the store is not changed while its list is
    // walked.
    for (const auto& game : gone)
        store_->removeGame(*game);
    // One notice for the whole batch, and none when nothing went.
    if (!gone.empty()) kit::NotificationCenter::sharedInstance().post(GameStore::kValueChanged);
}

std::vector<kit::TurnBasedMatch> OnlineGames::matchesShown() const {
    std::vector<kit::TurnBasedMatch> matches;
    for (const auto& game : store_->onlineGames())
        if (auto online = std::dynamic_pointer_cast<OnlineGame>(game)) matches.push_back(online->match());
    return matches;
}

std::vector<kit::GamePlayer> OnlineGames::playersShown() const {
    std::vector<kit::GamePlayer> players;
    std::set<std::string> known;
    for (const auto& game : store_->onlineGames()) {
        auto online = std::dynamic_pointer_cast<OnlineGame>(game);
        if (!online) continue;
        // known dedupes by player ID, so a player met in several games is listed once, in
        // first-seen order; seats without a service player are skipped.
        for (const auto& player : {online->onlinePlayer1(), online->onlinePlayer2()})
            if (player && player->gkPlayer() && known.insert(player->gkPlayer()->playerID).second)
                players.push_back(*player->gkPlayer());
    }
    return players;
}

void OnlineGames::addLastSeenGame(const kit::TurnBasedMatch& match, const std::vector<kit::GamePlayer>& players) {
    // A game already listed keeps its own names and is not refreshed.
    if (gameForMatchID(match.matchID)) return;
    // The players cannot be read now: they keep the names they were last read with.
    addGame(match, [players](std::shared_ptr<OnlineGame> game, std::optional<kit::Error>) {
        if (!game) return;
        bool named = false;
        for (const auto& seat : {game->onlinePlayer1(), game->onlinePlayer2()}) {
            // Only seats that have an ID but no service player yet are named; for example, if seat
            // 1 already has a service player, only seat 2 is matched against players.
            if (!seat || seat->gkPlayer() || !seat->playerID()) continue;
            for (const auto& player : players)
                if (player.playerID == *seat->playerID()) {
                    seat->setGkPlayer(player);
                    named = true;
                }
        }
        // An update is announced only when a seat was named.
        if (named) game->notifyUpdate();
    });
}

} // namespace velmora
