/*
 * Keeps a map from match ID to the latest match it was given or loaded, and posts GameStore's
 * value-changed notification only when an ID enters or leaves that map, never when an entry is
 * replaced. Additions answer their completion through dispatchMain, while updates answer from
 * inside the service's load callback. Updates reach the catalog through a weak pointer, so the
 * catalog must be owned by a shared_ptr before one is started.
 */
#include "online/tests/MatchCatalog.h"

#include "core/store/GameStore.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/RunLoop.h"

namespace velmora {

namespace {
// Lets anything listening to the game store refresh as if the list of games had changed.
void postStoreChange() {
    kit::NotificationCenter::sharedInstance().post(GameStore::kValueChanged);
}
} // namespace

void MatchCatalog::addGameFromMatch(const kit::TurnBasedMatch& match, Completion completion) {
    // Membership is checked before the assignment because operator[] would create the key, so
    // replacing a known match posts nothing.
    const bool added = !matches_.contains(match.matchID);
    matches_[match.matchID] = match;
    if (added) postStoreChange();
    if (completion) kit::dispatchMain([completion, match] { completion(match, std::nullopt); });
}

void MatchCatalog::updateGameForMatchID(const std::string& matchID, Completion completion) {
    // If the catalog is gone before the answer, the match is not stored but the caller still hears
    // it; an update that brings a new ID posts no notification.
    service_->loadMatch(matchID,
                        [weak = weak_from_this(), completion](std::optional<kit::TurnBasedMatch> match,
                                                              std::optional<kit::Error> error) {
                            if (auto self = weak.lock(); self && match)
                                self->matches_[match->matchID] = *match;
                            if (completion) completion(match, error);
                        });
}

void MatchCatalog::removeGameForMatchID(const std::string& matchID) {
    // erase returns the count removed, so an unknown ID posts nothing.
    if (matches_.erase(matchID)) postStoreChange();
}

void MatchCatalog::keepOnlyMatchIDs(const std::set<std::string>& matchIDs) {
    const auto before = matches_.size();
    // With {a, b, c} held and {b, d} kept, a and c go, d is not added, and one notification is
    // posted however many were removed.
    std::erase_if(matches_, [&](const auto& entry) { return !matchIDs.contains(entry.first); });
    if (matches_.size() != before) postStoreChange();
}

} // namespace velmora
