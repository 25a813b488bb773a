#include "matchservice/RecentMatches.h"

namespace velmora::matchservice {

std::size_t RecentMatches::bytesOf(const StoredMatch& stored) {
    // The data, and about what the rest of a match takes.
    return stored.match.matchData.size() + 1024;
}

void RecentMatches::remember(const StoredMatch& stored) {
    std::lock_guard lock(mutex_);
    auto found = matches_.find(stored.match.matchID);
    if (found != matches_.end()) {
        if (found->second.match.version >= stored.match.version) return;
        bytes_ -= bytesOf(found->second);
        matches_.erase(found);
    }
    if (bytesOf(stored) > capacityBytes_) return;
    // Full: start again rather than keep an order; the matches in play are back after one read each.
    if (bytes_ + bytesOf(stored) > capacityBytes_) {
        matches_.clear();
        bytes_ = 0;
    }
    bytes_ += bytesOf(stored);
    matches_.emplace(stored.match.matchID, stored);
}

std::optional<StoredMatch> RecentMatches::at(const std::string& matchID, std::int64_t version) {
    std::lock_guard lock(mutex_);
    auto found = matches_.find(matchID);
    if (found == matches_.end() || found->second.match.version != version) return std::nullopt;
    return found->second;
}

} // namespace velmora::matchservice
