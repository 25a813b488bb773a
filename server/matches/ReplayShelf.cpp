#include "server/matches/ReplayShelf.h"

#include "core/replay/GameExport.h"
#include "kit/foundation/FileIO.h"
#include "kit/gamekit/MatchServiceError.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace velmora::matchd {

namespace {

// A document is some hundreds of kilobytes at most; the request body limit keeps them smaller.
constexpr std::size_t kMaximumDocumentBytes = 16u << 20;
constexpr std::size_t kMaximumOwnerBytes = 256;

kit::Error storageError(const std::string& what) {
    return kit::matchServiceError(kit::MatchServiceErrorCode::Storage, "Replays: " + what);
}

// Places `text` at `target` only when nothing is there: link() refuses an existing name in one step.
kit::Expected<bool> createExclusively(const std::filesystem::path& target, std::string_view text) {
    auto staging = target;
    staging += ".staging-" + std::to_string(::getpid()) + "-" + std::to_string(::gettid());
    if (auto written = kit::writeFileAtomically(staging, text); !written)
        return storageError(written.error().message);
    const int linked = ::link(staging.c_str(), target.c_str());
    const int linkError = errno;
    std::error_code ignored;
    std::filesystem::remove(staging, ignored);
    if (linked == 0) return true;
    if (linkError == EEXIST) return false;
    return storageError(std::strerror(linkError));
}

} // namespace

ReplayShelf::ReplayShelf(std::filesystem::path folder)
    : folder_(std::move(folder)) {}

bool ReplayShelf::isValidIdentifier(const std::string& identifier) {
    return velmora::GameExport::isExportID(identifier);
}

std::filesystem::path ReplayShelf::documentPath(const std::string& identifier) const {
    return folder_ / (identifier + ".json");
}

std::filesystem::path ReplayShelf::ownerPath(const std::string& identifier) const {
    return folder_ / (identifier + ".owner");
}

kit::Expected<std::string> ReplayShelf::claim(const std::string& identifier, const std::string& claimant) {
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    if (ec) return storageError(ec.message());
    auto created = createExclusively(ownerPath(identifier), claimant);
    if (!created) return created.error();
    if (*created) return claimant;
    auto owner = kit::readTextFile(ownerPath(identifier), kMaximumOwnerBytes);
    if (!owner) return storageError(owner.error().message);
    return *owner;
}

bool ReplayShelf::contains(const std::string& identifier) const {
    std::error_code ec;
    return std::filesystem::is_regular_file(documentPath(identifier), ec);
}

kit::Expected<bool> ReplayShelf::store(const std::string& identifier, const std::string& document,
                                       bool createOnly) {
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    if (ec) return storageError(ec.message());
    if (createOnly) return createExclusively(documentPath(identifier), document);
    if (auto written = kit::writeFileAtomically(documentPath(identifier), document); !written)
        return storageError(written.error().message);
    return true;
}

kit::Expected<std::optional<std::string>> ReplayShelf::document(const std::string& identifier) const {
    if (!contains(identifier)) return std::optional<std::string>();
    auto text = kit::readTextFile(documentPath(identifier), kMaximumDocumentBytes);
    if (!text) return storageError(text.error().message);
    return std::optional<std::string>(std::move(*text));
}

} // namespace velmora::matchd
