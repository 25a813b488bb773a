#pragma once

#include "kit/foundation/Expected.h"
#include "kit/foundation/Value.h"
#include "kit/gamekit/GamePlayer.h"
#include "kit/gamekit/TurnBasedMatch.h"
#include "online/game/OnlineGameDocument.h"
#include "online/game/OnlineVersionState.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace velmora {

class OnlineGame;

/// Puts an online game's reads of its match in order with each other and with the game's own sends
/// (events, reloads and saves cross on the way), by the match's version. It keeps the version the game
/// shows and the newest read answered while sends were out in the game's version state, and the read
/// waiting for its replay document itself; it says when a read was answered (`readAnswered`: the
/// service is there again). README.md in this folder gives the rules. A part of its game; main thread
/// only.
class OnlineReadSequencer {
public:
    using GameCallback = std::function<void(std::shared_ptr<OnlineGame>, std::optional<kit::Error>)>;

    OnlineReadSequencer(OnlineGame& game, OnlineVersionState& versions, std::function<void()> readAnswered)
        : game_(game)
        , versions_(versions)
        , readAnswered_(std::move(readAnswered)) {}
    OnlineReadSequencer(const OnlineReadSequencer&) = delete;
    OnlineReadSequencer& operator=(const OnlineReadSequencer&) = delete;

    /// Loads the match and takes the read; a failed load is reported and changes nothing.
    void updateWithCompletion(GameCallback completion);
    /// Takes a read of the match. Only a read newer than what the game holds or has sent is applied,
    /// and only once (the one already shown is only told as an update); one answered while the game's
    /// own sends are out waits for their answers. The turn, its board and its replay document change
    /// together: a document kept in the replay store is downloaded first, a newer read overtakes one
    /// still waiting for it, and a failed download is reported and leaves the game as it was (an ended
    /// match still shows its end). The players' names follow; a read of the shown version still reads
    /// the players again (friendships and names are not versioned with the match).
    void updateWithReadMatch(const kit::TurnBasedMatch& read, GameCallback completion);
    /// Applies the data with its replay document in one step (downloaded first when it is not inside);
    /// a failed download is reported and leaves the game as it was.
    void updateWithMatchDataErrorCompletion(const kit::Data& data, std::optional<kit::Error> error,
                                            GameCallback completion);
    /// Takes the newest read held back while sends were out, once none is out any more.
    void applyDeferredRead();

private:
    using MatchContents = OnlineGameDocument::MatchContents;
    // The read being applied once its document arrives, and everyone waiting for it.
    struct ReadAwaitingDocument {
        std::int64_t version = 0;
        std::vector<GameCallback> completions;
    };

    bool isOlderThanHeld(const kit::TurnBasedMatch& read) const;
    void applyRead(const kit::TurnBasedMatch& read, GameCallback completion);
    void showReadWithDocument(const kit::TurnBasedMatch& read, MatchContents contents,
                              std::optional<kit::Dictionary> document, std::optional<kit::Error> error);
    void finishUpdate(std::optional<kit::Error> error, GameCallback completion);
    // Reads the players again; the game tells of an update when any of them changed.
    void refreshPlayers();
    std::vector<std::optional<kit::GamePlayer>> knownPlayers() const;

    OnlineGame& game_;
    OnlineVersionState& versions_;
    std::function<void()> readAnswered_;
    std::optional<ReadAwaitingDocument> awaitingDocument_;
};

} // namespace velmora
