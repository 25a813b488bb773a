/*
 * Checks the scores an ending match posts to the rating leaderboard, and answers leaderboard
 * reads. checkAndPostScores runs on the caller's ScoreTable. It answers false when there is
 * nothing to post or a seat was only invited or declined, and it refuses a second posting.
 * Otherwise it accepts one score per seated player, equal to the options' rating function applied
 * to both old ratings and the outcome. loadScores filters one leaderboard by asked players or
 * friends and ranks in the store's order.
 */
#include "matchservice/RatingRules.h"

#include "matchservice/MatchRulesSupport.h"

#include <algorithm>
#include <map>

namespace velmora::matchservice {

using namespace matchrules;

kit::Expected<bool> RatingRules::checkAndPostScores(ScoreTable& table, const StoredMatch& stored,
                                                    const std::vector<kit::LeaderboardScore>& scores) {
    // No scores is no error: nothing is posted and false answers.
    if (scores.empty()) return false;
    const auto& match = stored.match;
    // A rating moves only after a match both players took up: an invitation is no consent to be rated.
    if (std::any_of(match.participants.begin(), match.participants.end(), [](const kit::Participant& p) {
            return p.status == kit::ParticipantStatus::Invited ||
                   p.status == kit::ParticipantStatus::Declined;
        }))
        return false;
    if (stored.scoresPosted) return refused(Code::InvalidScores, "The match's scores were already posted");
    if (!options_.rating) return refused(Code::InvalidScores, "This service takes no scores");
    if (match.participants.size() != 2 || scores.size() != 2)
        return refused(Code::InvalidScores, "Scores are posted for both players of the match");
    std::map<std::string, std::int64_t> before;
    for (const auto& participant : match.participants) {
        if (!participant.playerID) return refused(Code::InvalidScores, "A seat has no player");
        auto stored = table.score(options_.eloLeaderboardID, *participant.playerID);
        if (!stored) return stored.error();
        // A player without a score starts from defaultRating.
        before[*participant.playerID] = stored->value_or(options_.defaultRating);
    }
    std::map<std::string, std::int64_t> after;
    for (const auto& score : scores) {
        if (score.leaderboardID != options_.eloLeaderboardID)
            return refused(Code::InvalidScores, "Scores go to the rating leaderboard only");
        // Each score must name a seated player, and each player may appear only once.
        if (!before.contains(score.playerID) || after.contains(score.playerID))
            return refused(Code::InvalidScores, "Scores are posted once for each player of the match");
        after[score.playerID] = score.value;
    }
    for (std::size_t i = 0; i < 2; ++i) {
        const auto& own = match.participants[i];
        const auto& opponent = match.participants[1 - i];
        // Any outcome other than Won, a tie included, goes to the rating function as not won.
        const bool won = own.matchOutcome == kit::MatchOutcome::Won;
        const auto expected = options_.rating(before[*own.playerID], before[*opponent.playerID], won);
        if (after[*own.playerID] != expected)
            return refused(Code::InvalidScores, "The scores do not follow from the outcome");
    }
    // Nothing is written until both scores passed, so a refusal leaves the table unchanged.
    for (const auto& [playerID, value] : after)
        if (auto set = table.setScore(options_.eloLeaderboardID, playerID, value); !set) return set.error();
    return true;
}

kit::Expected<std::vector<kit::LeaderboardScore>>
RatingRules::loadScores(const std::string& asker, const kit::LeaderboardQuery& query) {
    auto all = database_.reading([&](MatchStore& store) { return store.scores(query.leaderboardID); });
    if (!all) return all.error();
    std::vector<std::string> wanted = query.playerIDs;
    // Explicit player IDs take precedence over the scope; friends scope adds the asker to their
    // friends.
    if (wanted.empty() && query.playerScope == kit::LeaderboardPlayerScope::FriendsOnly) {
        auto friends = database_.reading([&](MatchStore& store) { return store.friendsOf(asker); });
        if (!friends) return friends.error();
        wanted = *friends;
        wanted.push_back(asker);
    }
    std::vector<kit::LeaderboardScore> scores;
    for (const auto& score : *all)
        if (wanted.empty() || std::find(wanted.begin(), wanted.end(), score.playerID) != wanted.end())
            scores.push_back(score);
    for (std::size_t i = 0; i < scores.size(); ++i)
        scores[i].rank = i + 1;
    return scores;
}

} // namespace velmora::matchservice
