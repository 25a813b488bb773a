// Tokens this server recently found in the store, so that a client's requests need not read the store
// each time. An entry answers only before its token expires, and only for `kRecheckSeconds` after it
// was read: a sign-out on another server sharing the database takes effect here within that time, one
// on this server at once.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace velmora::matchd {

class SessionCache {
public:
    static constexpr double kRecheckSeconds = 1.0;
    // Beyond this many entries the stale ones go, and if that is not enough, all.
    static constexpr std::size_t kMaximumEntries = 100000;

    // Marks where a read of the store began: what was read is remembered only when no token was
    // forgotten since, so a sign-out racing the read cannot be undone by it.
    using ReadMark = std::uint64_t;
    ReadMark markRead() const;

    // The player holding the token of `digest` at `now`, when known and still fresh.
    std::optional<std::string> holder(const std::string& digest, double now) const;
    void remember(const std::string& digest, std::string playerID, double expiresAt, double now, ReadMark mark);
    void forget(const std::string& digest);

private:
    struct Entry {
        std::string playerID;
        double expiresAt;
        double readAt;
    };
    void makeRoom(double now);

    mutable std::mutex mutex_;
    std::unordered_map<std::string, Entry> entries_;
    std::uint64_t forgotten_ = 0;
};

} // namespace velmora::matchd
