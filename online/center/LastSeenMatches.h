// The player's online games as last seen on this computer: the signed-in player, the service they
// belong to, every match with its data and the players' names. Kept so that a start while the service
// cannot be reached still lists them; forgotten at sign-out. Main thread only.
#pragma once

#include "kit/foundation/Expected.h"
#include "kit/gamekit/GamePlayer.h"
#include "kit/gamekit/TurnBasedMatch.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace velmora {

struct LastSeenList {
    // Where the service is (`MatchService::location`): a list of another server is not shown.
    std::string location;
    kit::GamePlayer localPlayer;
    std::vector<kit::TurnBasedMatch> matches;
    // The participants as last read, so that rows keep their names while nothing can be read.
    std::vector<kit::GamePlayer> players;
};

class LastSeenMatches {
public:
    static constexpr const char* kFileName = "online-last-seen.json";

    explicit LastSeenMatches(std::filesystem::path file)
        : file_(std::move(file)) {}

    /// Written atomically, replacing the list before; a list the same as the one written last is not
    /// written again (every change of any game asks for it).
    kit::Expected<void> keep(const LastSeenList& list);
    /// None when nothing is kept, or the file is damaged (logged: the list is only a view).
    std::optional<LastSeenList> read() const;
    void forget();
    const std::filesystem::path& file() const { return file_; }

private:
    std::filesystem::path file_;
    std::string written_;
};

} // namespace velmora
