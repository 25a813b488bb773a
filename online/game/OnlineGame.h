#pragma once

#include "core/rating/ELOScore.h"
#include "core/store/Game.h"
#include "game_screen/gameover/OnlineGameOverQuestions.h"
#include "game_screen/screens/OnlineMatchGame.h"
#include "kit/gamekit/LeaderboardScore.h"
#include "kit/gamekit/TurnBasedMatch.h"
#include "online/game/OnlineGameContext.h"
#include "online/game/OnlineGameExport.h"
#include "online/game/OnlinePlayer.h"
#include "online/game/ReplayTransfer.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velmora {

class OnlineGameRuler;

/// A game bound to one match of Velmora Online: its turns travel as match data (the replay document
/// inside while it fits, through the replay store after), and it carries the match's life cycle:
/// turns, the end with both players' new ratings, forfeit, invitations, removal and rematch. Every
/// callback is optional and called once, on the main thread. Main thread only.
class OnlineGame : public Game, public OnlineGameOverQuestions, public OnlineMatchGame {
public:
    using ErrorCallback = std::function<void(std::optional<kit::Error>)>;
    using GameCallback = std::function<void(std::shared_ptr<OnlineGame>, std::optional<kit::Error>)>;

    /// A new game for the match, on the start board, its creator the local player until match data
    /// tells otherwise.
    static std::shared_ptr<OnlineGame> make(const kit::TurnBasedMatch& match, OnlineGameContext context);
    OnlineGame() = default;

    void setupFromScratch();

    const kit::TurnBasedMatch& match() const { return match_; }
    const std::string& matchID() const override { return match_.matchID; }
    const std::string& creatorID() const { return creatorID_; }
    /// Stores the creator and seats the participants: the creator is player 1.
    void setCreatorID(std::string creatorID);
    bool matchDataIncludeExport() const { return matchDataIncludeExport_; }
    const OnlineGameContext& context() const { return context_; }

    std::shared_ptr<OnlinePlayer> onlinePlayer1() const;
    std::shared_ptr<OnlinePlayer> onlinePlayer2() const;
    std::shared_ptr<OnlineGameRuler> onlineRuler() const;
    std::string localPlayerID() const;
    std::optional<kit::Participant> localParticipant() const;
    std::shared_ptr<OnlinePlayer> localPlayer() const;
    std::shared_ptr<OnlinePlayer> opponent() const;
    std::shared_ptr<Player> opponentPlayer() const override { return opponent(); }
    /// The composer of a friend request to the opponent; none without a signed-in centre.
    std::shared_ptr<kit::ViewController> friendRequestComposer() const override;

    void refreshParticipants(ErrorCallback completion);
    /// Reads match data into the game; empty data keeps the document inside. A damaged archive is an
    /// error and changes nothing.
    std::optional<kit::Error> updateWithMatchData(const kit::Data& data);
    /// The data to send; the document leaves it for good once it no longer fits.
    kit::Data dataToSave();

    /// Sends the game to the match. Sends wait for the one before them, so an older turn never
    /// overwrites a newer one; a refused stale send reloads the match.
    void save(bool endOfTurn, ErrorCallback completion);
    void saveEndOfTurn(const kit::Data& data, bool endOfTurn, ErrorCallback completion);

    void update() { updateWithCompletion(nullptr); }
    /// Reads the match back; a failed load is reported and changes nothing.
    void updateWithCompletion(GameCallback completion);
    /// Takes a read of the match. Only a read newer than what the game holds or has sent is applied,
    /// and only once (the one already shown is only told as an update); one answered while the game's
    /// own saves are out waits for their answers. The turn, its board and its replay document change
    /// together: a document kept in the replay store is downloaded first, a newer read overtakes one
    /// still waiting for it, and a failed download is reported and leaves the game as it was (an ended
    /// match still shows its end). The players' names follow.
    void updateWithReadMatch(const kit::TurnBasedMatch& match, GameCallback completion);
    /// Applies the data with its replay document in one step (downloaded first when it is not inside);
    /// a failed download is reported and leaves the game as it was.
    void updateWithMatchDataErrorCompletion(const kit::Data& data, std::optional<kit::Error> error,
                                            GameCallback completion);

    /// Ends the match with the current player as winner.
    void endWithCompletion(ErrorCallback completion) override;
    /// Ends the match with both players' new ratings; it ends only once the scores of both were read.
    void endMatchWithWinnerIDLoserOutcomeRemoveCompletion(const std::string& winnerID,
                                                          kit::MatchOutcome loserOutcome, bool remove,
                                                          ErrorCallback completion);
    void endMatchWithWinnerIDLoserOutcomeScoresRemoveCompletion(const std::string& winnerID,
                                                                kit::MatchOutcome loserOutcome,
                                                                std::vector<kit::LeaderboardScore> scores,
                                                                bool remove, ErrorCallback completion);
    void endMatchWithDataScoresRemoveCompletion(const kit::Data& data,
                                                std::vector<kit::LeaderboardScore> scores, bool remove,
                                                ErrorCallback completion);
    void refreshParticipantWinnerWithLoserOutcome(const std::string& winnerID,
                                                  kit::MatchOutcome loserOutcome);
    kit::LeaderboardScore scoreFromScoresPlayerIDWon(const std::vector<std::shared_ptr<ELOScore>>& scores,
                                                     const std::string& playerID, bool won) const;

