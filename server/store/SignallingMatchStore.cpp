/*
 * Wraps a match store so that each added event signals its recipient through the hub, but signals
 * raised inside a transaction wait until that transaction commits. `transaction` installs a
 * thread-local recipient list for the duration of its work. `addEvent` appends to that list when
 * one is set and signals at once otherwise, and the list is signalled after a successful commit.
 * Every other method passes straight through to the wrapped store.
 */
#include "server/store/SignallingMatchStore.h"

#include <utility>

namespace velmora::matchd {

using namespace kit;

SignallingMatchStore::SignallingMatchStore(std::unique_ptr<MatchStore> store, EventHub& hub)
    : store_(std::move(store))
    , hub_(hub) {}

namespace {

// The recipients of events added by the running transaction's work, on whichever thread runs it
// (a shared commit runs others' works): told once it commits, so a waiter that wakes reads them
// (readers do not wait for the writer, they see the last commit).
thread_local std::vector<std::string>* pendingSignals = nullptr;

// Swaps the thread-local list in on construction and restores the previous one on destruction, so
// the list is reset even when the work returns early or throws.
class PendingScope {
public:
    explicit PendingScope(std::vector<std::string>* recipients)
        : outer_(std::exchange(pendingSignals, recipients)) {}
    ~PendingScope() { pendingSignals = outer_; }
    PendingScope(const PendingScope&) = delete;
    PendingScope& operator=(const PendingScope&) = delete;

private:
    std::vector<std::string>* outer_;
};

} // namespace

// An event that fails to add signals nobody. Inside a transaction the recipient is only queued, so
// a recipient given two events there is signalled twice after the commit.
Expected<void> SignallingMatchStore::addEvent(const MatchEvent& event) {
    auto added = store_->addEvent(event);
    if (!added) return added;
    if (pendingSignals)
        pendingSignals->push_back(event.recipientID);
    else
        hub_.signal(event.recipientID);
    return added;
}

Expected<void> SignallingMatchStore::transaction(const std::function<Expected<void>()>& work) {
    // Already inside a transaction of this wrapper on this thread: events go to the outer list and
    // are signalled when the outer transaction commits, not here.
    if (pendingSignals) return store_->transaction(work);
    // The list lives on this frame, so each outermost transaction gathers only its own recipients.
    std::vector<std::string> recipients;
    auto done = store_->transaction([&]() -> Expected<void> {
        // A transaction that runs again after a conflict adds its events again: only the last run counts.
        recipients.clear();
        PendingScope scope(&recipients);
        return work();
    });
    // A failed transaction drops the gathered recipients without signalling any of them.
    if (done)
        for (const auto& recipient : recipients)
            hub_.signal(recipient);
    return done;
}

// Reads and the remaining writes pass through unchanged; only `addEvent` and `transaction` deal
// with signals.
Expected<std::optional<StoredMatch>> SignallingMatchStore::match(const std::string& matchID) {
    return store_->match(matchID);
}
Expected<std::vector<StoredMatch>> SignallingMatchStore::allMatches() {
    return store_->allMatches();
}
Expected<std::vector<StoredMatch>> SignallingMatchStore::matchesOfPlayer(const std::string& playerID) {
    return store_->matchesOfPlayer(playerID);
}
Expected<std::vector<std::string>>
SignallingMatchStore::waitingMatchIDs(int playerGroup, const std::string& excludedPlayer, std::size_t limit) {
    return store_->waitingMatchIDs(playerGroup, excludedPlayer, limit);
}
Expected<void> SignallingMatchStore::insertMatch(const StoredMatch& match) {
    return store_->insertMatch(match);
}
Expected<bool> SignallingMatchStore::updateMatch(const StoredMatch& match, std::int64_t expectedVersion) {
    return store_->updateMatch(match, expectedVersion);
}
Expected<void> SignallingMatchStore::deleteMatch(const std::string& matchID) {
    return store_->deleteMatch(matchID);
}
Expected<std::optional<GamePlayer>> SignallingMatchStore::player(const std::string& playerID) {
    return store_->player(playerID);
}
Expected<std::optional<GamePlayer>> SignallingMatchStore::playerWithAlias(const std::string& alias) {
    return store_->playerWithAlias(alias);
}
Expected<void> SignallingMatchStore::insertPlayer(const GamePlayer& player) {
    return store_->insertPlayer(player);
}
Expected<std::optional<std::int64_t>> SignallingMatchStore::score(const std::string& leaderboardID,
                                                                  const std::string& playerID) {
    return store_->score(leaderboardID, playerID);
}
Expected<void> SignallingMatchStore::setScore(const std::string& leaderboardID, const std::string& playerID,
                                              std::int64_t value) {
    return store_->setScore(leaderboardID, playerID, value);
}
Expected<std::vector<LeaderboardScore>> SignallingMatchStore::scores(const std::string& leaderboardID) {
    return store_->scores(leaderboardID);
}
Expected<std::vector<std::string>> SignallingMatchStore::friendsOf(const std::string& playerID) {
    return store_->friendsOf(playerID);
}
Expected<void> SignallingMatchStore::addFriendship(const std::string& a, const std::string& b) {
    return store_->addFriendship(a, b);
}
Expected<void> SignallingMatchStore::addFriendRequest(const FriendRequest& request) {
    return store_->addFriendRequest(request);
}
Expected<std::vector<FriendRequest>> SignallingMatchStore::friendRequestsFor(const std::string& recipientID) {
    return store_->friendRequestsFor(recipientID);
}
Expected<void> SignallingMatchStore::deleteFriendRequest(const std::string& senderID,
                                                         const std::string& recipientID) {
    return store_->deleteFriendRequest(senderID, recipientID);
}
Expected<bool> SignallingMatchStore::hasEvents(const std::string& recipientID) {
    return store_->hasEvents(recipientID);
}
// Taking events sends no signal.
Expected<std::vector<MatchEvent>> SignallingMatchStore::takeEvents(const std::string& recipientID) {
    return store_->takeEvents(recipientID);
}

} // namespace velmora::matchd
