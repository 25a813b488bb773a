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

template <class Store> class MatchStorePool : public matchservice::MatchDatabase {
public:
    using Commit = GroupCommit<Store>;
    // Runs one work in a savepoint of the store's open transaction, undone when it fails or throws; an
    // outer error when the transaction cannot go on. `first` as in GroupCommit.
    using Savepoint =
        std::function<typename Commit::Outcome(Store&, const std::function<kit::Expected<void>()>&, bool first)>;

    // With no readers, reads borrow from the writers. With `savepoint`, transactions that arrive
    // together share one commit (GroupCommit) on a writer. `signal` hears of each recipient of a
    // committed transaction's events.
    MatchStorePool(std::vector<std::unique_ptr<Store>> writers, std::vector<std::unique_ptr<Store>> readers,
                   Savepoint savepoint = {}, Signal signal = {})
        : MatchDatabase(std::move(signal))
        , writers_(std::move(writers))
        , readers_(std::move(readers)) {
        if (savepoint)
            groupCommit_ = std::make_unique<Commit>(inOneTransaction(), inSavepoint(std::move(savepoint)));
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
        return scope.database() == this ? &static_cast<Store&>(scope.store()) : nullptr;
    }

    kit::Expected<void> read(const Read& read) override {
        return withReader([&](Store& store) { return read(store); });
    }

protected:
    kit::Expected<void> runInTransaction(const Work& work) override {
        if (groupCommit_) return groupCommit_->run([&](Store& store) { return inScope(store, work); });
        auto lease = writers_.borrow();
        return lease.store().transaction([&] { return inScope(lease.store(), work); });
    }

private:
    kit::Expected<void> inScope(Store& store, const Work& work) {
        matchservice::WriteScope scope(store, this);
        return work(scope);
    }

    // The leader of a shared commit runs every work of its batch on a writer it holds.
    typename Commit::InTransaction inOneTransaction() {
        return [this](const typename Commit::RunAll& runAll) {
            auto lease = writers_.borrow();
            return lease.store().transaction([&] { return runAll(lease.store()); });
        };
    }
    static typename Commit::InSavepoint inSavepoint(Savepoint savepoint) {
        return [savepoint](Store& store, const typename Commit::Work& work, bool first) {
            return savepoint(store, [&] { return work(store); }, first);
        };
    }

    ConnectionLanes<Store> writers_;
    ConnectionLanes<Store> readers_;
    std::unique_ptr<Commit> groupCommit_;
};

} // namespace velmora::matchd
