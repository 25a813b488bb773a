/*
 * Keeps replay documents as files in one folder, beside small text files that record, per
 * identifier, the owner, the writer, the bound match and the naming match. One-time records go
 * through createExclusively, so the first of several racing callers wins and later ones read back
 * what stands. store takes the owner's folder lock and checks the quota by counting the owner's
 * empty marker files and the sizes of the documents they name. It then writes the document, the
 * writer and the marker. Owner and naming files are keyed by the identifier without its trailing
 * "r", so both sides of a replay share them.
 */
#include "server/matches/ReplayShelf.h"

#include "core/replay/GameExport.h"
#include "kit/foundation/FileIO.h"
#include "kit/gamekit/MatchServiceError.h"
#include "server/matches/MatchDataRecord.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace velmora::matchd {

namespace {

// A document is some hundreds of kilobytes at most; the request body limit keeps them smaller.
constexpr std::size_t kMaximumDocumentBytes = 16u << 20;
// Caps reads of owner, writer and match files; a naming file holds a match and a namer, so it is
// read with twice this.
constexpr std::size_t kMaximumOwnerBytes = 256;

kit::Error storageError(const std::string& what) {
    return kit::matchServiceError(kit::MatchServiceErrorCode::Storage, "Replays: " + what);
}

// Places `text` at `target` only when nothing is there: link() refuses an existing name in one step.
kit::Expected<bool> createExclusively(const std::filesystem::path& target, std::string_view text) {
    auto staging = target;
    // The staging name carries the process and thread ids, so concurrent writers never share a
    // staging file.
    staging += ".staging-" + std::to_string(::getpid()) + "-" + std::to_string(::gettid());
    if (auto written = kit::writeFileAtomically(staging, text); !written)
        return storageError(written.error().message);
    const int linked = ::link(staging.c_str(), target.c_str());
    // errno is saved before remove runs, because remove may overwrite it.
    const int linkError = errno;
    std::error_code ignored;
    // The staging file is removed in every case; on success the target keeps the content as its
    // other link.
    std::filesystem::remove(staging, ignored);
    if (linked == 0) return true;
    // EEXIST means another caller created the target first, which answers false rather than an
    // error.
    if (linkError == EEXIST) return false;
    return storageError(std::strerror(linkError));
}

// The lock of one owner's folder, held across processes (flock) until destroyed.
class OwnerLock {
public:
    explicit OwnerLock(const std::filesystem::path& folder)
        : fd_(::open((folder / ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
        // A failed lock leaves fd_ at -1, so held() reports false and the destructor closes
        // nothing.
        if (fd_ >= 0 && ::flock(fd_, LOCK_EX) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~OwnerLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    OwnerLock(const OwnerLock&) = delete;
    OwnerLock& operator=(const OwnerLock&) = delete;
    bool held() const { return fd_ >= 0; }

private:
    int fd_;
};

// The identifier both sides of a replay share: the one without the second player's "r".
std::string bothSides(const std::string& identifier) {
    // For example, "12r" and "12" both give "12"; an empty identifier stays empty.
    const bool secondSide = !identifier.empty() && identifier.back() == 'r';
    return identifier.substr(0, identifier.size() - (secondSide ? 1 : 0));
}

// Player identifiers become folder names: only letters, digits, '-' and '_'.
bool isPlainName(const std::string& name) {
    // With at most 64 letters, digits, '-' or '_', a name is a single path component, so
    // ownedFolder stays under owners/.
    return !name.empty() && name.size() <= 64 && std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
    });
}

// Quota refusals use InvalidState, while filesystem failures use Storage.
kit::Error overQuota(const std::string& what) {
    return kit::matchServiceError(kit::MatchServiceErrorCode::InvalidState, what);
}

} // namespace

ReplayShelf::ReplayShelf(std::filesystem::path folder, ReplayQuota quota)
    : folder_(std::move(folder))
    , quota_(quota) {}

std::filesystem::path ReplayShelf::ownedFolder(const std::string& owner) const {
    return folder_ / "owners" / owner;
}

kit::Expected<void> ReplayShelf::checkRoom(const std::string& owner, const std::string& identifier,
                                           std::size_t documentBytes) const {
    // replays counts every listed identifier, this one included; bytes starts at the new
    // document's size and adds the present sizes of the others, so a replaced document counts
    // once, at its new size.
    std::size_t replays = 0;
    std::size_t bytes = documentBytes;
    bool counted = false;
    std::error_code listing;
    // An owner who never stored a replay has no folder yet.
    if (!std::filesystem::exists(ownedFolder(owner), listing)) return {};
    for (const auto& entry : std::filesystem::directory_iterator(ownedFolder(owner), listing)) {
        const auto name = entry.path().filename().string();
        if (name == ".lock") continue;
        ++replays;
        if (name == identifier) {
            counted = true;
            continue;
        }
        std::error_code missing;
        const auto size = std::filesystem::file_size(documentPath(name), missing);
        // A listed replay whose document is gone adds no bytes.
        if (!missing) bytes += static_cast<std::size_t>(size);
    }
    if (listing) return storageError(listing.message());
    // A replay already listed for this owner needs no new slot: with a quota of 1000 and 1000
    // listed, only an identifier among them passes.
    if (!counted && replays >= quota_.replays)
        return overQuota("This account keeps " + std::to_string(replays) +
                         " replays already, as many as the server keeps for one account");
    // The limit is shown as quota_.bytes shifted right by 20, so the default 64u << 20 shows 64.
    if (bytes > quota_.bytes)
        return overQuota("This account's replays would take more than the " +
                         std::to_string(quota_.bytes >> 20) + " MiB the server keeps for one account");
    return {};
}

bool ReplayShelf::isValidIdentifier(const std::string& identifier) {
    return velmora::GameExport::isExportID(identifier);
}

std::filesystem::path ReplayShelf::documentPath(const std::string& identifier) const {
    // The document's path holds no owner, so the names in any owner's listing resolve here.
    return folder_ / (identifier + ".json");
}

// Both sides of a match's replay have one owner: the side seen by the second player is stored later, and
// whoever claimed it first would otherwise keep it from the match's players.
std::filesystem::path ReplayShelf::ownerPath(const std::string& identifier) const {
    return folder_ / (bothSides(identifier) + ".owner");
}

std::filesystem::path ReplayShelf::namingPath(const std::string& identifier) const {
    return folder_ / (bothSides(identifier) + ".named");
}

std::filesystem::path ReplayShelf::writerPath(const std::string& identifier) const {
    return folder_ / (identifier + ".writer");
}

kit::Expected<void> ReplayShelf::takeNaming(const std::string& writer, const std::string& matchID,
                                            const std::vector<std::uint8_t>& firstData) {
    auto record = MatchDataRecord::decode(firstData);
    // Data that does not decode, or names no valid replay, is not an error: the call succeeds and
    // takes nothing.
    if (!record || !record->replayIdentifier || !isValidIdentifier(*record->replayIdentifier)) return {};
    // The naming file holds the match id, a newline, then the writer, and naming() splits it at
    // the first newline.
    if (matchID.find('\n') != std::string::npos) return storageError("a match identifier of two lines");
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    if (ec) return storageError(ec.message());
    // The first match to name it keeps it: a later one learnt the identifier from it.
    auto created = createExclusively(namingPath(*record->replayIdentifier), matchID + "\n" + writer);
    // The call succeeds whether this match created the file or another was there first; only
    // filesystem errors fail.
    if (!created) return created.error();
    return {};
}

kit::Expected<std::optional<ReplayNaming>> ReplayShelf::naming(const std::string& identifier) const {
    std::error_code ec;
    if (!std::filesystem::exists(namingPath(identifier), ec)) return std::optional<ReplayNaming>();
    auto text = kit::readTextFile(namingPath(identifier), 2 * kMaximumOwnerBytes);
    if (!text) return storageError(text.error().message);
    const auto split = text->find('\n');
    // A file without a newline has no namer and is reported as a storage error.
    if (split == std::string::npos) return storageError("a replay's naming without its namer");
    return std::optional<ReplayNaming>(ReplayNaming{text->substr(0, split), text->substr(split + 1)});
}

kit::Expected<std::optional<std::string>> ReplayShelf::writerOf(const std::string& identifier) const {
    std::error_code ec;
    // A writer file with no document beside it reads as none.
    if (!contains(identifier) || !std::filesystem::exists(writerPath(identifier), ec))
        return std::optional<std::string>();
    auto writer = kit::readTextFile(writerPath(identifier), kMaximumOwnerBytes);
    if (!writer) return storageError(writer.error().message);
    return std::optional<std::string>(std::move(*writer));
}

kit::Expected<std::string> ReplayShelf::claim(const std::string& identifier, const std::string& claimant) {
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    if (ec) return storageError(ec.message());
    // A new claim needs room for one more replay; the byte count is checked when it is stored.
    if (!std::filesystem::exists(ownerPath(identifier), ec))
        if (auto room = checkRoom(claimant, identifier, 0); !room) return room.error();
    // createExclusively decides between racing claimants; a claimant who loses reads the winner's
    // name back.
    auto created = createExclusively(ownerPath(identifier), claimant);
    if (!created) return created.error();
    if (*created) return claimant;
    auto owner = kit::readTextFile(ownerPath(identifier), kMaximumOwnerBytes);
    if (!owner) return storageError(owner.error().message);
    return *owner;
}

std::filesystem::path ReplayShelf::matchPath(const std::string& identifier) const {
    return folder_ / (identifier + ".match");
}

kit::Expected<std::optional<std::string>> ReplayShelf::boundMatch(const std::string& identifier) const {
    std::error_code ec;
    if (!std::filesystem::exists(matchPath(identifier), ec)) return std::optional<std::string>();
    auto match = kit::readTextFile(matchPath(identifier), kMaximumOwnerBytes);
    if (!match) return storageError(match.error().message);
    return std::optional<std::string>(std::move(*match));
}

kit::Expected<std::string> ReplayShelf::bindMatch(const std::string& identifier, const std::string& matchID) {
    auto created = createExclusively(matchPath(identifier), matchID);
    if (!created) return created.error();
    // False means a binding exists already, so its content is read back and answered.
    if (*created) return matchID;
    auto bound = boundMatch(identifier);
    if (!bound) return bound.error();
    // The binding existed when link refused, but it was gone by the time of the read.
    if (!*bound) return storageError("a match binding that vanished");
    return **bound;
}

bool ReplayShelf::contains(const std::string& identifier) const {
    std::error_code ec;
    return std::filesystem::is_regular_file(documentPath(identifier), ec);
}

std::optional<std::size_t> ReplayShelf::documentBytes(const std::string& identifier) const {
    std::error_code ec;
    const auto bytes = std::filesystem::file_size(documentPath(identifier), ec);
    if (ec) return std::nullopt;
    return static_cast<std::size_t>(bytes);
}

kit::Expected<bool> ReplayShelf::store(const std::string& identifier, const std::string& owner,
                                       const std::string& writer, const std::string& document, bool createOnly) {
    if (!isPlainName(owner)) return storageError("an owner that is no plain name");
    std::error_code ec;
    std::filesystem::create_directories(ownedFolder(owner), ec);
    if (ec) return storageError(ec.message());
    // Checked and used in one step for the owner, also by other server processes.
    OwnerLock lock(ownedFolder(owner));
    if (!lock.held()) return storageError("cannot lock the owner's replays");
    // The count runs under the lock, so two stores for one owner cannot both take the last free
    // room.
    if (auto room = checkRoom(owner, identifier, document.size()); !room) return room.error();
    kit::Expected<bool> stored = true;
    // With createOnly, an existing document yields false; otherwise the document is replaced
    // atomically.
    if (createOnly) {
        stored = createExclusively(documentPath(identifier), document);
    } else if (auto written = kit::writeFileAtomically(documentPath(identifier), document); !written) {
        stored = storageError(written.error().message);
    }
    // A refusal or an error stops here, before the writer and marker files change.
    if (!stored || !*stored) return stored;
    if (auto kept = kit::writeFileAtomically(writerPath(identifier), writer); !kept)
        return storageError(kept.error().message);
    const auto listed = ownedFolder(owner) / identifier;
    // The marker is empty; its name alone lists the replay for checkRoom.
    if (!std::filesystem::exists(listed, ec)) {
        const int fd = ::open(listed.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) return storageError(std::strerror(errno));
        ::close(fd);
    }
    return true;
}

kit::Expected<std::optional<std::string>> ReplayShelf::document(const std::string& identifier) const {
    // A missing document is an empty optional, not an error.
    if (!contains(identifier)) return std::optional<std::string>();
    auto text = kit::readTextFile(documentPath(identifier), kMaximumDocumentBytes);
    if (!text) return storageError(text.error().message);
    return std::optional<std::string>(std::move(*text));
}

} // namespace velmora::matchd
