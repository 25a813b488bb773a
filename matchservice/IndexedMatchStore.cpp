/*
 * Runs each match write inside transaction(), so the backend's row write and index write land
 * together or not at all. updateMatch carries the backend's version-check answer out of the
 * transaction lambda.
 */
#include "matchservice/IndexedMatchStore.h"

namespace velmora::matchservice {

kit::Expected<void> IndexedMatchStore::insertMatch(const StoredMatch& match) {
    return transaction([&] { return insertMatchWithIndex(match); });
}

kit::Expected<bool> IndexedMatchStore::updateMatch(const StoredMatch& match, std::int64_t expectedVersion) {
    // Stays false unless the backend wrote over the expected version; an error inside the
    // transaction is returned instead.
    bool written = false;
    auto done = transaction([&]() -> kit::Expected<void> {
        auto updated = updateMatchWithIndex(match, expectedVersion);
        if (!updated) return updated.error();
        written = *updated;
        return {};
    });
    if (!done) return done.error();
    return written;
}

kit::Expected<void> IndexedMatchStore::deleteMatch(const std::string& matchID) {
    return transaction([&] { return deleteMatchWithIndex(matchID); });
}

} // namespace velmora::matchservice
