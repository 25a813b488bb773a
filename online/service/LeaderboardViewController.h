// The rating table of Velmora Online, best first, and the friend requests waiting for the player.
// Without a delegate it dismisses itself when closed.
#pragma once

#include "kit/foundation/Expected.h"
#include "kit/gamekit/GamePlayer.h"
#include "kit/gamekit/LeaderboardScore.h"
#include "kit/gamekit/MatchRequest.h"
#include "online/service/LeaderboardViewControllerDelegate.h"
#include "online/service/ServiceViewController.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {
class ActivityIndicatorView;
class Label;
class MatchService;
} // namespace kit

namespace velmora {

class AccountSectionView;
class FriendRequestRowView;
class LeaderboardRowView;
class PlayerPhotoEntry;

class LeaderboardViewController : public ServiceViewController {
public:
    LeaderboardViewController(std::shared_ptr<kit::MatchService> service, std::string leaderboardID);

    // Held weakly, so the controller never keeps its delegate alive. Without a live delegate,
    // dismiss closes the controller itself and sign-out requests go nowhere.
    void setLeaderboardDelegate(std::weak_ptr<LeaderboardViewControllerDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

    void viewWillAppear(bool animated) override;
    void refreshTexts() override;
    void refreshColors() override;
    void dismiss() override;

    // Loads the table and the requests again.
    void reload();
    // Once the service answers, everything loads again, whether or not accepting succeeded.
    void acceptFriendRequest(const std::string& senderID);

    // True from reload until both the score path and the request path have called loadFinished.
    bool isLoading() const { return pendingLoads_ > 0; }
    // Only scores whose player's name was found, in the order the service returned them.
    const std::vector<std::shared_ptr<LeaderboardRowView>>& rows() const { return rows_; }
    const std::vector<std::shared_ptr<FriendRequestRowView>>& requestRows() const { return requestRows_; }
    const std::shared_ptr<kit::Label>& messageLabel() const { return messageLabel_; }
    // Only while signed in.
    const std::shared_ptr<AccountSectionView>& accountSection() const { return accountSection_; }
    const std::shared_ptr<PlayerPhotoEntry>& photoEntry() const { return photoEntry_; }

protected:
    std::vector<ColumnItem> column() const override;
    void buildColumn() override;

private:
    // Valid only while the controller is owned by a std::shared_ptr.
    std::weak_ptr<LeaderboardViewController> weakSelf();
    void scoresLoaded(std::vector<kit::LeaderboardScore> scores, std::optional<kit::Error> error);
    void playersLoaded(const std::vector<kit::LeaderboardScore>& scores,
                       const std::vector<kit::GamePlayer>& players);
    void requestsLoaded(std::vector<kit::FriendRequest> requests, std::optional<kit::Error> error);
    void loadFinished();
    void replaceRows(std::vector<std::shared_ptr<kit::View>> old,
                     const std::vector<std::shared_ptr<kit::View>>& fresh);
    void refreshMessage();
    void askToSignOut(bool switchAccount);

    // Every load and every friend-request acceptance go through this service.
    std::shared_ptr<kit::MatchService> service_;
    std::string leaderboardID_;
    std::weak_ptr<LeaderboardViewControllerDelegate> delegate_;
    // Set to 2 by reload, one for each load path.
    int pendingLoads_ = 0;
    // The latest error from either path; reload clears it and refreshMessage shows it.
    std::optional<kit::Error> loadError_;
    std::shared_ptr<PlayerPhotoEntry> photoEntry_;
    std::shared_ptr<kit::Label> requestsTitle_;
    std::shared_ptr<kit::Label> ratingsTitle_;
    std::shared_ptr<kit::Label> messageLabel_;
    // These views are also subviews of the column view; replaceRows swaps them out on each
    // successful load.
    std::vector<std::shared_ptr<FriendRequestRowView>> requestRows_;
    std::vector<std::shared_ptr<LeaderboardRowView>> rows_;
    std::shared_ptr<AccountSectionView> accountSection_;
};

} // namespace velmora
