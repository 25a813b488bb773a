#pragma once

#include "core/rating/ELOScore.h"
#include "core/store/Game.h"
#include "game_screen/gameover/OnlineGameOverQuestions.h"
#include "game_screen/screens/OnlineMatchGame.h"
#include "kit/gamekit/MatchService.h"
#include "kit/gamekit/TurnBasedMatch.h"
#include "online/game/OnlineCompletion.h"
#include "online/game/OnlineForfeit.h"
#include "online/game/OnlineGameContext.h"
#include "online/game/OnlineGameDocument.h"
#include "online/game/OnlineGameRemoval.h"
#include "online/game/OnlinePlayer.h"
#include "online/game/OnlineReadSequencer.h"
#include "online/game/OnlineTurnSender.h"
#include "online/game/OnlineVersionState.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace velmora {

class OnlineGameRuler;

/// A game bound to one match of Velmora Online, as the screens see it: its players and seats, the
/// match's questions, and the match's life cycle. The work is its parts': the turn sender (saves),
/// the read sequencer (reads and versions), the document (where the replay document travels), the
/// removal, and the match ending, forfeit and invitation steps. Every callback is optional and called
/// once, on the main thread; none is called once the game is gone. Main thread only.
class OnlineGame : public Game, public OnlineGameOverQuestions, public OnlineMatchGame {
public:
    using ErrorCallback = OnlineErrorCallback;
    using GameCallback = std::function<void(std::shared_ptr<OnlineGame>, std::optional<kit::Error>)>;
    using MatchTaken = std::function<void(OnlineGame& game, const kit::TurnBasedMatch& match)>;

    /// A new game for the match, on the start board, its creator the local player until match data
    /// tells otherwise.
    static std::shared_ptr<OnlineGame> make(const kit::TurnBasedMatch& match, OnlineGameContext context);
    OnlineGame() = default;

    void setupFromScratch();

    const kit::TurnBasedMatch& match() const { return match_; }
    /// Takes the match as the service answered it; which version the game shows is the read
    /// sequencer's to say.
    void setMatch(const kit::TurnBasedMatch& match) { match_ = match; }
    const std::string& matchID() const override { return match_.matchID; }
    const std::string& creatorID() const { return creatorID_; }
    /// Stores the creator and seats the participants: the creator is player 1.
    void setCreatorID(std::string creatorID);
    bool matchDataIncludeExport() const { return document_.matchDataIncludeExport(); }
    const OnlineGameContext& context() const { return context_; }

    std::shared_ptr<OnlinePlayer> onlinePlayer1() const;
    std::shared_ptr<OnlinePlayer> onlinePlayer2() const;
    std::shared_ptr<OnlinePlayer> currentOnlinePlayer() const;
    std::shared_ptr<OnlinePlayer> otherOnlinePlayer() const;
    std::shared_ptr<OnlineGameRuler> onlineRuler() const;
    std::string localPlayerID() const;
    std::optional<kit::Participant> localParticipant() const;
    std::shared_ptr<OnlinePlayer> localPlayer() const;
    std::shared_ptr<OnlinePlayer> opponent() const;
    std::shared_ptr<Player> opponentPlayer() const override { return opponent(); }
    bool isWaitingToSend() const override { return turnSender_.isWaitingToSend(); }
    bool isServiceUnreachable() const override { return context_.service && context_.service->isUnreachable(); }
    static std::optional<kit::Participant> participantOf(const std::shared_ptr<OnlinePlayer>& player);
    /// The composer of a friend request to the opponent; none without a signed-in centre.
    std::shared_ptr<kit::ViewController> friendRequestComposer() const override;

    void refreshParticipants(ErrorCallback completion);
    /// The players' photos follow the versions a listing of the matches told.
    void takeListedPhotoVersions(const kit::TurnBasedMatch& listed);
    /// Reads match data into the game; empty data keeps the document inside. A damaged archive is an
    /// error and changes nothing.
    std::optional<kit::Error> updateWithMatchData(const kit::Data& data);
    /// The data to send; the document leaves it for good once it no longer fits.
    kit::Data dataToSave() { return document_.dataToSave(); }

