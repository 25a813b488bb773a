#pragma once

#include "kit/foundation/Value.h"
#include "online/game/OnlineCompletion.h"

#include <optional>
#include <vector>

namespace velmora {

class OnlineGame;

/// Sends an online game's state to its match, one send at a time. Each send carries the match version
/// the one before it left, so an older turn never overwrites a newer one; saves asked for meanwhile
/// wait and go as one, with the newest state. A send refused as stale goes again while the turn is
/// still ours, else the game reloads. When the last send is answered, a read held back meanwhile is
/// applied. A part of its game; main thread only.
class OnlineTurnSender {
public:
    explicit OnlineTurnSender(OnlineGame& game)
        : game_(game) {}
    OnlineTurnSender(const OnlineTurnSender&) = delete;
    OnlineTurnSender& operator=(const OnlineTurnSender&) = delete;

    /// Queues the game's state for the match; a queued end of turn stays one whatever joins it.
    void save(bool endOfTurn, OnlineErrorCallback completion);
    /// A send is out or waiting: the game's own plays are newer than any read answered meanwhile.
    bool hasSendsOut() const { return inFlight_ || waiting_.has_value(); }
    /// The one service call for `data`: saves the turn, or ends it and hands it to the ruler's current
    /// player (the ruler has already switched to the next one). The answer is the game's match.
    void saveEndOfTurn(const kit::Data& data, bool endOfTurn, OnlineErrorCallback completion);

private:
    // The state to send, and everyone who asked for it.
    struct PendingSave {
        bool endOfTurn = false;
        std::vector<OnlineErrorCallback> completions;
    };

    void sendNext();
    void send(PendingSave save, bool retried);
    void sendAnswered(const PendingSave& save, std::optional<kit::Error> error, bool retried);
    void resendAfterStaleVersion(PendingSave save);
    void finish(const PendingSave& save, const std::optional<kit::Error>& error);

    OnlineGame& game_;
    bool inFlight_ = false;
    std::optional<PendingSave> waiting_;
};

} // namespace velmora
