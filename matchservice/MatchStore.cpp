/*
 * Default updateMatchWithEvents: a version-checked update and its events run in one store
 * transaction, so a stale version writes neither.
 */
#include "matchservice/MatchStore.h"

namespace velmora::matchservice {

kit::Expected<bool> MatchStore::updateMatchWithEvents(const StoredMatch& match, std::int64_t expectedVersion,
                                                      const std::vector<MatchEvent>& events) {
    bool written = false;
    auto done = transaction([&]() -> kit::Expected<void> {
        auto updated = updateMatch(match, expectedVersion);
        if (!updated) return updated.error();
        written = *updated;
        // On a version mismatch no events are added and the work succeeds, so the caller gets
        // false, not an error.
        if (!written) return {};
        for (const auto& event : events)
            if (auto added = addEvent(event); !added) return added;
        return {};
    });
    if (!done) return done.error();
    return written;
}

} // namespace velmora::matchservice
