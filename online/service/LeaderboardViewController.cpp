/*
 * Shows the global all-time rating table and the pending friend requests in one scrolling column,
 * and reloads both each time the screen appears. reload starts two loads at once: scores followed
 * by a lookup of the scored players' names, and friend requests. pendingLoads_ counts them down
 * through loadFinished, and each step ends in refreshMessage, which picks the text under the
 * ratings title and lays the column out again. New row views replace the old ones in the column
 * view, and column() fixes their order and spacing. Every service callback holds only a weak
 * reference, so a controller that is gone ignores late replies.
 */
#include "online/service/LeaderboardViewController.h"

#include "kit/gamekit/MatchService.h"
#include "kit/views/Label.h"
#include "kit/views/ScrollView.h"
#include "online/service/AccountSectionView.h"
#include "online/photos/PlayerPhotoEntry.h"
#include "online/service/FriendRequestRowView.h"
#include "online/service/LeaderboardRowView.h"
#include "online/service/ServiceErrorText.h"
#include "ui/popups/ErrorAlertView.h"

#include <map>

namespace velmora {

LeaderboardViewController::LeaderboardViewController(std::shared_ptr<kit::MatchService> service,
                                                     std::string leaderboardID)
    : service_(std::move(service))
    , leaderboardID_(std::move(leaderboardID)) {
    setTitleKey("online_leaderboard");
}

std::weak_ptr<LeaderboardViewController> LeaderboardViewController::weakSelf() {
    // Works only once the controller is owned by a std::shared_ptr; callbacks keep this weak
    // pointer so they never extend the controller's life.
    return std::static_pointer_cast<LeaderboardViewController>(shared_from_this());
}

void LeaderboardViewController::buildColumn() {
    // The table grows downwards from under the title.
    setScrollViewTopAligned(true);
    photoEntry_ = PlayerPhotoEntry::make(weakSelf(), service_);
    requestsTitle_ = makeLabel(18, false);
    ratingsTitle_ = makeLabel(18, false);
    messageLabel_ = makeLabel(14, true);
    // Stays hidden until requestsLoaded finds at least one request.
    requestsTitle_->setHidden(true);
    // The account section is made only when the local player is signed in at build time; nothing
    // in this controller creates or drops it later.
    if (const auto local = service_->localPlayer(); local.isAuthenticated) {
        auto weak = weakSelf();
        // ask builds one callback per button: ask(false) signs out, ask(true) signs out to switch
        // account. Both hold a weak pointer, so the section, owned by this controller, keeps no
        // strong reference back to it.
        auto ask = [weak](bool switchAccount) {
            return [weak, switchAccount] {
                if (auto self = weak.lock()) self->askToSignOut(switchAccount);
            };
        };
        accountSection_ =
            std::make_shared<AccountSectionView>(local.player.displayName, ask(false), ask(true));
    }
}

void LeaderboardViewController::askToSignOut(bool switchAccount) {
    if (auto delegate = delegate_.lock()) delegate->leaderboardDidAskToSignOut(*this, switchAccount);
}

std::vector<ServiceViewController::ColumnItem> LeaderboardViewController::column() const {
    // Order, with the gap below each view: photo 16, requests title 8, each request 6 (the last
    // one 24, to set the ratings apart), ratings title 8, message 8, each rating row 4.
    // relayoutColumn skips hidden views together with their gaps, so with no requests the hidden
    // title takes no room.
    std::vector<ColumnItem> items{{photoEntry_, 16}, {requestsTitle_, 8}};
    for (const auto& row : requestRows_)
        items.push_back({row, 6});
    if (!requestRows_.empty()) items.back().spaceAfter = 24;
    items.push_back({ratingsTitle_, 8});
    items.push_back({messageLabel_, 8});
    for (const auto& row : rows_)
        items.push_back({row, 4});
    // With an account section, the item before it gets a 24-point gap; that item is the last
    // rating row, or the message label when there are no rows.
    if (accountSection_) {
        items.back().spaceAfter = 24;
        items.push_back({accountSection_, 8});
    }
    return items;
}

void LeaderboardViewController::viewWillAppear(bool animated) {
    ServiceViewController::viewWillAppear(animated);
    // Every appearance fetches fresh data; reload ignores the call while an earlier load is still
    // running.
    reload();
}

void LeaderboardViewController::refreshTexts() {
    ServiceViewController::refreshTexts();
    // Before buildColumn has made the labels there is nothing to fill in.
    if (!ratingsTitle_) return;
    photoEntry_->refreshTexts();
    requestsTitle_->setText(localized("online_friend_requests"));
    ratingsTitle_->setText(localized("online_ratings"));
    for (const auto& row : requestRows_)
        row->refreshTexts();
    if (accountSection_) accountSection_->refreshTexts();
    // refreshMessage also lays the column out again, since new text can change the label's height.
    refreshMessage();
}

void LeaderboardViewController::refreshColors() {
    ServiceViewController::refreshColors();
    if (photoEntry_) photoEntry_->refreshColors();
    for (const auto& row : requestRows_)
        row->refreshColors();
    for (const auto& row : rows_)
        row->refreshColors();
    if (accountSection_) accountSection_->refreshColors();
}

void LeaderboardViewController::refreshMessage() {
    std::string text;
    // Order decides the text. The loading text shows only while no rows exist yet, so a reload
    // over an existing table shows no notice. Next comes an error from either load, shown even
    // above existing rows, then the empty-table text. Otherwise the text stays empty and the label
    // is hidden.
    if (isLoading() && rows_.empty())
        text = localized("online_loading");
    else if (loadError_)
        text = ServiceErrorText::textForError(*loadError_);
    else if (rows_.empty())
        text = localized("online_no_ratings");
    messageLabel_->setText(text);
    messageLabel_->setHidden(text.empty());
    relayoutColumn();
}

void LeaderboardViewController::reload() {
    // Two paths run at once, scores (then names) and friend requests, and each path ends in one
    // loadFinished call, so the count is back at zero when both are done.
    if (isLoading()) return;
    pendingLoads_ = 2;
    // Clearing first keeps the previous load's error from showing during this one.
    loadError_.reset();
    refreshMessage();
    auto weak = weakSelf();
    service_->loadScores(
        {leaderboardID_, {}, kit::LeaderboardPlayerScope::Global, kit::LeaderboardTimeScope::AllTime},
        [weak](std::vector<kit::LeaderboardScore> scores, std::optional<kit::Error> error) {
            if (auto self = weak.lock()) self->scoresLoaded(std::move(scores), error);
        });
    service_->loadFriendRequests(
        [weak](std::vector<kit::FriendRequest> requests, std::optional<kit::Error> error) {
            if (auto self = weak.lock()) self->requestsLoaded(std::move(requests), error);
        });
}

void LeaderboardViewController::scoresLoaded(std::vector<kit::LeaderboardScore> scores,
                                             std::optional<kit::Error> error) {
    if (error) {
        loadError_ = error;
        return loadFinished();
    }
    // Names are requested for the scored players in rank order, and the scores are copied into the
    // callback so playersLoaded can pair them with the names.
    std::vector<std::string> ids;
    for (const auto& score : scores)
        ids.push_back(score.playerID);
    auto weak = weakSelf();
    service_->loadPlayers(
        ids, [weak, scores](std::vector<kit::GamePlayer> players, std::optional<kit::Error> error) {
            auto self = weak.lock();
            if (!self) return;
            // A failed name lookup keeps the previous rows and only records the error.
            if (error)
                self->loadError_ = error;
            else
                self->playersLoaded(scores, players);
            self->loadFinished();
        });
}

void LeaderboardViewController::playersLoaded(const std::vector<kit::LeaderboardScore>& scores,
                                              const std::vector<kit::GamePlayer>& players) {
    // Maps player ID to alias. A score whose player came back without a name is left out, so ranks
    // can skip: ranks 1, 2 and 3 with player 2 unnamed show rows 1 and 3.
    std::map<std::string, std::string> names;
    for (const auto& player : players)
        names[player.playerID] = player.alias;
    // The local player's row is the one whose score carries this ID.
    const std::string localID = service_->localPlayer().player.playerID;
    // The old views are copied out before rows_ is cleared so replaceRows can still detach them.
    std::vector<std::shared_ptr<kit::View>> old(rows_.begin(), rows_.end());
    rows_.clear();
    for (const auto& score : scores) {
        auto name = names.find(score.playerID);
        if (name == names.end()) continue;
        rows_.push_back(std::make_shared<LeaderboardRowView>(score.rank, name->second, score.value,
                                                             score.playerID == localID));
    }
    // The new rows get no frame here; the loadFinished call that follows runs refreshMessage,
    // which lays the column out.
    replaceRows(std::move(old), {rows_.begin(), rows_.end()});
}

void LeaderboardViewController::requestsLoaded(std::vector<kit::FriendRequest> requests,
                                               std::optional<kit::Error> error) {
    if (error) {
        loadError_ = error;
        return loadFinished();
    }
    std::vector<std::shared_ptr<kit::View>> old(requestRows_.begin(), requestRows_.end());
    requestRows_.clear();
    auto weak = weakSelf();
    for (const auto& request : requests) {
        // Each row's accept action captures the sender ID by value and only a weak pointer to the
        // controller.
        requestRows_.push_back(std::make_shared<FriendRequestRowView>(request.senderID, request.senderAlias,
                                                                      [weak, id = request.senderID] {
                                                                          if (auto self = weak.lock())
                                                                              self->acceptFriendRequest(id);
                                                                      }));
    }
    // The title shows only while at least one request is listed.
    requestsTitle_->setHidden(requestRows_.empty());
    replaceRows(std::move(old), {requestRows_.begin(), requestRows_.end()});
    loadFinished();
}

void LeaderboardViewController::replaceRows(std::vector<std::shared_ptr<kit::View>> old,
                                            const std::vector<std::shared_ptr<kit::View>>& fresh) {
    // Takes plain view pointers so one step serves both request rows and rating rows; the fresh
    // views join the column view without frames until relayoutColumn places them.
    for (const auto& view : old)
        view->removeFromSuperview();
    for (const auto& view : fresh)
        columnView()->addSubview(view);
}

void LeaderboardViewController::loadFinished() {
    // The count never drops below zero; refreshMessage then updates the text and layout for the
    // new loading state.
    if (pendingLoads_ > 0) --pendingLoads_;
    refreshMessage();
}

void LeaderboardViewController::acceptFriendRequest(const std::string& senderID) {
    auto weak = weakSelf();
    // Whether or not accepting succeeds, the table and the requests load again, so the list
    // reflects the service's state after the attempt; on failure an alert is shown first.
    service_->acceptFriendRequest(senderID, [weak](std::optional<kit::Error> error) {
        auto self = weak.lock();
        if (!self) return;
        if (error) ErrorAlertView::show(error);
        self->reload();
    });
}

void LeaderboardViewController::dismiss() {
    // With a live delegate, closing is left to it and this controller does not dismiss itself.
    if (auto delegate = delegate_.lock()) return delegate->gameCenterViewControllerDidFinish(*this);
    VLViewController::dismiss();
}

} // namespace velmora
