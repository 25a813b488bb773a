// The match service in an SQLite file on this computer, shared by local profiles that point at the
// same file. Sign-in is a player name; the player's identifier is kept in the profile, with those of
// the players the profile signed out of.
#pragma once

#include "kit/gamekit/MatchEvent.h"
#include "kit/gamekit/MatchService.h"
#include "matchservice/MatchRules.h"
#include "matchservice/PlayerPhotos.h"

#include <filesystem>
#include <memory>

namespace velmora::matchservice {
class SingleConnectionDatabase;
class SqliteMatchStore;
class SqlitePhotoStore;
} // namespace velmora::matchservice

namespace velmora {

struct EmbeddedMatchServiceOptions {
    std::filesystem::path databasePath;
    // The profile's file that keeps its player identifier and name.
    std::filesystem::path profilePath;
    // now, rating, data limit, leaderboard identifier.
    matchservice::MatchRulesOptions rules;
    // The picture files players may bring as photos.
    matchservice::PhotoLimits photoLimits;
    // How often the database is looked at for other players' changes (seconds).
    double pollInterval = 1.0;
};

class EmbeddedMatchService : public kit::MatchService {
public:
    explicit EmbeddedMatchService(EmbeddedMatchServiceOptions options);
    ~EmbeddedMatchService() override;

    void authenticate(AuthenticateHandler handler) override;
    void signInWithPlayerName(const std::string& name, ErrorCompletion completion) override;
    void cancelSignIn() override;
    // The profile keeps the players it has used, so signing in again with one of their names returns
    // to that player; any other name makes a new player.
    void signOut(ErrorCompletion completion) override;
    kit::LocalPlayer localPlayer() const override { return local_; }
    std::string location() const override;
    // The folder "cloud" beside the database: every profile that shares the file reads it.
    std::shared_ptr<kit::ObjectStore> sharedObjectStore() override;

    void registerListener(std::weak_ptr<kit::MatchServiceListener> listener) override;

    void loadPlayers(const std::vector<std::string>& playerIDs, PlayersCompletion completion) override;
    void loadPlayerWithAlias(const std::string& alias, PlayersCompletion completion) override;
    void loadMatches(MatchesCompletion completion) override;
    void loadMatch(const std::string& matchID, MatchCompletion completion) override;
    void findMatch(const kit::MatchRequest& request, MatchCompletion completion) override;
    void matchForInvite(const kit::MatchInvite& invite, MatchCompletion completion) override;
    void loadMatchData(const kit::TurnBasedMatch& match, DataCompletion completion) override;
    void saveCurrentTurn(const kit::TurnBasedMatch& match, const std::vector<std::uint8_t>& data,
                         MatchCompletion completion) override;
    void endTurn(const kit::TurnBasedMatch& match, const std::vector<kit::Participant>& nextParticipants,
                 double turnTimeout, const std::vector<std::uint8_t>& data,
                 MatchCompletion completion) override;
    void participantQuitInTurn(const kit::TurnBasedMatch& match, kit::MatchOutcome outcome,
                               const std::vector<kit::Participant>& nextParticipants, double turnTimeout,
                               const std::vector<std::uint8_t>& data, MatchCompletion completion) override;
    void participantQuitOutOfTurn(const kit::TurnBasedMatch& match, kit::MatchOutcome outcome,
                                  MatchCompletion completion) override;
    void endMatchInTurn(const kit::TurnBasedMatch& match, const std::vector<std::uint8_t>& data,
                        const std::vector<kit::LeaderboardScore>& scores,
                        MatchCompletion completion) override;
    void acceptInvite(const kit::TurnBasedMatch& match, MatchCompletion completion) override;
    void declineInvite(const kit::TurnBasedMatch& match, MatchCompletion completion) override;
    void remove(const kit::TurnBasedMatch& match, ErrorCompletion completion) override;
    void loadScores(const kit::LeaderboardQuery& query, ScoresCompletion completion) override;
    void sendFriendRequest(const std::vector<std::string>& recipientIDs, const std::string& message,
                           ErrorCompletion completion) override;
    void loadFriendRequests(FriendRequestsCompletion completion) override;
    void acceptFriendRequest(const std::string& senderID, ErrorCompletion completion) override;
    void loadPhoto(const std::string& playerID, kit::PhotoSize size, DataCompletion completion) override;
    void setPhoto(const std::vector<std::uint8_t>& pictureFile, ErrorCompletion completion) override;
    void removePhoto(ErrorCompletion completion) override;

    // Looks for new events now (the poll does this at most once per interval).
    void pollEvents();

private:
    kit::Expected<void> openStore();
    kit::Expected<void> requireSignIn();
    void becomeSignedIn(kit::GamePlayer player);
    void answerHandler(std::optional<kit::SignInRequest> request, std::optional<kit::Error> error);
    void schedulePoll();
    void deliver(const std::vector<kit::MatchEvent>& events);
    // Runs `work` if signed in and hands its result to the completion on the main thread.
    void answerMatch(MatchCompletion completion,
                     const std::function<kit::Expected<kit::TurnBasedMatch>()>& work);

    EmbeddedMatchServiceOptions options_;
    std::unique_ptr<matchservice::SqliteMatchStore> store_;
    std::unique_ptr<matchservice::SingleConnectionDatabase> database_;
    std::unique_ptr<matchservice::MatchRules> rules_;
    std::unique_ptr<matchservice::SqlitePhotoStore> photoStore_;
    std::unique_ptr<matchservice::PlayerPhotos> photos_;
    kit::LocalPlayer local_;
    AuthenticateHandler handler_;
    bool signInRequested_ = false;
    std::vector<std::weak_ptr<kit::MatchServiceListener>> listeners_;
    std::int64_t lastDataVersion_ = -1;
    int pollsSinceSweep_ = 0;
};

} // namespace velmora