    void forfeit(ErrorCallback completion) override;
    void forfeitWithOutcomeRemoveUpdateCompletion(kit::MatchOutcome outcome, bool remove, bool update,
                                                  ErrorCallback completion);
    void forfeitWithoutUpdateWithOutcomeRemoveCompletion(kit::MatchOutcome outcome, bool remove,
                                                         ErrorCallback completion);

    void acceptInvite(ErrorCallback completion);
    void declineInvite(ErrorCallback completion);
    /// Removes the match and the game; a game already removed (or being removed) is not removed again.
    void remove(ErrorCallback completion) override;
    /// A new match inviting the same opponent.
    void restartGame(const RestartCallback& callback) const override;

    void notifyUpdate();
    kit::Date dateToSort() const override { return lastPlayDate(); }

    // The match's and participants' questions.
    bool isPendingInvite() const;
    bool isPendingOpponentInviteAnswer() const;
    bool opponentDeclinedInvite() const;
    bool isOpponentMatchingInProgress() const;
    bool isYourTurn() const;
    bool isOpponentTurn() const;
    bool isMatchOpen() const { return match_.status == kit::MatchStatus::Open; }
    bool isMatchEnded() const { return match_.status == kit::MatchStatus::Ended; }
    bool isMatching() const { return match_.status == kit::MatchStatus::Matching; }
    bool isTimeoutPassed(double seconds) const;
    static bool dateTimeoutPassed(std::optional<double> date, double seconds, double now);

    // OnlineGameOverQuestions
    bool isOpponentAFriend() const override;
    bool hasLocalPlayerWon() const override;
    bool isCurrentPlayerCreator() const override;
    std::optional<ELOScore> eloScoreOfPlayer(const Player& player) const override;

    // Game
    bool isOnline() const override { return true; }
    bool isLocalPlayersTurn() const override { return isYourTurn(); }
    void saveToMatch(bool endOfTurn, SaveCompletion completion) const override;

private:
    struct PendingSave {
        bool endOfTurn = false;
        std::vector<ErrorCallback> completions;
    };
    // Read match data; none for empty data, which keeps the document inside.
    using MatchContents = std::optional<OnlineGameExport::ReadMatchData>;
    using DocumentCallback = std::function<void(std::optional<kit::Dictionary>, std::optional<kit::Error>)>;
    // The read being applied once its document arrives, and everyone waiting for it.
    struct ReadAwaitingDocument {
        std::int64_t version = 0;
        std::vector<GameCallback> completions;
    };

    std::shared_ptr<OnlineGame> self();
    std::weak_ptr<OnlineGame> weakSelf();
    std::optional<kit::Participant> participantOf(const std::shared_ptr<OnlinePlayer>& player) const;
    void setMatch(const kit::TurnBasedMatch& match);
    void updateUploaded();
    void sendNextSave();
    void sendSave(PendingSave save, bool retried);
    void resendAfterStaleVersion(PendingSave save);
    void uploadThen(std::function<void(std::optional<kit::Error>)> next);
    bool isOlderThanHeld(const kit::TurnBasedMatch& read) const;
    bool hasSavesOut() const { return saveInFlight_ || pendingSave_.has_value(); }
    void applyRead(const kit::TurnBasedMatch& read, GameCallback completion);
    void showReadWithDocument(const kit::TurnBasedMatch& read, MatchContents contents,
                              std::optional<kit::Dictionary> document, std::optional<kit::Error> error);
    void deferRead(const kit::TurnBasedMatch& read);
    void applyDeferredRead();
    kit::Expected<MatchContents> readContents(const kit::TurnBasedMatch& match, const kit::Data& data) const;
    void fetchDocumentFor(const MatchContents& contents, DocumentCallback then);
    void takeContents(MatchContents contents, std::optional<kit::Dictionary> document);
    void finishUpdate(std::optional<kit::Error> error, GameCallback completion);
    void afterUpdate(std::optional<kit::Error> error, GameCallback completion);
    void endWithLoadedScores(const std::string& winnerID, kit::MatchOutcome loserOutcome,
                             const std::vector<kit::LeaderboardScore>& loaded, bool remove,
                             ErrorCallback completion);
    /// An invitation's answer: the match is taken and its participants refreshed; `then` runs after
    /// a successful refresh (none: the answer is complete). The game tells its update either way.
    void answerInvite(std::optional<kit::TurnBasedMatch> match, std::optional<kit::Error> error,
                      ErrorCallback completion, std::function<void(ErrorCallback)> then);

    OnlineGameContext context_;
    kit::TurnBasedMatch match_;
    std::string creatorID_;
    bool matchDataIncludeExport_ = true;
    std::shared_ptr<ReplayTransfer::Request> uploadRequest_;
    bool saveInFlight_ = false;
    std::optional<PendingSave> pendingSave_;
    // The match version whose data the game shows: read and applied, or sent by the game itself.
    std::optional<std::int64_t> shownVersion_;
    // The newest read answered while saves were out.
    std::optional<kit::TurnBasedMatch> deferredRead_;
    std::optional<ReadAwaitingDocument> awaitingDocument_;
    bool removing_ = false;
    bool removed_ = false;
    std::vector<ErrorCallback> removeWaiters_;
};

} // namespace velmora
