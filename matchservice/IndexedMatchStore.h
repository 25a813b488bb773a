// A match store that keeps an index beside its match rows (who sits in which match, which matches
// wait for an opponent): each write of a match changes its row and its index in one transaction, also
// when called outside one. Backends write the row and the index; this class makes them one write.
#pragma once

#include "matchservice/MatchStore.h"

namespace kit {

class IndexedMatchStore : public MatchStore {
public:
    Expected<void> insertMatch(const StoredMatch& match) override;
    Expected<bool> updateMatch(const StoredMatch& match, std::int64_t expectedVersion) override;
    Expected<void> deleteMatch(const std::string& matchID) override;

protected:
    // Inside the transaction these wrappers open.
    virtual Expected<void> insertMatchWithIndex(const StoredMatch& match) = 0;
    // Writes only when the stored version is `expectedVersion`; answers false (nothing written) otherwise.
    virtual Expected<bool> updateMatchWithIndex(const StoredMatch& match, std::int64_t expectedVersion) = 0;
    virtual Expected<void> deleteMatchWithIndex(const std::string& matchID) = 0;
};

} // namespace kit
