// Starting an online match: an opponent found automatically among players of one's rating group, or
// a player invited by name. Closing it cancels. Without a delegate it dismisses itself.
#pragma once

#include "kit/gamekit/LeaderboardScore.h"
#include "kit/gamekit/MatchRequest.h"
#include "online/service/ServiceViewController.h"
#include "online/service/VLMatchmakerViewControllerDelegate.h"

#include <memory>
#include <optional>

namespace kit {
class Label;
class MatchService;
} // namespace kit

namespace velmora {

class NameKeyboardView;
class VLIconButton;

class VLMatchmakerViewController : public ServiceViewController {
public:
    // The request's player group is the one of the score's rating, or of the default rating.
    VLMatchmakerViewController(std::shared_ptr<kit::MatchService> service,
                               const std::optional<kit::LeaderboardScore>& score);

    const kit::MatchRequest& matchRequest() const { return request_; }
    void setMatchmakerDelegate(std::weak_ptr<VLMatchmakerViewControllerDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

    void refreshTexts() override;
    void refreshColors() override;
    // The close button: the matchmaker was cancelled.
    void dismiss() override;

    void findOpponent();
    void invitePlayer();

    const std::shared_ptr<VLIconButton>& findButton() const { return findButton_; }
    const std::shared_ptr<NameKeyboardView>& nameKeyboard() const { return nameKeyboard_; }
    const std::shared_ptr<VLIconButton>& inviteButton() const { return inviteButton_; }
    const std::shared_ptr<kit::Label>& errorLabel() const { return errorLabel_; }

protected:
    std::vector<ColumnItem> column() const override;
    void buildColumn() override;
    double heightOfViewInWidth(const kit::View& view, double width) const override;

private:
    std::weak_ptr<VLMatchmakerViewController> weakSelf();
    void startMatch(kit::MatchRequest request, const std::shared_ptr<VLIconButton>& button);
    void matchAnswered(const std::optional<kit::TurnBasedMatch>& match,
                       const std::optional<kit::Error>& error);
    void showError(const kit::Error& error);
    void showText(const std::string& text);
    void setBusy(bool busy, const std::shared_ptr<VLIconButton>& button);
    void refreshButtons();

    std::shared_ptr<kit::MatchService> service_;
    kit::MatchRequest request_;
    std::weak_ptr<VLMatchmakerViewControllerDelegate> delegate_;
    bool busy_ = false;
    bool finished_ = false;
    std::shared_ptr<kit::Label> automaticLabel_;
    std::shared_ptr<VLIconButton> findButton_;
    std::shared_ptr<kit::Label> inviteLabel_;
    std::shared_ptr<NameKeyboardView> nameKeyboard_;
    std::shared_ptr<kit::Label> errorLabel_;
    std::shared_ptr<VLIconButton> inviteButton_;
};

} // namespace velmora
