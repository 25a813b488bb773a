// The replay documents players upload, one file per replay identifier in a folder of the server's,
// with the player who first stored it beside it. Several server processes may share the folder:
// claiming an identifier and creating a document are single filesystem steps.
#pragma once

#include "kit/foundation/Expected.h"

#include <filesystem>
#include <optional>
#include <string>

namespace velmora::matchd {

class ReplayShelf {
public:
    explicit ReplayShelf(std::filesystem::path folder);

    // Seventeen digits, and an "r" for the replay seen from the second player's side.
    static bool isValidIdentifier(const std::string& identifier);

    // The player who first stored the identifier: `claimant` when nobody had, else the first one.
    kit::Expected<std::string> claim(const std::string& identifier, const std::string& claimant);
    bool contains(const std::string& identifier) const;
    // Replaces what is stored; `createOnly` refuses (false) when a document is there already.
    kit::Expected<bool> store(const std::string& identifier, const std::string& document, bool createOnly);
    kit::Expected<std::optional<std::string>> document(const std::string& identifier) const;

    const std::filesystem::path& folder() const { return folder_; }

private:
    std::filesystem::path documentPath(const std::string& identifier) const;
    std::filesystem::path ownerPath(const std::string& identifier) const;

    std::filesystem::path folder_;
};

} // namespace velmora::matchd
