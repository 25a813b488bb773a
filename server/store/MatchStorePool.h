// The match store over several connections, so requests do not queue behind one. A transaction
// takes a writing connection for the whole of its work (nested calls on the same thread join it);
// a read outside a transaction takes any reading connection. SQLite gives one writer (it writes
// one transaction at a time anyway, and waiting here is cheaper than its busy loop) and readers
// that see the last commit without waiting for the writer (WAL); PostgreSQL gives the same
// connections for both.
#pragma once

#include "matchservice/MatchStore.h"
#include "server/store/ConnectionLanes.h"
#include "server/store/GroupCommit.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace velmora::matchd {

template <class Store> class MatchStorePool : public kit::MatchStore {
public:
    // Runs one work in a savepoint of the store's open transaction, undone when it fails or throws.
    using Savepoint = std::function<kit::Expected<void>(Store&, const GroupCommit::Work&)>;

    // With no readers, reads borrow from the writers. With `savepoint`, transactions that arrive
    // together share one commit (GroupCommit) on the one writer.
    MatchStorePool(std::vector<std::unique_ptr<Store>> writers, std::vector<std::unique_ptr<Store>> readers,
                   Savepoint savepoint = {})
        : writers_(std::move(writers))
        , readers_(std::move(readers)) {
        if (savepoint)
            groupCommit_ = std::make_unique<GroupCommit>(inOneTransaction(), inSavepoint(savepoint));
    }

    // Runs `use` with the connection of this thread's transaction, or a free writing one.
    template <class Use> auto withWriter(Use&& use) {
        if (Store* own = ownTransaction()) return use(*own);
        auto lease = writers_.borrow();
        return use(lease.store());
    }
    // Runs `use` with the connection of this thread's transaction (it sees its own writes), or a
    // free reading one.
    template <class Use> auto withReader(Use&& use) {
        if (Store* own = ownTransaction()) return use(*own);
        auto lease = (readers_.empty() ? writers_ : readers_).borrow();
        return use(lease.store());
    }
    // The connection of the transaction this thread runs, if any.
    Store* ownTransaction() const {
        for (const auto& [pool, store] : bound_)
            if (pool == this) return store;
        return nullptr;
    }

    kit::Expected<void> transaction(const std::function<kit::Expected<void>()>& work) override {
        if (Store* own = ownTransaction()) return own->transaction(work);
        if (groupCommit_) return groupCommit_->run(work);
        auto lease = writers_.borrow();
        Binding binding(this, lease.store());
        return lease.store().transaction(work);
    }

    kit::Expected<std::optional<kit::StoredMatch>> match(const std::string& matchID) override {
        return withReader([&](Store& store) { return store.match(matchID); });
    }
    kit::Expected<std::vector<kit::StoredMatch>> allMatches() override {
        return withReader([&](Store& store) { return store.allMatches(); });
    }
    kit::Expected<std::vector<kit::StoredMatch>> matchesOfPlayer(const std::string& playerID) override {
        return withReader([&](Store& store) { return store.matchesOfPlayer(playerID); });
    }
    kit::Expected<std::vector<std::string>>
    waitingMatchIDs(int playerGroup, const std::string& excludedPlayer, std::size_t limit) override {
        return withReader(
            [&](Store& store) { return store.waitingMatchIDs(playerGroup, excludedPlayer, limit); });
    }
    kit::Expected<void> insertMatch(const kit::StoredMatch& match) override {
        return withWriter([&](Store& store) { return store.insertMatch(match); });
    }
    kit::Expected<bool> updateMatch(const kit::StoredMatch& match, std::int64_t expectedVersion) override {
        return withWriter([&](Store& store) { return store.updateMatch(match, expectedVersion); });
    }
    kit::Expected<void> deleteMatch(const std::string& matchID) override {
        return withWriter([&](Store& store) { return store.deleteMatch(matchID); });
    }

    kit::Expected<std::optional<kit::GamePlayer>> player(const std::string& playerID) override {
        return withReader([&](Store& store) { return store.player(playerID); });
    }
    kit::Expected<std::optional<kit::GamePlayer>> playerWithAlias(const std::string& alias) override {
        return withReader([&](Store& store) { return store.playerWithAlias(alias); });
    }
    kit::Expected<void> insertPlayer(const kit::GamePlayer& player) override {
        return withWriter([&](Store& store) { return store.insertPlayer(player); });
    }

    kit::Expected<std::optional<std::int64_t>> score(const std::string& leaderboardID,
                                                     const std::string& playerID) override {
        return withReader([&](Store& store) { return store.score(leaderboardID, playerID); });
    }
    kit::Expected<void> setScore(const std::string& leaderboardID, const std::string& playerID,
                                 std::int64_t value) override {
        return withWriter([&](Store& store) { return store.setScore(leaderboardID, playerID, value); });
    }
    kit::Expected<std::vector<kit::LeaderboardScore>> scores(const std::string& leaderboardID) override {
        return withReader([&](Store& store) { return store.scores(leaderboardID); });
    }

    kit::Expected<std::vector<std::string>> friendsOf(const std::string& playerID) override {
        return withReader([&](Store& store) { return store.friendsOf(playerID); });
    }
    kit::Expected<void> addFriendship(const std::string& a, const std::string& b) override {
        return withWriter([&](Store& store) { return store.addFriendship(a, b); });
    }
    kit::Expected<void> addFriendRequest(const kit::FriendRequest& request) override {
        return withWriter([&](Store& store) { return store.addFriendRequest(request); });
    }
    kit::Expected<std::vector<kit::FriendRequest>>
    friendRequestsFor(const std::string& recipientID) override {
        return withReader([&](Store& store) { return store.friendRequestsFor(recipientID); });
    }
    kit::Expected<void> deleteFriendRequest(const std::string& senderID,
                                            const std::string& recipientID) override {
        return withWriter([&](Store& store) { return store.deleteFriendRequest(senderID, recipientID); });
    }

    kit::Expected<void> addEvent(const kit::MatchEvent& event) override {
        return withWriter([&](Store& store) { return store.addEvent(event); });
    }
    kit::Expected<bool> hasEvents(const std::string& recipientID) override {
        return withReader([&](Store& store) { return store.hasEvents(recipientID); });
    }
    kit::Expected<std::vector<kit::MatchEvent>> takeEvents(const std::string& recipientID) override {
        return withWriter([&](Store& store) { return store.takeEvents(recipientID); });
    }

private:
    // Lends the connection to this thread's nested calls for as long as the transaction runs.
    class Binding {
    public:
        Binding(const MatchStorePool* pool, Store& store)
            : entry_(pool, &store) {
            bound_.push_back(entry_);
        }
        ~Binding() { bound_.erase(std::find(bound_.begin(), bound_.end(), entry_)); }
        Binding(const Binding&) = delete;
        Binding& operator=(const Binding&) = delete;

    private:
        std::pair<const void*, Store*> entry_;
    };

    GroupCommit::InTransaction inOneTransaction() {
        return [this](const std::function<void()>& runAll) {
            auto lease = writers_.borrow();
            Binding binding(this, lease.store());
            return lease.store().transaction([&]() -> kit::Expected<void> {
                runAll();
                return {};
            });
        };
    }
    GroupCommit::InSavepoint inSavepoint(Savepoint savepoint) {
        return
            [this, savepoint](const GroupCommit::Work& work) { return savepoint(*ownTransaction(), work); };
    }

    ConnectionLanes<Store> writers_;
    ConnectionLanes<Store> readers_;
    std::unique_ptr<GroupCommit> groupCommit_;
    // Which connection each pool lent to this thread's running transaction.
    static inline thread_local std::vector<std::pair<const void*, Store*>> bound_;
};

} // namespace velmora::matchd
