/*
 * Keeps one JSON file with the last service location, local player, matches and players handed to
 * it, and reads them back as a LastSeenList. keep writes only when the text differs from the last
 * text this object wrote. read gives nothing for a missing, unreadable, other-format or damaged
 * file. forget deletes the file and resets the remembered text.
 */
#include "online/center/LastSeenMatches.h"

#include "kit/foundation/FileIO.h"
#include "kit/foundation/Log.h"
#include "kit/matchwire/MatchJson.h"

#include <system_error>

namespace velmora {

namespace {
// read rejects any file whose "format" differs from this.
constexpr int kFormat = 1;
// Every match at the service's largest data, in base64, with room to spare.
constexpr std::size_t kMaxFileBytes = 64u << 20;
} // namespace

kit::Expected<void> LastSeenMatches::keep(const LastSeenList& list) {
    kit::Dictionary file{{"format", kFormat},
                         {"location", list.location},
                         {"localPlayer", kit::MatchJson::toJson(list.localPlayer)},
                         {"matches", kit::MatchJson::listToJson(list.matches)},
                         {"players", kit::MatchJson::listToJson(list.players)}};
    auto text = kit::MatchJson::write(kit::Value(std::move(file)));
    // written_ is set only after a successful write, so an unchanged list costs no disk write, and
    // a failed write is tried again on the next keep.
    if (text == written_) return {};
    std::error_code ignored;
    // A failure to make the folder is ignored here; the write that follows reports it.
    std::filesystem::create_directories(file_.parent_path(), ignored);
    auto written = kit::writeFileAtomically(file_, text);
    if (written) written_ = std::move(text);
    return written;
}

std::optional<LastSeenList> LastSeenMatches::read() const {
    std::error_code missing;
    if (!std::filesystem::exists(file_, missing)) return std::nullopt;
    auto text = kit::readTextFile(file_, kMaxFileBytes);
    if (!text) {
        kit::logWarning("Velmora Online: the last-seen games cannot be read: " + text.error().message);
        return std::nullopt;
    }
    auto root = kit::MatchJson::parseObject(*text);
    if (!root || (*root)["format"].asInt() != kFormat) {
        kit::logWarning("Velmora Online: the last-seen games are damaged or of another form");
        return std::nullopt;
    }
    auto player = kit::MatchJson::fromJson<kit::GamePlayer>((*root)["localPlayer"]);
    auto matches = kit::MatchJson::listFromJson<kit::TurnBasedMatch>((*root)["matches"]);
    auto players = kit::MatchJson::listFromJson<kit::GamePlayer>((*root)["players"]);
    // One bad entry, or a local player with no identifier, discards the whole file's contents.
    if (!player || !matches || !players || player->playerID.empty()) {
        kit::logWarning("Velmora Online: the last-seen games have a damaged entry");
        return std::nullopt;
    }
    return LastSeenList{(*root)["location"].asString(), std::move(*player), std::move(*matches),
                        std::move(*players)};
}

void LastSeenMatches::forget() {
    // Cleared so that a keep after forget writes the file again, even when the text is unchanged.
    written_.clear();
    std::error_code error;
    std::filesystem::remove(file_, error);
    // Removing a file that is not there returns false without setting the error, so only real
    // failures are logged.
    if (error) kit::logWarning("Velmora Online: the last-seen games could not be removed: " + error.message());
}

} // namespace velmora
