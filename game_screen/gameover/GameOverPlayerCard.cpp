/*
 * A player card for the end screen that adds a rating label under the card's row and centres the
 * content vertically around it. setScore stores the optional score, passes it to the label and
 * asks for a new layout. layoutSubviews then places the label and resizes the container so it ends
 * at the label's bottom. The fade helpers change only the label's alpha, either at once or over a
 * quarter second.
 */
#include "game_screen/gameover/GameOverPlayerCard.h"

#include "game_screen/gameover/ELOLabel.h"
#include "game_screen/screens/ScreenRounding.h"
#include "kit/views/Label.h"
#include "ui/style/ScreenTraits.h"

namespace velmora {

namespace {
constexpr double kScoreFadeDuration = 0.25;
}

GameOverPlayerCard::GameOverPlayerCard()
    : eloLabel_(std::make_shared<ELOLabel>()) {
    container()->addSubview(eloLabel_);
}

void GameOverPlayerCard::setPlayer(const std::shared_ptr<Player>& player) {
    BasePlayerCard::setPlayer(player);
    showPhotoOfPlayer(false);
}

void GameOverPlayerCard::setScore(std::optional<ELOScore> score) {
    score_ = score;
    eloLabel_->setScore(std::move(score));
    setNeedsLayout();
}

void GameOverPlayerCard::layoutSubviews() {
    BasePlayerCard::layoutSubviews();
    // The colour is applied again on every layout, so the label follows any later colour change of
    // the card.
    eloLabel_->setColor(color());
    // Without a score the label gets an empty frame, and the container keeps the layout the base
    // card gave it.
    if (!eloLabel_->hasScore()) {
        eloLabel_->setFrame({});
        return;
    }
    const double margin = ScreenTraits::isTablet() ? 8 : 4;
    // The label sits under whichever row is visible and takes that row's height.
    const kit::View& row = displayPlaysLeftView() ? static_cast<const kit::View&>(*playsLeftView())
                                                  : static_cast<const kit::View&>(*titleLabel());
    const kit::Rect rowFrame = row.frame();
    // Example: on a phone, a row at y 40 with height 20 puts the label at y 64 with height 20.
    eloLabel_->setFrame({0, rowFrame.maxY() + margin, bounds().width(), rowFrame.height()});
    eloLabel_->layoutIfNeeded();
    eloLabel_->refreshContent();
    // The container is as tall as the label's bottom and is centred in the card. With the label
    // ending at 84 in a card 200 high, the container starts at 58.
    const double contentHeight = eloLabel_->frame().maxY();
    container()->setFrame(
        {0, roundPoints((bounds().height() - contentHeight) / 2), bounds().width(), contentHeight});
}

void GameOverPlayerCard::toggleContent() {
    eloLabel_->toggleContent();
}

void GameOverPlayerCard::hideScoreAnimated(bool animated) {
    fadeScore(0, animated);
}

void GameOverPlayerCard::showScoreAnimated(bool animated) {
    fadeScore(1, animated);
}

void GameOverPlayerCard::fadeScore(double alpha, bool animated) {
    if (!animated) {
        eloLabel_->setAlpha(alpha);
        return;
    }
    kit::ViewAnimationOptions options;
    options.duration = kScoreFadeDuration;
    // Starting from the current state lets a fade that is cut off mid-way carry on from its
    // present alpha instead of jumping.
    options.beginFromCurrentState = true;
    kit::View::animate(options, [this, alpha] { eloLabel_->setAlpha(alpha); });
}

} // namespace velmora
