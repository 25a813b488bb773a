/*
 * Runs the new-match screen: either find any opponent, or type a player's alias to invite. Both
 * routes end in `startMatch`, which asks the service for a match and hands the answer to
 * `matchAnswered`. One `busy_` flag disables both buttons while a request is in flight, and
 * `finished_` makes any answer arriving after the screen has ended, or been cancelled, do nothing.
 * The delegate, when it is still alive, is told of a match, a failure or a cancellation; without
 * one the screen closes or shows the error itself.
 */
#include "online/service/VLMatchmakerViewController.h"

#include "core/rating/ELOEngine.h"
#include "kit/gamekit/MatchService.h"
#include "kit/gamekit/MatchServiceError.h"
#include "kit/views/Label.h"
#include "online/service/NameKeyboardView.h"
#include "online/service/ServiceErrorText.h"
#include "ui/buttons/VLIconButton.h"

namespace velmora {

// The player group comes from the player's score, or from the default rating when there is none,
// and stays in `request_` for every request.
VLMatchmakerViewController::VLMatchmakerViewController(std::shared_ptr<kit::MatchService> service,
                                                       const std::optional<kit::LeaderboardScore>& score)
    : service_(std::move(service)) {
    request_.playerGroup =
        ELOEngine::playerGroupFromRating(score ? score->value : ELOEngine::defaultRating());
    setTitleKey("online_new_match");
}

// Needs the controller to be owned by a shared_ptr, since it goes through `shared_from_this`.
std::weak_ptr<VLMatchmakerViewController> VLMatchmakerViewController::weakSelf() {
    return std::static_pointer_cast<VLMatchmakerViewController>(shared_from_this());
}

void VLMatchmakerViewController::buildColumn() {
    auto weak = weakSelf();
    automaticLabel_ = makeLabel(16, false);
    findButton_ = makeButton([weak] {
        if (auto self = weak.lock()) self->findOpponent();
    });
    inviteLabel_ = makeLabel(16, false);
    nameKeyboard_ = std::make_shared<NameKeyboardView>();
    // Typing clears the old error and re-enables the invite button once there is text.
    nameKeyboard_->setOnChange([weak](const std::string&) {
        if (auto self = weak.lock()) {
            self->errorLabel_->setText({});
            self->refreshButtons();
            self->relayoutColumn();
        }
    });
    nameKeyboard_->setOnReturn([weak] {
        if (auto self = weak.lock()) self->invitePlayer();
    });
    errorLabel_ = makeLabel(14, true);
    inviteButton_ = makeButton([weak] {
        if (auto self = weak.lock()) self->invitePlayer();
    });
    refreshButtons();
}

std::vector<ServiceViewController::ColumnItem> VLMatchmakerViewController::column() const {
    return {{automaticLabel_, 8}, {findButton_, 28}, {inviteLabel_, 8},
            {nameKeyboard_, 12},  {errorLabel_, 12}, {inviteButton_, 16}};
}

double VLMatchmakerViewController::heightOfViewInWidth(const kit::View& view, double width) const {
    if (&view == nameKeyboard_.get()) return nameKeyboard_->heightForWidth(width);
    return ServiceViewController::heightOfViewInWidth(view, width);
}

void VLMatchmakerViewController::refreshTexts() {
    ServiceViewController::refreshTexts();
    if (!automaticLabel_) return;
    automaticLabel_->setText(localized("online_find_opponent_message"));
    findButton_->setTitle(localized("online_find_opponent"));
    inviteLabel_->setText(localized("online_invite_message"));
    nameKeyboard_->setPlaceholder(localized("online_opponent_placeholder"));
    inviteButton_->setTitle(localized("online_invite"));
    relayoutColumn();
}

void VLMatchmakerViewController::refreshColors() {
    ServiceViewController::refreshColors();
    if (!nameKeyboard_) return;
    nameKeyboard_->refreshColors();
    findButton_->refreshColors();
    inviteButton_->refreshColors();
}

void VLMatchmakerViewController::refreshButtons() {
    findButton_->setEnabled(!busy_);
    inviteButton_->setEnabled(!busy_ && !nameKeyboard_->text().empty());
}

// `busy_` is shared by both buttons, but only the button given shows loading.
void VLMatchmakerViewController::setBusy(bool busy, const std::shared_ptr<VLIconButton>& button) {
    busy_ = busy;
    if (button) button->setLoading(busy);
    refreshButtons();
}

void VLMatchmakerViewController::findOpponent() {
    if (busy_ || finished_) return;
    // Works on a copy with no invited players, so `request_` itself is never changed.
    kit::MatchRequest request = request_;
    request.playersToInvite.clear();
    startMatch(request, findButton_);
}

void VLMatchmakerViewController::invitePlayer() {
    const std::string alias = nameKeyboard_->text();
    // Nothing happens while busy, after the screen has ended, or with an empty alias.
    if (busy_ || finished_ || alias.empty()) return;
    setBusy(true, inviteButton_);
    auto weak = weakSelf();
    service_->loadPlayerWithAlias(
        alias, [weak](std::vector<kit::GamePlayer> players, std::optional<kit::Error> error) {
            auto self = weak.lock();
            // The answer is dropped if the screen is gone or has ended meanwhile.
            if (!self || self->finished_) return;
            self->setBusy(false, self->inviteButton_);
            // No player found is reported as NotFound, so `matchAnswered`'s rule of keeping the
            // screen open holds for it too.
            if (error || players.empty())
                return self->showError(error.value_or(
                    kit::matchServiceError(kit::MatchServiceErrorCode::NotFound, "no such player")));
            // The player's own alias is refused before any match request is made.
            if (players.front().playerID == self->service_->localPlayer().player.playerID)
                return self->showText(localized("online_error_invite_yourself"));
            kit::MatchRequest request = self->request_;
            request.playersToInvite = {players.front().playerID};
            self->startMatch(request, self->inviteButton_);
        });
}

void VLMatchmakerViewController::startMatch(kit::MatchRequest request,
                                            const std::shared_ptr<VLIconButton>& button) {
    // Sets busy again, because the invite route cleared it on getting the player's answer.
    setBusy(true, button);
    auto weak = weakSelf();
    service_->findMatch(
        request, [weak, button](std::optional<kit::TurnBasedMatch> match, std::optional<kit::Error> error) {
            auto self = weak.lock();
            if (!self || self->finished_) return;
            self->setBusy(false, button);
            self->matchAnswered(match, error);
        });
}

void VLMatchmakerViewController::showError(const kit::Error& error) {
    showText(ServiceErrorText::textForError(error));
}

void VLMatchmakerViewController::showText(const std::string& text) {
    errorLabel_->setText(text);
    relayoutColumn();
}

void VLMatchmakerViewController::matchAnswered(const std::optional<kit::TurnBasedMatch>& match,
                                               const std::optional<kit::Error>& error) {
    // A missing match with no error is treated as an Unknown failure.
    if (!match || error) {
        const auto failure =
            error.value_or(kit::matchServiceError(kit::MatchServiceErrorCode::Unknown, "no match"));
        // A player's own mistake stays on the screen to be put right; anything else ends it.
        if (kit::isMatchServiceError(failure, kit::MatchServiceErrorCode::NotFound))
            return showError(failure);
        finished_ = true;
        // With a delegate the failure goes to it; without one the error is shown on the screen.
        if (auto delegate = delegate_.lock()) return delegate->matchmakerDidFail(*this, failure);
        showError(failure);
        return;
    }
    // Marked finished before the delegate is told, so a late call to `dismiss` only closes the
    // screen.
    finished_ = true;
    if (auto delegate = delegate_.lock())
        return delegate->turnBasedMatchmakerViewControllerDidFindMatch(*this, *match);
    VLViewController::dismiss();
}

void VLMatchmakerViewController::dismiss() {
    // Once finished, the delegate has already been told the outcome, so the screen only closes.
    if (finished_) return VLViewController::dismiss();
    // Marked finished first, so an answer still in flight is ignored once the screen is cancelled.
    finished_ = true;
    if (auto delegate = delegate_.lock())
        return delegate->turnBasedMatchmakerViewControllerWasCancelled(*this);
    VLViewController::dismiss();
}

} // namespace velmora
