/*
 * Answers an invitation through MatchAccess::write, which applies a change function to the stored
 * match and collects the events to send. invitedSeat first checks that the player's own seat is
 * still Invited and the match still open. Accepting makes the seat Active, opens the match and
 * sends a Turn event to the others. Declining marks the seat Declined with a Quit outcome, ends
 * the match, clears the turn holder and deadline, and sends an Ended event.
 */
#include "matchservice/Invitations.h"

#include "matchservice/MatchRulesSupport.h"

namespace velmora::matchservice {

using namespace matchrules;

namespace {

// The player's own seat of an open match, while it holds an invitation not yet answered.
kit::Expected<kit::Participant*> invitedSeat(StoredMatch& stored, const std::string& player,
                                             const char* refusal) {
    auto& own = stored.match.participants[*stored.match.indexOfPlayer(player)];
    // Refused with InvalidState both when the seat was already answered and when the match is no
    // longer open for play, for example on answering twice.
    if (own.status != kit::ParticipantStatus::Invited || !isOpenForPlay(stored.match.status))
        return refused(Code::InvalidState, refusal);
    return &own;
}

} // namespace

kit::Expected<kit::TurnBasedMatch> Invitations::acceptInvite(const std::string& player,
                                                             const kit::TurnBasedMatch& read) {
    return access_.write(
        player, read,
        [&](StoredMatch& stored, std::vector<MatchEvent>& events, WriteScope&) -> kit::Expected<void> {
            auto own = invitedSeat(stored, player, "There is no invitation to accept");
            if (!own) return own.error();
            (*own)->status = kit::ParticipantStatus::Active;
            stored.match.status = kit::MatchStatus::Open;
            addEventsForOthers(stored, player, MatchEventKind::Turn, events);
            return {};
        });
}

kit::Expected<kit::TurnBasedMatch> Invitations::declineInvite(const std::string& player,
                                                              const kit::TurnBasedMatch& read) {
    return access_.write(
        player, read,
        [&](StoredMatch& stored, std::vector<MatchEvent>& events, WriteScope&) -> kit::Expected<void> {
            auto own = invitedSeat(stored, player, "There is no invitation to decline");
            if (!own) return own.error();
            (*own)->status = kit::ParticipantStatus::Declined;
            (*own)->matchOutcome = kit::MatchOutcome::Quit;
            // Two seats: without the invited player nobody is left to play against.
            stored.match.status = kit::MatchStatus::Ended;
            // An ended match keeps no current participant and no turn deadline.
            stored.match.currentParticipantIndex.reset();
            stored.match.turnDeadline.reset();
            addEventsForOthers(stored, player, MatchEventKind::Ended, events);
            return {};
        });
}

} // namespace velmora::matchservice
