#include "matchservice/Invitations.h"

#include "matchservice/MatchRulesSupport.h"

namespace velmora::matchservice {

using namespace matchrules;

kit::Expected<kit::TurnBasedMatch> Invitations::acceptInvite(const std::string& player,
                                                             const kit::TurnBasedMatch& read) {
    return access_.write(
        player, read,
        [&](StoredMatch& stored, std::vector<MatchEvent>& events, WriteScope&) -> kit::Expected<void> {
            auto& own = stored.match.participants[*stored.match.indexOfPlayer(player)];
            if (own.status != kit::ParticipantStatus::Invited || !isOpenForPlay(stored.match.status))
                return refused(Code::InvalidState, "There is no invitation to accept");
            own.status = kit::ParticipantStatus::Active;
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
            auto& own = stored.match.participants[*stored.match.indexOfPlayer(player)];
            if (own.status != kit::ParticipantStatus::Invited || !isOpenForPlay(stored.match.status))
                return refused(Code::InvalidState, "There is no invitation to decline");
            own.status = kit::ParticipantStatus::Declined;
            own.matchOutcome = kit::MatchOutcome::Quit;
            // Two seats: without the invited player nobody is left to play against.
            stored.match.status = kit::MatchStatus::Ended;
            stored.match.currentParticipantIndex.reset();
            stored.match.turnDeadline.reset();
            addEventsForOthers(stored, player, MatchEventKind::Ended, events);
            return {};
        });
}

} // namespace velmora::matchservice
