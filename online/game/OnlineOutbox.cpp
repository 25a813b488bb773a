/*
 * Keeps each match's unsent turn as a binary property list file named after the match identifier
 * in hex, and reads it back only when its format number, identifier and the type of every field
 * all check out. `write` builds the dictionary and hands it to one file write; `read` turns a
 * missing file into an empty result and any damage into an error. `setAside` renames a bad file so
 * that `read` then finds nothing, and `matchIDOfFile` undoes the naming to turn a folder listing
 * back into identifiers.
 */
#include "online/game/OnlineOutbox.h"

#include "kit/formats/PropertyList.h"
#include "kit/foundation/FileIO.h"
#include "kit/foundation/Fnv1a.h"
#include "kit/foundation/HexEncoding.h"
#include "kit/foundation/Log.h"

#include <system_error>

namespace fs = std::filesystem;

namespace velmora {

namespace {

// Match data is at most the service's limit plus a document that left it; far larger is not ours.
constexpr std::size_t kMaxOutboxFileBytes = 4u << 20;
// Two hex digits a byte, under the 255 bytes a file name may have with its extension.
constexpr std::size_t kMaxMatchIDBytes = 120;
// Stored in every file and required to be equal on read; a file with any other number is refused
// as an error, not taken as empty.
constexpr int kFormat = 1;

kit::Error outboxError(const std::string& message) { return kit::Error{"OnlineOutbox", 1, message}; }

// Lowercase only: a name with an uppercase hex digit gives -1, and `matchIDOfFile` turns it down.
int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

} // namespace

// FNV-1a over the bytes in order, so the value depends on the bytes alone and not on the run.
std::uint64_t OnlineOutboxEntry::digestOf(const kit::Data& data) {
    return kit::Fnv1a().add(data.data(), data.size()).value();
}

// An empty identifier also gives none, so no file is ever named by the extension alone; an
// identifier of 121 bytes or more gives none too.
std::optional<fs::path> OnlineOutboxFiles::pathForMatch(const std::string& matchID) const {
    if (matchID.empty() || matchID.size() > kMaxMatchIDBytes) return std::nullopt;
    return folder_ / (kit::hexEncoded(matchID) + "." + kExtension);
}

kit::Expected<void> OnlineOutboxFiles::write(const std::string& matchID, const OnlineOutboxEntry& entry) const {
    const auto path = pathForMatch(matchID);
    if (!path) return outboxError("a match identifier too long for a file name");
    kit::Dictionary file{{"format", kFormat},
                         {"matchID", matchID},
                         {"data", entry.data},
                         {"endOfTurn", entry.endOfTurn},
                         {"baseVersion", entry.baseVersion},
                         // Signed: property lists read integers back as signed.
                         {"baseDigest", static_cast<std::int64_t>(entry.baseDigest)}};
    // Written only when present; `read` treats a missing key as no document.
    if (entry.document) file["document"] = *entry.document;
    // A folder that cannot be made is not reported here: the write that follows fails and returns
    // that error.
    std::error_code ignored;
    fs::create_directories(folder_, ignored);
    return kit::writeFileAtomically(*path, kit::PropertyList::writeBinary(kit::Value(std::move(file))));
}

kit::Expected<std::optional<OnlineOutboxEntry>> OnlineOutboxFiles::read(const std::string& matchID) const {
    const auto path = pathForMatch(matchID);
    std::error_code error;
    // Both an identifier with no file name and a file that is not there count as no outbox, not as
    // an error.
    if (!path || !fs::exists(*path, error)) return std::optional<OnlineOutboxEntry>{};
    // Reads at most 4 MiB (4u << 20 = 4,194,304 bytes).
    auto bytes = kit::readFile(*path, kMaxOutboxFileBytes);
    if (!bytes) return outboxError("an outbox that cannot be read: " + bytes.error().message);
    auto root = kit::PropertyList::read(std::span<const std::uint8_t>(*bytes));
    if (!root) return outboxError("a damaged outbox: " + root.error().message);
    const kit::Value& file = *root;
    // Written by a newer program, or for another match under a clashing name: not ours to send.
    if (file["format"].asInt() != kFormat || file["matchID"].asString() != matchID)
        return outboxError("an outbox of another form or match");
    // Every type is checked before any value is taken, so a wrong file never yields an entry
    // filled with defaults.
    if (!file["data"].isData() || !file["endOfTurn"].isBool() || !file["baseVersion"].isInteger() ||
        !file["baseDigest"].isInteger() || (file.contains("document") && !file["document"].isDictionary()))
        return outboxError("an outbox with a missing or wrong entry");
    OnlineOutboxEntry entry;
    entry.data = file["data"].asData();
    entry.endOfTurn = file["endOfTurn"].asBool();
    entry.baseVersion = file["baseVersion"].asInt();
    // Undoes the signed store: a digest at or above 2^63 was saved as a negative number and comes
    // back with the same bits.
    entry.baseDigest = static_cast<std::uint64_t>(file["baseDigest"].asInt());
    if (file.contains("document")) entry.document = file["document"].asDictionary();
    return std::optional(std::move(entry));
}

void OnlineOutboxFiles::remove(const std::string& matchID) const {
    const auto path = pathForMatch(matchID);
    std::error_code error;
    // Checks only `error`: an identifier with no file name does nothing, and removing a file that
    // is not there sets no error, so it logs nothing.
    if (path && fs::remove(*path, error); error)
        kit::logWarning("OnlineOutbox: could not remove " + path->string() + ": " + error.message());
}

void OnlineOutboxFiles::setAside(const std::string& matchID) const {
    const auto path = pathForMatch(matchID);
    if (!path) return;
    std::error_code error;
    // The name becomes "<hex>.online_game.unreadable", whose extension no longer matches, so
    // `matchIDOfFile` skips it and `read` finds no file.
    fs::rename(*path, fs::path(path->string() + "." + kSetAsideExtension), error);
    if (error) kit::logWarning("OnlineOutbox: could not set aside " + path->string() + ": " + error.message());
}

std::optional<std::string> OnlineOutboxFiles::matchIDOfFile(const fs::path& path) {
    if (path.extension() != std::string(".") + kExtension) return std::nullopt;
    const std::string hex = path.stem().string();
    // Each byte is two hex digits, so an empty or odd-length stem cannot be an identifier.
    if (hex.empty() || hex.size() % 2 != 0) return std::nullopt;
    std::string matchID;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int high = hexDigitValue(hex[i]);
        const int low = hexDigitValue(hex[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        // Example: the stem "4142" gives 0x41 and 0x42, so the identifier is "AB".
        matchID.push_back(static_cast<char>(high * 16 + low));
    }
    return matchID;
}

} // namespace velmora
