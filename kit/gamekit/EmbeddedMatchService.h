// The match service in an SQLite file on this computer, shared by local profiles that point at the
// same file. Sign-in is a player name; the player's identifier is kept in the profile, with those of
// the players the profile signed out of.
#pragma once

#include "matchservice/MatchRules.h"
#include "kit/gamekit/MatchService.h"
#include "matchservice/PlayerPhotos.h"

#include <filesystem>
#include <memory>

namespace velmora::matchservice {
class SingleConnectionDatabase;
class SqliteMatchStore;
class SqlitePhotoStore;
} // namespace velmora::matchservice

namespace kit {

struct EmbeddedMatchServiceOptions {
    std::filesystem::path databasePath;
    // The profile's file that keeps its player identifier and name.
    std::filesystem::path profilePath;
    // now, rating, data limit, leaderboard identifier.
    velmora::matchservice::MatchRulesOptions rules;
    // The picture files players may bring as photos.
    velmora::matchservice::PhotoLimits photoLimits;
    // How often the database is looked at for other players' changes (seconds).
    double pollInterval = 1.0;
};

class EmbeddedMatchService : public MatchService {
public:
    explicit EmbeddedMatchService(EmbeddedMatchServiceOptions options);
    ~EmbeddedMatchService() override;

    void authenticate(AuthenticateHandler handler) override;
    void signInWithPlayerName(const std::string& name, ErrorCompletion completion) override;
    void cancelSignIn() override;
    // The profile keeps the players it has used, so signing in again with one of their names returns
    // to that player; any other name makes a new player.
    void signOut(ErrorCompletion completion) override;
    LocalPlayer localPlayer() const override { return local_; }
    std::string location() const override;
    // The folder "cloud" beside the database: every profile that shares the file reads it.
    std::shared_ptr<ObjectStore> sharedObjectStore() override;

    void registerListener(std::weak_ptr<MatchServiceListener> listener) override;

    void loadPlayers(const std::vector<std::string>& playerIDs, PlayersCompletion completion) override;
    void loadPlayerWithAlias(const std::string& alias, PlayersCompletion completion) override;
    void loadMatches(MatchesCompletion completion) override;
    void loadMatch(const std::string& matchID, MatchCompletion completion) override;
    void findMatch(const MatchRequest& request, MatchCompletion completion) override;
    void matchForInvite(const MatchInvite& invite, MatchCompletion completion) override;
    void loadMatchData(const TurnBasedMatch& match, DataCompletion completion) override;
    void saveCurrentTurn(const TurnBasedMatch& match, const std::vector<std::uint8_t>& data,
                         MatchCompletion completion) override;
    void endTurn(const TurnBasedMatch& match, const std::vector<Participant>& nextParticipants,
                 double turnTimeout, const std::vector<std::uint8_t>& data,
                 MatchCompletion completion) override;
    void participantQuitInTurn(const TurnBasedMatch& match, MatchOutcome outcome,
                               const std::vector<Participant>& nextParticipants, double turnTimeout,
                               const std::vector<std::uint8_t>& data, MatchCompletion completion) override;
    void participantQuitOutOfTurn(const TurnBasedMatch& match, MatchOutcome outcome,
                                  MatchCompletion completion) override;
    void endMatchInTurn(const TurnBasedMatch& match, const std::vector<std::uint8_t>& data,
                        const std::vector<LeaderboardScore>& scores, MatchCompletion completion) override;
    void acceptInvite(const TurnBasedMatch& match, MatchCompletion completion) override;
    void declineInvite(const TurnBasedMatch& match, MatchCompletion completion) override;
    void remove(const TurnBasedMatch& match, ErrorCompletion completion) override;
    void loadScores(const LeaderboardQuery& query, ScoresCompletion completion) override;
    void sendFriendRequest(const std::vector<std::string>& recipientIDs, const std::string& message,
                           ErrorCompletion completion) override;
    void loadFriendRequests(FriendRequestsCompletion completion) override;
    void acceptFriendRequest(const std::string& senderID, ErrorCompletion completion) override;
    void loadPhoto(const std::string& playerID, PhotoSize size, DataCompletion completion) override;
    void setPhoto(const std::vector<std::uint8_t>& pictureFile, ErrorCompletion completion) override;
    void removePhoto(ErrorCompletion completion) override;

    // Looks for new events now (the poll does this at most once per interval).
    void pollEvents();

private:
    Expected<void> openStore();
    Expected<void> requireSignIn();
    void becomeSignedIn(GamePlayer player);
    void answerHandler(std::optional<SignInRequest> request, std::optional<Error> error);
    void schedulePoll();
    void deliver(const std::vector<velmora::matchservice::MatchEvent>& events);
    // Runs `work` if signed in and hands its result to the completion on the main thread.
    void answerMatch(MatchCompletion completion, const std::function<Expected<TurnBasedMatch>()>& work);

    EmbeddedMatchServiceOptions options_;
    std::unique_ptr<velmora::matchservice::SqliteMatchStore> store_;
    std::unique_ptr<velmora::matchservice::SingleConnectionDatabase> database_;
    std::unique_ptr<velmora::matchservice::MatchRules> rules_;
    std::unique_ptr<velmora::matchservice::SqlitePhotoStore> photoStore_;
    std::unique_ptr<velmora::matchservice::PlayerPhotos> photos_;
    LocalPlayer local_;
    AuthenticateHandler handler_;
    bool signInRequested_ = false;
    std::vector<std::weak_ptr<MatchServiceListener>> listeners_;
    std::int64_t lastDataVersion_ = -1;
    int pollsSinceSweep_ = 0;
};

} // namespace kit
