#pragma once

namespace velmora {

class LeaderboardViewController;

// Told when the player closes the leaderboard; the delegate dismisses it.
class LeaderboardViewControllerDelegate {
public:
    virtual ~LeaderboardViewControllerDelegate() = default;
    virtual void gameCenterViewControllerDidFinish(LeaderboardViewController& leaderboard) = 0;
};

} // namespace velmora
