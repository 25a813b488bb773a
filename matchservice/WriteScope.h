// One write transaction as the rules see it: the tables of the connection it runs on, and the players
// whose events it added, to be told once it commits (not before: a woken reader must find them). Made by a
// MatchDatabase for each run of a transaction's work, so every check and write of that work happen on
// one connection in one transaction.
#pragma once

#include "matchservice/MatchStore.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velmora::matchservice {

class WriteScope {
public:
    WriteScope(MatchStore& store, const void* database)
        : store_(store)
        , database_(database) {}
    WriteScope(const WriteScope&) = delete;
    WriteScope& operator=(const WriteScope&) = delete;

    // The transaction's tables: reads on them see the transaction's own writes. Events are added
    // through the scope alone, so that nobody waiting for one is left unwoken.
    MatchTable& matches() const { return store_; }
    PlayerTable& players() const { return store_; }
    ScoreTable& scores() const { return store_; }
    FriendTable& friends() const { return store_; }
    // The transaction's connection as `Store`, the store of `database`, for the tables of a part of
    // the server on the same connection; none when another database opened the scope.
    template <class Store> Store* connectionOf(const void* database) const {
        return database == database_ ? &static_cast<Store&>(store_) : nullptr;
    }

    // Adds the event in the transaction; its recipient is told after the commit.
    kit::Expected<void> addEvent(const MatchEvent& event) {
        auto added = store_.addEvent(event);
        if (added) recipients_.push_back(event.recipientID);
        return added;
    }
    // Writes the match over `expectedVersion` with its events (MatchStore::updateMatchWithEvents, the
    // last write of the work); their recipients are told after the commit.
    kit::Expected<bool> updateMatchWithEvents(const StoredMatch& match, std::int64_t expectedVersion,
                                             const std::vector<MatchEvent>& events) {
        auto written = store_.updateMatchWithEvents(match, expectedVersion, events);
        if (written && *written)
            for (const auto& event : events)
                recipients_.push_back(event.recipientID);
        return written;
    }
    // Taking or dropping events wakes nobody.
    kit::Expected<std::vector<MatchEvent>> takeEvents(const std::string& recipientID) {
        return store_.takeEvents(recipientID);
    }
    kit::Expected<void> dropEvents(const std::string& recipientID, const std::string& matchID) {
        return store_.dropEvents(recipientID, matchID);
    }
    const std::vector<std::string>& recipients() const { return recipients_; }

private:
    MatchStore& store_;
    const void* database_;
    std::vector<std::string> recipients_;
};

} // namespace velmora::matchservice
