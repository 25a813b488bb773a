// A match store that keeps an index beside its match rows (who sits in which match, which matches
// wait for an opponent): each write of a match changes its row and its index in one transaction, also
// when called outside one. Backends write the row and the index; this class makes them one write.
#pragma once

#include "matchservice/MatchStore.h"

namespace velmora::matchservice {

class IndexedMatchStore : public MatchStore {
public:
    kit::Expected<void> insertMatch(const StoredMatch& match) override;
    kit::Expected<bool> updateMatch(const StoredMatch& match, std::int64_t expectedVersion) override;
    kit::Expected<void> deleteMatch(const std::string& matchID) override;

protected:
    // Inside the transaction these wrappers open.
    virtual kit::Expected<void> insertMatchWithIndex(const StoredMatch& match) = 0;
    // Writes only when the stored version is `expectedVersion`; answers false (nothing written) otherwise.
    virtual kit::Expected<bool> updateMatchWithIndex(const StoredMatch& match,
                                                     std::int64_t expectedVersion) = 0;
    virtual kit::Expected<void> deleteMatchWithIndex(const std::string& matchID) = 0;
};

} // namespace velmora::matchservice
