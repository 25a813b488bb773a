// The stored form of each match as this process last read or wrote it. A version of a match is written
// once, so an entry is exactly what the store held at that version, whatever other processes wrote
// since: a write that starts from it still lands only over that same version.
#pragma once

#include "matchservice/MatchStore.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace velmora::matchservice {

class RecentMatches {
public:
    // Holds at most about `capacityBytes` of matches: a match's data may be large.
    explicit RecentMatches(std::size_t capacityBytes = 32 * 1024 * 1024)
        : capacityBytes_(capacityBytes) {}

    // Keeps the later of this and what is kept for the match.
    void remember(const StoredMatch& stored);
    // The match at exactly `version`, when that is the version kept.
    std::optional<StoredMatch> at(const std::string& matchID, std::int64_t version);

private:
    static std::size_t bytesOf(const StoredMatch& stored);

    std::size_t capacityBytes_;
    std::size_t bytes_ = 0;
    std::mutex mutex_;
    std::unordered_map<std::string, StoredMatch> matches_;
};

} // namespace velmora::matchservice
