#pragma once

#include "kit/foundation/Expected.h"
#include "kit/foundation/Value.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace velmora {

/// A turn the service has not accepted yet: the match data to send, whether it ends the turn, and
/// the match it was played on (its version and a digest of its data) so that a send made after a
/// restart or a long outage never lands on a match that moved on. The replay document goes with it
/// while it travels outside the data.
struct OnlineOutboxEntry {
    kit::Data data;
    bool endOfTurn = false;
    std::int64_t baseVersion = 0;
    std::uint64_t baseDigest = 0;
    std::optional<kit::Dictionary> document;

    /// A digest of match data, the same on every run and machine.
    static std::uint64_t digestOf(const kit::Data& data);
};

/// The online games' own saved files, one per match with a turn not yet accepted, in the games
/// folder: "<match identifier in hex>.online_game", a property list. A file that cannot be read is
/// reported, never taken for an empty outbox. Main thread only.
class OnlineOutboxFiles {
public:
    static constexpr const char* kExtension = "online_game";

    explicit OnlineOutboxFiles(std::filesystem::path folder)
        : folder_(std::move(folder)) {}

    /// Written atomically; a match identifier too long to name a file keeps its outbox in memory only.
    kit::Expected<void> write(const std::string& matchID, const OnlineOutboxEntry& entry) const;
    /// None when the match has no outbox file.
    kit::Expected<std::optional<OnlineOutboxEntry>> read(const std::string& matchID) const;
    void remove(const std::string& matchID) const;
    /// Renames a file that cannot be read to "<name>.unreadable": kept for a look, never read again.
    void setAside(const std::string& matchID) const;
    /// The match of an outbox file's name; none for another name.
    static std::optional<std::string> matchIDOfFile(const std::filesystem::path& path);
    static constexpr const char* kSetAsideExtension = "unreadable";
    /// The file of a match; none for an identifier too long to name a file.
    std::optional<std::filesystem::path> pathForMatch(const std::string& matchID) const;

private:
    std::filesystem::path folder_;
};

} // namespace velmora
