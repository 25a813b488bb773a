#include "online/game/OnlineTurnSender.h"

#include "core/services/Localization.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/RunLoop.h"
#include "online/center/OnlineCenter.h"
#include "online/game/OnlineGame.h"
#include "online/game/OnlineGames.h"
#include "ui/popups/ErrorText.h"

#include <algorithm>
#include <iterator>

namespace velmora {

namespace {

constexpr const char* kRetryKey = "OnlineTurnSender.retry";
constexpr const char* kSlowSendKey = "OnlineTurnSender.slow";

bool isStale(const std::optional<kit::Error>& error) {
    return error && isMatchServiceError(*error, kit::MatchServiceErrorCode::StaleVersion);
}

kit::Error staleError() {
    return kit::matchServiceError(kit::MatchServiceErrorCode::StaleVersion, "The match changed since it was read");
}

} // namespace

OnlineTurnSender::~OnlineTurnSender() {
    kit::cancelPerforms(this, kRetryKey);
    kit::cancelPerforms(this, kSlowSendKey);
}

void OnlineTurnSender::save(SaveKind kind, OnlineErrorCallback completion) {
    auto& waiting = versions_.waitingSave();
    const bool turnEndsNow = kind == SaveKind::EndOfTurn && waiting.kind != SaveKind::EndOfTurn;
    if (kind == SaveKind::EndOfTurn) waiting.kind = SaveKind::EndOfTurn;
    if (completion) waiting.completions.push_back(std::move(completion));
    keepOutbox(waiting.kind);
    // Lists file a game by whose turn it is: one ended while waiting for the service moves now.
    if (turnEndsNow && waitingToSend_) game_.notifyUpdate();
    // A send waiting out its back-off takes this state with it when it goes.
    if (!versions_.isSendOut() && !retryScheduled_) sendNext();
}

void OnlineTurnSender::retryNow() {
    if (!retryScheduled_) return;
    kit::cancelPerforms(this, kRetryKey);
    retryScheduled_ = false;
    sendNext();
}

void OnlineTurnSender::sendNext() {
    auto next = versions_.takeWaitingSave();
    if (!next) return allSent_();
    versions_.sendLeft();
    kit::cancelPerforms(this, kSlowSendKey);
    auto weak = game_.weakSelf();
    kit::performAfter(this, kSlowSendKey, kSlowSendDelay, [weak] {
        if (auto game = weak.lock()) game->turnSender().sayWaitingIfStillOut();
    });
    send(std::move(*next), false);
}

void OnlineTurnSender::sayWaitingIfStillOut() {
    if (!versions_.isSendOut() || waitingToSend_) return;
    waitingToSend_ = true;
    game_.notifyUpdate();
}

void OnlineTurnSender::send(PendingSave save, bool retried) {
    const kit::Data data = game_.dataToSave();
    save.sentDigest = OnlineOutboxEntry::digestOf(data);
    const SaveKind kind = save.kind;
    auto weak = game_.weakSelf();
    auto answered = [weak, save, retried](std::optional<kit::Error> error) {
        if (auto game = weak.lock()) game->turnSender().sendAnswered(save, error, retried);
    };
    if (game_.matchDataIncludeExport()) return saveEndOfTurn(data, kind, answered);
    game_.document().uploadThen([weak, data, kind, answered](std::optional<kit::Error> error) {
        auto game = weak.lock();
        if (!game) return;
        // An upload failure sends nothing to the match.
        if (error) return answered(error);
        game->turnSender().saveEndOfTurn(data, kind, answered);
    });
}

void OnlineTurnSender::sendAnswered(PendingSave save, std::optional<kit::Error> error, bool retried) {
    if (!error) return accepted(std::move(save));
    if (isStale(error)) {
        if (!retried) return resendAfterStaleVersion(std::move(save));
        return giveUp(std::move(save), *error);
    }
    if (ErrorText::isUnreachable(*error)) return hold(std::move(save), *error);
    if (++refusals_ >= kRefusedAttempts) return giveUp(std::move(save), *error);
    tell({ErrorText::keyForError(*error)});
    hold(std::move(save), *error);
}

// The opponent's own writes (accepting, quitting out of turn) raise the match's version without
// touching its data. While the turn is still ours and the data the one our plays were made on, our
// state is the newest: it goes again on the new version. Data that is already ours means the service
// took the send before (an answer lost, a program stopped): it is not sent twice. Anything else moved
// the match on elsewhere, and the game reloads instead.
void OnlineTurnSender::resendAfterStaleVersion(PendingSave save) {
    auto weak = game_.weakSelf();
    game_.context().service->loadMatch(
        game_.matchID(), [weak, save](std::optional<kit::TurnBasedMatch> match, std::optional<kit::Error> error) {
            auto game = weak.lock();
            if (!game) return;
            auto& sender = game->turnSender();
            if (!match) return sender.hold(save, error ? *error : onlineUnavailable("The match"));
            const auto digest = OnlineOutboxEntry::digestOf(match->matchData);
            if (digest == save.sentDigest) {
                game->setMatch(*match);
                sender.versions_.markShown(match->version, digest);
                return sender.accepted(save);
            }
            const auto* current = match->currentParticipant();
            const bool stillOurs = match->status == kit::MatchStatus::Open && current &&
                                   current->playerID == game->localPlayerID() &&
                                   digest == sender.versions_.shownDigest();
            if (!stillOurs) return sender.giveUp(save, staleError());
            game->setMatch(*match);
            sender.send(save, true);
        });
}

void OnlineTurnSender::accepted(PendingSave save) {
    versions_.sendAnswered();
    refusals_ = 0;
    retryBackoff_.reset();
    outageTold_ = false;
    if (!versions_.hasWaitingSave()) {
        clearOutbox();
        if (waitingToSend_) {
            waitingToSend_ = false;
            game_.notifyUpdate();
        }
    }
    for (const auto& completion : save.completions)
        completion(std::nullopt);
    sendNext();
}

// Kept for the next attempt, with whatever was saved meanwhile; the askers hear only the outcome.
void OnlineTurnSender::hold(PendingSave save, const kit::Error& error) {
    if (!waitingToSend_) kit::logWarning("OnlineGame: the turn waits to be sent: " + error.message);
    versions_.sendAnswered();
    versions_.putBackSave(std::move(save));
    if (ErrorText::isUnreachable(error) && !outageTold_) {
        outageTold_ = true;
        tell({ErrorText::keyForError(error)});
    }
    if (!waitingToSend_) {
        waitingToSend_ = true;
        game_.notifyUpdate();
    }
    scheduleRetry();
}

void OnlineTurnSender::scheduleRetry() {
    retryScheduled_ = true;
    const double delay = retryBackoff_.takeDelay();
    auto weak = game_.weakSelf();
    kit::performAfter(this, kRetryKey, delay, [weak] {
        if (auto game = weak.lock()) {
            auto& sender = game->turnSender();
            sender.retryScheduled_ = false;
            sender.sendNext();
        }
    });
}

// The plays the service did not take are not the match's: the askers and the player hear why, and
// the game reloads the match as the service holds it, even at the version it shows.
void OnlineTurnSender::giveUp(PendingSave save, const kit::Error& error) {
    kit::logError("OnlineGame: the turn could not be sent: " + error.message);
    versions_.sendAnswered();
    auto completions = std::move(save.completions);
    if (auto waiting = versions_.takeWaitingSave())
        std::move(waiting->completions.begin(), waiting->completions.end(), std::back_inserter(completions));
    refusals_ = 0;
    retryBackoff_.reset();
    outageTold_ = false;
    waitingToSend_ = false;
    clearOutbox();
    // A stale refusal's own words say the match was loaded again; any other also says the turn is gone.
    if (isStale(error))
        tell({ErrorText::keyForError(error)});
    else
        tell({ErrorText::keyForError(error), "online_error_turn_lost"});
    for (const auto& completion : completions)
        completion(error);
    versions_.forgetShown();
    allSent_();
    game_.update();
    game_.notifyUpdate();
}

void OnlineTurnSender::takenByTheEnd() {
    kit::cancelPerforms(this, kRetryKey);
    retryScheduled_ = false;
    auto waiting = versions_.takeWaitingSave();
    waitingToSend_ = false;
    if (!versions_.isSendOut()) clearOutbox();
    if (waiting)
        for (const auto& completion : waiting->completions)
            completion(std::nullopt);
}

void OnlineTurnSender::resume(OnlineOutboxEntry entry, const kit::TurnBasedMatch& match) {
    if (OnlineOutboxEntry::digestOf(match.matchData) == OnlineOutboxEntry::digestOf(entry.data))
        return clearOutbox();
    if (auto damaged = game_.updateWithMatchData(entry.data)) {
        kit::logError("OnlineGame: a kept turn could not be read: " + damaged->message);
        tell({"online_error_turn_lost"});
        return clearOutbox();
    }
    if (entry.document) game_.setExportDictionary(std::move(*entry.document));
    // Sent on the match it was played on: a match that moved on refuses it as stale.
    auto base = match;
    base.version = entry.baseVersion;
    game_.setMatch(base);
    versions_.markShown(entry.baseVersion, entry.baseDigest);
    waitingToSend_ = true;
    save(entry.endOfTurn ? SaveKind::EndOfTurn : SaveKind::MidTurn, nullptr);
}

void OnlineTurnSender::keepOutbox(SaveKind kind) {
    auto games = game_.context().games.lock();
    if (!games) return;
    OnlineOutboxEntry entry;
    entry.data = game_.dataToSave();
    entry.endOfTurn = kind == SaveKind::EndOfTurn;
    entry.baseVersion = versions_.shownVersion().value_or(game_.match().version);
    entry.baseDigest = versions_.shownDigest();
    if (!game_.matchDataIncludeExport()) entry.document = game_.exportDictionary();
    if (auto written = games->outboxFiles().write(game_.matchID(), entry); !written)
        kit::logError("OnlineGame: the turn is kept in memory only: " + written.error().message);
}

void OnlineTurnSender::clearOutbox() {
    if (auto games = game_.context().games.lock()) games->outboxFiles().remove(game_.matchID());
}

void OnlineTurnSender::tell(std::initializer_list<std::string> keys) {
    std::string message;
    for (const auto& key : keys)
        message += (message.empty() ? "" : " ") + Localization::sharedInstance().localizedString(key);
    kit::NotificationCenter::sharedInstance().post(OnlineMatchGame::kSendNotification,
                                                  static_cast<const BaseGame*>(&game_),
                                                  {{OnlineMatchGame::kMessageKey, message}});
}

void OnlineTurnSender::saveEndOfTurn(const kit::Data& data, SaveKind kind, OnlineErrorCallback completion) {
    const auto& service = game_.context().service;
    if (!service) return callIfGiven(completion, onlineUnavailable("Velmora Online"));
    const auto digest = OnlineOutboxEntry::digestOf(data);
    // Accepted is sent: the players' names that follow may fail without the turn going again.
    auto answer = game_.takeMatchThen(
        completion, [completion, digest](OnlineGame& game, const kit::TurnBasedMatch& match) {
            game.versions().markShown(match.version, digest);
            game.refreshParticipants([completion](std::optional<kit::Error> error) {
                if (error) kit::logWarning("OnlineGame: the players were not refreshed: " + error->message);
                callIfGiven(completion, std::nullopt);
            });
        });
    if (kind == SaveKind::MidTurn) return service->saveCurrentTurn(game_.match(), data, answer);
    auto next = OnlineGame::participantOf(game_.currentOnlinePlayer());
    if (!next) return callIfGiven(completion, onlineUnavailable("The next player"));
    service->endTurn(game_.match(), {*next}, OnlineCenter::defaultTurnTimeout(), data, answer);
}

} // namespace velmora
