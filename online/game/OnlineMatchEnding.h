#pragma once

#include "kit/foundation/Expected.h"
#include "kit/foundation/Value.h"
#include "kit/gamekit/LeaderboardScore.h"
#include "kit/gamekit/TurnBasedMatch.h"
#include "online/game/OnlineCompletion.h"
#include "online/game/OnlineGameRemoval.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velmora {

class ELOScore;
class OnlineGame;

/// The end of an online match: the winner and the loser's outcome, both players' new ratings (read
/// from the leaderboard, moved by the result, posted with the end), the end state in the replay
/// document, and the end a read may call for. Main thread only; nothing is called back once the game
/// is gone.
namespace OnlineMatchEnding {

using GameCallback = std::function<void(std::shared_ptr<OnlineGame>, std::optional<kit::Error>)>;

/// Ends the match with the current player as winner, the other as loser.
void endWithCompletion(OnlineGame& game, OnlineErrorCallback completion);
/// Ends the match with both players' new ratings; it ends only once the scores of both were read.
void endMatch(OnlineGame& game, const std::string& winnerID, kit::MatchOutcome loserOutcome, AfterEnd after,
              OnlineErrorCallback completion);
/// Ends the match with these scores; without a winner the player quits and the game is removed instead. A document that
/// travels outside is uploaded first, and the match ends even when that fails.
void endMatchWithScores(OnlineGame& game, const std::string& winnerID, kit::MatchOutcome loserOutcome,
                        std::vector<kit::LeaderboardScore> scores, AfterEnd after,
                        OnlineErrorCallback completion);
/// The service's end of the match with its last data; a failed end is reported and changes nothing.
void endMatchWithDataScoresRemoveCompletion(OnlineGame& game, const kit::Data& data,
                                            std::vector<kit::LeaderboardScore> scores, AfterEnd after,
                                            OnlineErrorCallback completion);
/// Every participant but the winner gets the loser's outcome; the players' seats follow.
void refreshParticipantWinnerWithLoserOutcome(OnlineGame& game, const std::string& winnerID,
                                              kit::MatchOutcome loserOutcome);
/// The player's new leaderboard score from the ratings before the match; the player's own ELO score
/// (the first of its identifier) takes the new value as its current one.
kit::LeaderboardScore scoreFromScoresPlayerIDWon(const OnlineGame& game,
                                                 const std::vector<std::shared_ptr<ELOScore>>& scores,
                                                 const std::string& playerID, bool won);
/// After a read: on the local player's turn, an opponent who quit or ran out of time loses the match,
/// and the local player's own time-out forfeits it. `completion` gets `error` once that is done.
void endAfterUpdate(OnlineGame& game, std::optional<kit::Error> error, GameCallback completion);

} // namespace OnlineMatchEnding
} // namespace velmora
