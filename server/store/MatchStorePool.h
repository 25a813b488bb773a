// The match database over several connections, so requests do not queue behind one. A write takes a
// writing connection for the whole of its transaction, and its work reaches that connection only
// through the WriteScope it is given; a read takes any reading connection. SQLite gives one writer (it
// writes one transaction at a time anyway, and waiting here is cheaper than its busy loop) and readers
// that see the last commit without waiting for the writer (WAL); PostgreSQL gives the same connections
// for both.
#pragma once

#include "matchservice/MatchDatabase.h"
#include "server/store/ConnectionLanes.h"
#include "server/store/GroupCommit.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace velmora::matchd {

// How a pool takes a player's events: a read, then a write transaction only when there are any; or one
// statement on its own, which takes each event once even against other servers (the store's takeEvents
// is then a single atomic statement).
enum class EventTaking { ReadThenWrite, OneStatement };

template <class Store> class MatchStorePool : public matchservice::MatchDatabase {
public:
    // Runs one work in a savepoint of the store's open transaction, undone when it fails or throws.
    using Savepoint = std::function<kit::Expected<void>(Store&, const GroupCommit::Work&)>;

    // With no readers, reads borrow from the writers. With `savepoint`, transactions that arrive
    // together share one commit (GroupCommit) on the one writer. `signal` hears of each recipient of
    // a committed transaction's events.
    MatchStorePool(std::vector<std::unique_ptr<Store>> writers, std::vector<std::unique_ptr<Store>> readers,
                   Savepoint savepoint = {}, Signal signal = {}, EventTaking eventTaking = EventTaking::ReadThenWrite)
        : MatchDatabase(std::move(signal))
        , writers_(std::move(writers))
        , readers_(std::move(readers))
        , eventTaking_(eventTaking) {
        if (savepoint)
            groupCommit_ = std::make_unique<GroupCommit>(inOneTransaction(), inSavepoint(std::move(savepoint)));
    }

    // Runs `use` with a free writing connection, outside any transaction of the rules (the schema, a
    // statement that stands alone).
    template <class Use> auto withWriter(Use&& use) {
        auto lease = writers_.borrow();
        return use(lease.store());
    }
    // Runs `use` with a free reading connection.
    template <class Use> auto withReader(Use&& use) {
        auto lease = (readers_.empty() ? writers_ : readers_).borrow();
        return use(lease.store());
    }
    // The connection of a transaction this pool runs, for tables of the server's own that change in
    // it; none for a scope of another database.
    Store* connectionOf(const matchservice::WriteScope& scope) const {
        return scope.connectionOf<Store>(this);
    }

    kit::Expected<void> read(const Read& read) override {
        return withReader([&](Store& store) { return read(store); });
    }

    kit::Expected<std::vector<matchservice::MatchEvent>> takeEvents(const std::string& recipientID) override {
        if (eventTaking_ == EventTaking::ReadThenWrite) return MatchDatabase::takeEvents(recipientID);
        return withWriter([&](Store& store) { return store.takeEvents(recipientID); });
    }

protected:
    kit::Expected<void> runInTransaction(const Work& work) override {
        if (groupCommit_) return groupCommit_->run([&] { return inScope(*groupWriter_, work); });
        auto lease = writers_.borrow();
        return lease.store().transaction([&] { return inScope(lease.store(), work); });
    }

private:
    kit::Expected<void> inScope(Store& store, const Work& work) {
        matchservice::WriteScope scope(store, this);
        return work(scope);
    }

    // The leader of a shared commit runs every work of its batch on the one writer it holds.
    GroupCommit::InTransaction inOneTransaction() {
        return [this](const std::function<void()>& runAll) {
            auto lease = writers_.borrow();
            groupWriter_ = &lease.store();
            auto done = lease.store().transaction([&]() -> kit::Expected<void> {
                runAll();
                return {};
            });
            groupWriter_ = nullptr;
            return done;
        };
    }
    GroupCommit::InSavepoint inSavepoint(Savepoint savepoint) {
        return [this, savepoint](const GroupCommit::Work& work) { return savepoint(*groupWriter_, work); };
    }

    ConnectionLanes<Store> writers_;
    ConnectionLanes<Store> readers_;
    EventTaking eventTaking_;
    std::unique_ptr<GroupCommit> groupCommit_;
    // The writer of the shared commit running now; only its leader, one thread at a time, reads it.
    Store* groupWriter_ = nullptr;
};

} // namespace velmora::matchd
