#include "matchservice/RecentMatches.h"

namespace velmora::matchservice {

void RecentMatches::remember(const StoredMatch& stored) {
    std::lock_guard lock(mutex_);
    auto found = matches_.find(stored.match.matchID);
    if (found != matches_.end()) {
        if (found->second.match.version < stored.match.version) found->second = stored;
        return;
    }
    // Full: start again rather than keep an order; the matches in play are back after one read each.
    if (matches_.size() >= capacity_) matches_.clear();
    matches_.emplace(stored.match.matchID, stored);
}

std::optional<StoredMatch> RecentMatches::at(const std::string& matchID, std::int64_t version) {
    std::lock_guard lock(mutex_);
    auto found = matches_.find(matchID);
    if (found == matches_.end() || found->second.match.version != version) return std::nullopt;
    return found->second;
}

} // namespace velmora::matchservice
