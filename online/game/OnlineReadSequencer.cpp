#include "online/game/OnlineReadSequencer.h"

#include "online/game/OnlineGame.h"
#include "online/game/OnlineMatchEnding.h"

namespace velmora {

void OnlineReadSequencer::updateWithCompletion(GameCallback completion) {
    const auto& service = game_.context().service;
    if (!service) {
        if (completion) completion(game_.self(), onlineUnavailable("Velmora Online"));
        return;
    }
    auto weak = game_.weakSelf();
    service->loadMatch(game_.matchID(), [weak, completion](std::optional<kit::TurnBasedMatch> match,
                                                           std::optional<kit::Error> error) {
        auto game = weak.lock();
        if (!game) return;
        // A failed load leaves the game as it was and says so; it is not an update.
        if (error || !match) {
            if (completion) completion(game, error ? error : onlineUnavailable("The match"));
            return;
        }
        game->reads().updateWithReadMatch(*match, completion);
    });
}

// Reads are answered in any order with the game's own saves: events, reloads and saves cross on the
// way. Versions tell which is newer; the game's plays that are still on their way are newer than any
// read, so a read answered meanwhile waits for the saves' answers.
void OnlineReadSequencer::updateWithReadMatch(const kit::TurnBasedMatch& read, GameCallback completion) {
    // The service answers again: a turn waiting out its back-off goes now, ahead of this read.
    readAnswered_();
    if (isOlderThanHeld(read) || (awaitingDocument_ && read.version < awaitingDocument_->version)) {
        if (completion) completion(game_.self(), std::nullopt);
        return;
    }
    if (awaitingDocument_ && read.version == awaitingDocument_->version) {
        if (completion) awaitingDocument_->completions.push_back(std::move(completion));
        return;
    }
    if (versions_.hasSendsOut()) {
        versions_.deferRead(read);
        if (completion) completion(game_.self(), std::nullopt);
        return;
    }
    if (read.version == versions_.shownVersion()) {
        // Already shown: nothing to apply again, but still an update (and a match left to end ends).
        OnlineMatchEnding::endAfterUpdate(game_, std::nullopt, std::move(completion));
        game_.notifyUpdate();
        return refreshPlayers();
    }
    applyRead(read, std::move(completion));
}

bool OnlineReadSequencer::isOlderThanHeld(const kit::TurnBasedMatch& read) const {
    const auto shown = versions_.shownVersion();
    return read.version < game_.match().version || (shown && read.version < *shown);
}

// The players are not part of the match's version: a friendship made since (the rematch offer) or a
// name shows only when they are read again.
void OnlineReadSequencer::refreshPlayers() {
    auto weak = game_.weakSelf();
    game_.refreshParticipants([weak, before = knownPlayers()](std::optional<kit::Error> error) {
        auto game = weak.lock();
        if (game && !error && game->reads().knownPlayers() != before) game->notifyUpdate();
    });
}

std::vector<std::optional<kit::GamePlayer>> OnlineReadSequencer::knownPlayers() const {
    std::vector<std::optional<kit::GamePlayer>> known;
    for (const auto& player : {game_.onlinePlayer1(), game_.onlinePlayer2()})
        known.push_back(player ? player->gkPlayer() : std::nullopt);
    return known;
}

// The turn, its board and its document change in one step: a turn that showed before its board
// could be played on the board before it, and one that showed before its document could be played
// on and then lose those plays to the document arriving.
void OnlineReadSequencer::applyRead(const kit::TurnBasedMatch& read, GameCallback completion) {
    auto contents = game_.document().readContents(read, read.matchData);
    auto weak = game_.weakSelf();
    if (!contents) {
        game_.setMatch(read);
        auto damage = contents.error();
        game_.refreshParticipants([weak, damage, completion](std::optional<kit::Error>) {
            auto game = weak.lock();
            if (game && completion) completion(game, damage);
        });
        return;
    }
    // A newer read overtakes one still waiting for its document; those waiting get the newer one.
    ReadAwaitingDocument awaiting{read.version, {}};
    if (awaitingDocument_) awaiting.completions = std::move(awaitingDocument_->completions);
    if (completion) awaiting.completions.push_back(std::move(completion));
    awaitingDocument_ = std::move(awaiting);
    game_.document().fetchDocumentFor(
        *contents, [weak, read, contents = *contents](std::optional<kit::Dictionary> document,
                                                      std::optional<kit::Error> error) {
            if (auto game = weak.lock())
                game->reads().showReadWithDocument(read, contents, std::move(document), error);
        });
}

void OnlineReadSequencer::showReadWithDocument(const kit::TurnBasedMatch& read, MatchContents contents,
                                               std::optional<kit::Dictionary> document,
                                               std::optional<kit::Error> error) {
    // Overtaken by a newer read: its waiters went with it.
    if (!awaitingDocument_ || awaitingDocument_->version != read.version) return;
    auto waiters = std::move(awaitingDocument_->completions);
    awaitingDocument_.reset();
    auto game = game_.self();
    GameCallback completion = [waiters](std::shared_ptr<OnlineGame> game, std::optional<kit::Error> error) {
        for (const auto& waiter : waiters)
            waiter(game, error);
    };
    // No play is left to make in an ended match: its end shows even without the document, which the
    // store may never have received.
    const bool ended = read.status == kit::MatchStatus::Ended;
    if (error && !ended) return completion(game, error);
    // The game's own saves answered meanwhile may have gone past the read, or be out still.
    const auto shown = versions_.shownVersion();
    const bool shownAlready = shown && read.version <= *shown;
    if (isOlderThanHeld(read) || shownAlready) return completion(game, std::nullopt);
    if (versions_.hasSendsOut()) {
        versions_.deferRead(read);
        return completion(game, std::nullopt);
    }
    game_.setMatch(read);
    game_.document().takeContents(std::move(contents), std::move(document));
    versions_.markShown(read.version, OnlineOutboxEntry::digestOf(read.matchData));
    auto weak = game_.weakSelf();
    game_.refreshParticipants([weak, error, completion](std::optional<kit::Error> refreshError) {
        auto game = weak.lock();
        if (!game) return;
        if (!error) return game->reads().finishUpdate(refreshError, completion);
        OnlineMatchEnding::endAfterUpdate(*game, error, completion);
        game->notifyUpdate();
    });
}

void OnlineReadSequencer::applyDeferredRead() {
    if (auto read = versions_.takeDeferredRead()) updateWithReadMatch(*read, nullptr);
}

void OnlineReadSequencer::updateWithMatchDataErrorCompletion(const kit::Data& data,
                                                             std::optional<kit::Error> error,
                                                             GameCallback completion) {
    auto contents = game_.document().readContents(game_.match(), data);
    if (!contents) {
        if (completion) completion(game_.self(), contents.error());
        return;
    }
    auto weak = game_.weakSelf();
    game_.document().fetchDocumentFor(*contents, [weak, contents = *contents, error, completion](
                                                     std::optional<kit::Dictionary> document,
                                                     std::optional<kit::Error> downloadError) mutable {
        auto game = weak.lock();
        if (!game) return;
        if (downloadError) {
            if (completion) completion(game, downloadError);
            return;
        }
        game->document().takeContents(std::move(contents), std::move(document));
        game->reads().finishUpdate(error, completion);
    });
}

void OnlineReadSequencer::finishUpdate(std::optional<kit::Error> error, GameCallback completion) {
    OnlineMatchEnding::endAfterUpdate(game_, error, std::move(completion));
    if (!error) game_.notifyUpdate();
}

} // namespace velmora
