// A match store that tells the event hub about every event added for a player once it is committed,
// so that player's long poll wakes; everything else goes straight to the store underneath.
#pragma once

#include "matchservice/MatchStore.h"
#include "server/store/EventHub.h"

#include <memory>

namespace velmora::matchd {

// Wraps another kit::MatchStore and declares an override for each query and write listed here, so
// callers keep using one MatchStore while the event hub learns of new events. The store underneath
// still does the storage work for every call.
class SignallingMatchStore : public kit::MatchStore {
public:
    // Takes ownership of `store`, so destroying this wrapper also destroys the store underneath.
    // Only a reference to `hub` is kept, so the hub must outlive this object.
    SignallingMatchStore(std::unique_ptr<kit::MatchStore> store, EventHub& hub);

    // Overridden so that event notices can depend on whether `work` commits. The wrapper then sees
    // every transaction, not only the calls made inside it.
    kit::Expected<void> transaction(const std::function<kit::Expected<void>()>& work) override;
    kit::Expected<std::optional<kit::StoredMatch>> match(const std::string& matchID) override;
    kit::Expected<std::vector<kit::StoredMatch>> allMatches() override;
    kit::Expected<std::vector<kit::StoredMatch>> matchesOfPlayer(const std::string& playerID) override;
    kit::Expected<std::vector<std::string>>
    waitingMatchIDs(int playerGroup, const std::string& excludedPlayer, std::size_t limit) override;
    kit::Expected<void> insertMatch(const kit::StoredMatch& match) override;
    kit::Expected<bool> updateMatch(const kit::StoredMatch& match, std::int64_t expectedVersion) override;
    kit::Expected<void> deleteMatch(const std::string& matchID) override;
    kit::Expected<std::optional<kit::GamePlayer>> player(const std::string& playerID) override;
    kit::Expected<std::optional<kit::GamePlayer>> playerWithAlias(const std::string& alias) override;
    kit::Expected<void> insertPlayer(const kit::GamePlayer& player) override;
    kit::Expected<std::optional<std::int64_t>> score(const std::string& leaderboardID,
                                                     const std::string& playerID) override;
    kit::Expected<void> setScore(const std::string& leaderboardID, const std::string& playerID,
                                 std::int64_t value) override;
    kit::Expected<std::vector<kit::LeaderboardScore>> scores(const std::string& leaderboardID) override;
    kit::Expected<std::vector<std::string>> friendsOf(const std::string& playerID) override;
    kit::Expected<void> addFriendship(const std::string& a, const std::string& b) override;
    kit::Expected<void> addFriendRequest(const kit::FriendRequest& request) override;
    kit::Expected<std::vector<kit::FriendRequest>> friendRequestsFor(const std::string& recipientID) override;
    kit::Expected<void> deleteFriendRequest(const std::string& senderID,
                                            const std::string& recipientID) override;
    // The one write here that names a recipient. The hub hears about that recipient only through
    // this override.
    kit::Expected<void> addEvent(const kit::MatchEvent& event) override;
    kit::Expected<bool> hasEvents(const std::string& recipientID) override;
    kit::Expected<std::vector<kit::MatchEvent>> takeEvents(const std::string& recipientID) override;

private:
    // Sole owner of the underlying store; every override reaches storage through it.
    std::unique_ptr<kit::MatchStore> store_;
    // Held by reference and never reseated, so one wrapper always signals the same hub.
    EventHub& hub_;
};

} // namespace velmora::matchd
