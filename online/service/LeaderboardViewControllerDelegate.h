#pragma once

namespace velmora {

class LeaderboardViewController;

// Told when the player closes the leaderboard (the delegate dismisses it) or leaves the account.
class LeaderboardViewControllerDelegate {
public:
    virtual ~LeaderboardViewControllerDelegate() = default;
    virtual void gameCenterViewControllerDidFinish(LeaderboardViewController& leaderboard) = 0;
    // The player asked to sign out, or to sign out and sign in to another account.
    virtual void leaderboardDidAskToSignOut(LeaderboardViewController& /*leaderboard*/,
                                            bool /*switchAccount*/) {}
};

} // namespace velmora
