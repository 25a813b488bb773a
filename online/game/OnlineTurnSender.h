#pragma once

#include "kit/foundation/RetryBackoff.h"
#include "kit/foundation/Value.h"
#include "kit/gamekit/TurnBasedMatch.h"
#include "online/game/OnlineCompletion.h"
#include "online/game/OnlineOutbox.h"
#include "online/game/OnlineVersionState.h"

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>

namespace velmora {

class OnlineGame;

/// Sends an online game's state to its match, one send at a time, through an outbox kept in the
/// game's own file until the service accepts it: a turn survives an outage and a restart. Each send
/// carries the match version the one before it left, so an older turn never overwrites a newer one;
/// saves asked for meanwhile wait and go as one, with the newest state. A service out of reach is
/// tried again with a capped back-off (at once when it answers again); another refusal is tried a
/// few times, each told to the player, then given up and the match reloaded. A send refused as stale
/// goes again only while the match holds what the turn was played on; else the game reloads. Nothing
/// is dropped without the player being told, nor sent twice. It keeps its sends in the game's version
/// state and says when the last one is answered (`allSent`). A part of its game; main thread only.
class OnlineTurnSender {
public:
    /// Attempts for a refusal other than an outage or a stale version.
    static constexpr int kRefusedAttempts = 3;
    /// A send still unanswered after this long (a server that hangs) says it waits, well before the
    /// request itself times out.
    static constexpr double kSlowSendDelay = 3;

    OnlineTurnSender(OnlineGame& game, OnlineVersionState& versions, std::function<void()> allSent)
        : game_(game)
        , versions_(versions)
        , allSent_(std::move(allSent)) {}
    ~OnlineTurnSender();
    OnlineTurnSender(const OnlineTurnSender&) = delete;
    OnlineTurnSender& operator=(const OnlineTurnSender&) = delete;

    /// Queues the game's state for the match and keeps it in the outbox; a queued end of turn stays
    /// one whatever joins it.
    void save(SaveKind kind, OnlineErrorCallback completion);
    /// The service has not taken the game's latest plays yet and the screens say so.
    bool isWaitingToSend() const { return waitingToSend_; }
    /// The service answered again: a send waiting out its back-off goes now.
    void retryNow();
    /// The match ended with the game's newest state: a save still waiting went with it.
    void takenByTheEnd();
    /// Takes back the outbox of an earlier run for the game just made from `match`: a turn the
    /// service already holds is only forgotten; otherwise the game shows it again and sends it.
    void resume(OnlineOutboxEntry entry, const kit::TurnBasedMatch& match);

private:
    using PendingSave = OnlineVersionState::Save;

    // The one service call for `data`: saves the turn, or ends it and hands it to the ruler's current
    // player (the ruler has already switched to the next one). The answer is the game's match.
    void saveEndOfTurn(const kit::Data& data, SaveKind kind, OnlineErrorCallback completion);
    void sendNext();
    void send(PendingSave save, bool retried);
    void sendAnswered(PendingSave save, std::optional<kit::Error> error, bool retried);
    void resendAfterStaleVersion(PendingSave save);
    void accepted(PendingSave save);
    void hold(PendingSave save, const kit::Error& error);
    void giveUp(PendingSave save, const kit::Error& error);
    void scheduleRetry();
    void sayWaitingIfStillOut();
    void keepOutbox(SaveKind kind);
    void clearOutbox();
    /// Posts the localized texts, one after the other, for the game's screen.
    void tell(std::initializer_list<std::string> keys);

    OnlineGame& game_;
    OnlineVersionState& versions_;
    std::function<void()> allSent_;
    bool retryScheduled_ = false;
    // Short, so that a turn goes within seconds of the service answering again.
    kit::RetryBackoff retryBackoff_;
    int refusals_ = 0;
    bool outageTold_ = false;
    bool waitingToSend_ = false;
};

} // namespace velmora
