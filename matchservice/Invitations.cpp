#include "matchservice/Invitations.h"

#include "matchservice/MatchRulesSupport.h"

namespace kit {

using namespace matchrules;

Expected<TurnBasedMatch> Invitations::acceptInvite(const std::string& player, const TurnBasedMatch& read) {
    return access_.write(player, read, [&](StoredMatch& stored, std::vector<MatchEvent>& events, WriteScope&) -> Expected<void> {
        auto& own = stored.match.participants[*stored.match.indexOfPlayer(player)];
        if (own.status != ParticipantStatus::Invited || !isOpenForPlay(stored.match.status))
            return refused(Code::InvalidState, "There is no invitation to accept");
        own.status = ParticipantStatus::Active;
        stored.match.status = MatchStatus::Open;
        addEventsForOthers(stored, player, MatchEventKind::Turn, events);
        return {};
    });
}

Expected<TurnBasedMatch> Invitations::declineInvite(const std::string& player, const TurnBasedMatch& read) {
    return access_.write(player, read, [&](StoredMatch& stored, std::vector<MatchEvent>& events, WriteScope&) -> Expected<void> {
        auto& own = stored.match.participants[*stored.match.indexOfPlayer(player)];
        if (own.status != ParticipantStatus::Invited || !isOpenForPlay(stored.match.status))
            return refused(Code::InvalidState, "There is no invitation to decline");
        own.status = ParticipantStatus::Declined;
        own.matchOutcome = MatchOutcome::Quit;
        // Two seats: without the invited player nobody is left to play against.
        stored.match.status = MatchStatus::Ended;
        stored.match.currentParticipantIndex.reset();
        stored.match.turnDeadline.reset();
        addEventsForOthers(stored, player, MatchEventKind::Ended, events);
        return {};
    });
}

} // namespace kit
