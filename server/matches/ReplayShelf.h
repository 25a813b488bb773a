// The replay documents players upload, one file per replay identifier in a folder of the server's,
// with the match whose first data named it (or else the player who first stored it), the player who
// stored the present document beside it, and each owner's replays listed in a folder of its own, so
// one account cannot fill the disk. Several server processes may share the folder: claiming
// an identifier and creating a document are single filesystem steps, and an owner's quota is checked
// and used under a lock on the owner's folder.
#pragma once

#include "kit/foundation/Expected.h"

#include <cstddef>
#include <filesystem>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velmora::matchd {

// What one account's replays may take: a replay counts once, at its present size, however often it
// was replaced.
struct ReplayQuota {
    std::size_t replays = 1000;
    std::size_t bytes = 64u << 20;
};

// The match whose first data named a replay, and the player who wrote that data: the replay's owner.
struct ReplayNaming {
    std::string matchID;
    std::string namer;
};

class ReplayShelf {
public:
    ReplayShelf(std::filesystem::path folder, ReplayQuota quota = {});

    // Seventeen digits, and an "r" for the replay seen from the second player's side.
    static bool isValidIdentifier(const std::string& identifier);

    // The player who first stored the identifier or its other side: `claimant` when nobody had (refused
    // when the claimant keeps its quota's count of replays already), else the first one.
    kit::Expected<std::string> claim(const std::string& identifier, const std::string& claimant);
    bool contains(const std::string& identifier) const;
    // Replaces what is stored, counted against `owner`'s quota (refused when it would go over), and
    // keeps `writer` as the one who stored it; `createOnly` refuses (false) when a document is there
    // already.
    kit::Expected<bool> store(const std::string& identifier, const std::string& owner, const std::string& writer,
                              const std::string& document, bool createOnly);
    // The player who stored the present document; none when nothing is, or when it was stored before
    // writers were kept.
    kit::Expected<std::optional<std::string>> writerOf(const std::string& identifier) const;

    // Takes the replay that `firstData`, the first data of match `matchID` written by `writer`, names
    // for that match, unless a match named it first. Both sides of the replay go with it. Data naming
    // no replay takes nothing.
    kit::Expected<void> takeNaming(const std::string& writer, const std::string& matchID,
                                   const std::vector<std::uint8_t>& firstData);
    // The match that named the replay (either side) first in its first data, if one did.
    kit::Expected<std::optional<ReplayNaming>> naming(const std::string& identifier) const;
    kit::Expected<std::optional<std::string>> document(const std::string& identifier) const;
    // The stored document's size, read without reading the document; none when there is none.
    std::optional<std::size_t> documentBytes(const std::string& identifier) const;
    // The match the replay belongs to, once one was bound to it: the first binding stands for good.
    kit::Expected<std::optional<std::string>> boundMatch(const std::string& identifier) const;
    // Binds `matchID` unless a match is bound already, and answers the one that stands.
    kit::Expected<std::string> bindMatch(const std::string& identifier, const std::string& matchID);

    const std::filesystem::path& folder() const { return folder_; }

private:
    std::filesystem::path documentPath(const std::string& identifier) const;
    std::filesystem::path ownerPath(const std::string& identifier) const;
    std::filesystem::path matchPath(const std::string& identifier) const;
    std::filesystem::path namingPath(const std::string& identifier) const;
    std::filesystem::path writerPath(const std::string& identifier) const;
    // One empty file per replay of the owner, named by its identifier.
    std::filesystem::path ownedFolder(const std::string& owner) const;
    kit::Expected<void> checkRoom(const std::string& owner, const std::string& identifier,
                                  std::size_t documentBytes) const;

    std::filesystem::path folder_;
    ReplayQuota quota_;
};

} // namespace velmora::matchd
