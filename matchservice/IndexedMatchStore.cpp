#include "matchservice/IndexedMatchStore.h"

namespace kit {

Expected<void> IndexedMatchStore::insertMatch(const StoredMatch& match) {
    return transaction([&] { return insertMatchWithIndex(match); });
}

Expected<bool> IndexedMatchStore::updateMatch(const StoredMatch& match, std::int64_t expectedVersion) {
    bool written = false;
    auto done = transaction([&]() -> Expected<void> {
        auto updated = updateMatchWithIndex(match, expectedVersion);
        if (!updated) return updated.error();
        written = *updated;
        return {};
    });
    if (!done) return done.error();
    return written;
}

Expected<void> IndexedMatchStore::deleteMatch(const std::string& matchID) {
    return transaction([&] { return deleteMatchWithIndex(matchID); });
}

} // namespace kit
