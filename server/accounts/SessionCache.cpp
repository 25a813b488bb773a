/*
 * One mutex guards the map and the forget counter. A reader takes markRead before reading the
 * store, and remember drops what it read if forget ran since, so a token signed out during the
 * read is not cached again.
 */
#include "server/accounts/SessionCache.h"

#include <iterator>

namespace velmora::matchd {

SessionCache::ReadMark SessionCache::markRead() const {
    std::lock_guard lock(mutex_);
    return forgotten_;
}

std::optional<std::string> SessionCache::holder(const std::string& digest, double now) const {
    std::lock_guard lock(mutex_);
    auto found = entries_.find(digest);
    if (found == entries_.end()) return std::nullopt;
    const auto& entry = found->second;
    // Fresh only within kRecheckSeconds of its read and before expiry: read at 100.0, it answers
    // until just before 101.0; a clock behind readAt also misses.
    if (now >= entry.expiresAt || now < entry.readAt || now >= entry.readAt + kRecheckSeconds) return std::nullopt;
    return entry.playerID;
}

void SessionCache::remember(const std::string& digest, std::string playerID, double expiresAt, double now,
                            ReadMark mark) {
    std::lock_guard lock(mutex_);
    if (mark != forgotten_) return;
    // Entries are only pruned when the map is full.
    if (entries_.size() >= kMaximumEntries) makeRoom(now);
    entries_[digest] = Entry{std::move(playerID), expiresAt, now};
}

void SessionCache::forget(const std::string& digest) {
    std::lock_guard lock(mutex_);
    entries_.erase(digest);
    // Counted even when the digest was not cached, which voids every read begun before.
    ++forgotten_;
}

void SessionCache::makeRoom(double now) {
    for (auto entry = entries_.begin(); entry != entries_.end();)
        entry = now >= entry->second.readAt + kRecheckSeconds || now >= entry->second.expiresAt
                    ? entries_.erase(entry)
                    : std::next(entry);
    // When nothing was stale, everything goes; lookups then miss until entries are remembered
    // again.
    if (entries_.size() >= kMaximumEntries) entries_.clear();
}

} // namespace velmora::matchd
