// One write transaction as the rules see it: the connection it runs on, and the players whose events
// it added, to be told once it commits (not before: a woken reader must find them). Made by a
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

    // The transaction's connection: reads on it see the transaction's own writes.
    MatchStore& store() const { return store_; }
    // The database that opened the scope, so a part of the server with tables of its own on the same
    // connection can tell its scopes apart.
    const void* database() const { return database_; }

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
    const std::vector<std::string>& recipients() const { return recipients_; }

private:
    MatchStore& store_;
    const void* database_;
    std::vector<std::string> recipients_;
};

} // namespace velmora::matchservice