    /// Sends the game to the match (see OnlineTurnSender).
    void save(SaveKind kind, ErrorCallback completion) { turnSender_.save(kind, std::move(completion)); }

    void update() { updateWithCompletion(nullptr); }
    /// Reads the match back; a failed load is reported and changes nothing.
    void updateWithCompletion(GameCallback completion) { reads_.updateWithCompletion(std::move(completion)); }
    /// Takes a read of the match, in order with the game's own sends (see OnlineReadSequencer).
    void updateWithReadMatch(const kit::TurnBasedMatch& match, GameCallback completion) {
        reads_.updateWithReadMatch(match, std::move(completion));
    }
    /// Applies the data with its replay document in one step (downloaded first when it is not inside);
    /// a failed download is reported and leaves the game as it was.
    void updateWithMatchDataErrorCompletion(const kit::Data& data, std::optional<kit::Error> error,
                                            GameCallback completion) {
        reads_.updateWithMatchDataErrorCompletion(data, std::move(error), std::move(completion));
    }

    /// Ends the match with the current player as winner (see OnlineMatchEnding).
    void endWithCompletion(ErrorCallback completion) override;
    /// Quits the match, removing the game (see OnlineForfeit).
    void forfeit(ErrorCallback completion) override;
    void forfeitWithOutcomeRemoveUpdateCompletion(kit::MatchOutcome outcome, AfterEnd after,
                                                  BeforeForfeit before, ErrorCallback completion);
    void forfeitWithoutUpdateWithOutcomeRemoveCompletion(kit::MatchOutcome outcome, AfterEnd after,
                                                         ErrorCallback completion);
    void acceptInvite(ErrorCallback completion);
    void declineInvite(ErrorCallback completion);
    /// Removes the match and the game; a game already removed (or being removed) is not removed again.
    void remove(ErrorCallback completion) override { removal_.remove(std::move(completion)); }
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
    bool hasLocalPlayerRunOutOfTime() const override;
    bool isCurrentPlayerCreator() const override;
    std::optional<ELOScore> eloScoreOfPlayer(const Player& player) const override;

    // Game
    bool isOnline() const override { return true; }
    bool isLocalPlayersTurn() const override { return isYourTurn(); }
    void saveToMatch(bool endOfTurn, SaveCompletion completion) const override;

    // The game's parts, and what their answers come back through.
    OnlineTurnSender& turnSender() { return turnSender_; }
    const OnlineTurnSender& turnSender() const { return turnSender_; }
    OnlineReadSequencer& reads() { return reads_; }
    OnlineVersionState& versions() { return versions_; }
    OnlineGameDocument& document() { return document_; }
    OnlineGameRemoval& removal() { return removal_; }
    std::shared_ptr<OnlineGame> self();
    std::weak_ptr<OnlineGame> weakSelf();
    /// The answer of a service call that hands the match back, for as long as the game lives: a
    /// failure (or no match) goes to `failed` when given; otherwise the game takes the match and `then`
    /// goes on with it.
    kit::MatchService::MatchCompletion takeMatchThen(ErrorCallback failed, MatchTaken then);

private:
    OnlineGameContext context_;
    kit::TurnBasedMatch match_;
    std::string creatorID_;
    OnlineGameDocument document_{*this};
    OnlineVersionState versions_;
    // The sender and the reads meet only in the version state, and in these two answers.
    OnlineTurnSender turnSender_{*this, versions_, [this] { reads_.applyDeferredRead(); }};
    OnlineReadSequencer reads_{*this, versions_, [this] { turnSender_.retryNow(); }};
    OnlineGameRemoval removal_{*this};
};

} // namespace velmora
