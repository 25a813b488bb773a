/*
 * Derives a match's pending time-outs from the match alone: a match no longer open for play has
 * none. Any Invited seat marks an invitation pending since creation. The turn deadline counts only
 * for a valid current index whose seat has a player, is Active and in play.
 */
#include "matchservice/PendingTimeouts.h"

#include "matchservice/MatchRulesSupport.h"

namespace velmora::matchservice {

using matchrules::isInPlay;
using matchrules::isOpenForPlay;

PendingTimeouts PendingTimeouts::of(const kit::TurnBasedMatch& match) {
    PendingTimeouts pending;
    if (!isOpenForPlay(match.status)) return pending;
    for (const auto& participant : match.participants)
        if (participant.status == kit::ParticipantStatus::Invited) pending.invitedSince = match.creationDate;
    const auto index = match.currentParticipantIndex;
    if (!index || *index >= match.participants.size() || !match.turnDeadline) return pending;
    const auto& current = match.participants[*index];
    // Only a seat that plays can let its turn run out.
    if (current.playerID && current.status == kit::ParticipantStatus::Active && isInPlay(current))
        pending.turnDeadline = match.turnDeadline;
    return pending;
}

} // namespace velmora::matchservice
