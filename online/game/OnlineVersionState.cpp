/*
 * Queues saves and holds back reads against the game's own sends: later saves join the one
 * waiting, a send put back absorbs it, and only the newest deferred read is kept.
 */
#include "online/game/OnlineVersionState.h"

#include <iterator>

namespace velmora {

OnlineVersionState::Save& OnlineVersionState::waitingSave() {
    if (!waitingSave_) waitingSave_ = Save{};
    return *waitingSave_;
}

std::optional<OnlineVersionState::Save> OnlineVersionState::takeWaitingSave() {
    auto save = std::move(waitingSave_);
    waitingSave_.reset();
    return save;
}

void OnlineVersionState::putBackSave(Save save) {
    if (waitingSave_) {
        // The put-back save goes first with its own completions, then those of the one waiting; an
        // end of turn on either side wins.
        if (waitingSave_->kind == SaveKind::EndOfTurn) save.kind = SaveKind::EndOfTurn;
        std::move(waitingSave_->completions.begin(), waitingSave_->completions.end(),
                  std::back_inserter(save.completions));
    }
    waitingSave_ = std::move(save);
}

void OnlineVersionState::deferRead(const kit::TurnBasedMatch& read) {
    if (!deferredRead_ || deferredRead_->version < read.version) deferredRead_ = read;
}

std::optional<kit::TurnBasedMatch> OnlineVersionState::takeDeferredRead() {
    // Nothing comes out while a send is out or a save still waits.
    if (!deferredRead_ || hasSendsOut()) return std::nullopt;
    auto read = std::move(deferredRead_);
    deferredRead_.reset();
    return read;
}

} // namespace velmora
