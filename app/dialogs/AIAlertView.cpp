/*
 * Sets up a game against the computer in a popup built on the versus dialog. The two avatars
 * choose who starts, the slider chooses the difficulty, and Play hands both to the new-game
 * delegate. make() is needed rather than the constructor alone, because build() calls
 * shared_from_this to register the dialog as delegate. layoutSubviews stacks the difficulty
 * caption, the slider and the Play button under the versus row, then sizes the popup to end below
 * Play.
 */
#include "app/dialogs/AIAlertView.h"

#include "app/dialogs/AILevelSlider.h"
#include "core/services/Localization.h"
#include "core/services/Services.h"
#include "core/store/GameMode.h"
#include "kit/foundation/TextCase.h"
#include "kit/text/TextLayout.h"
#include "kit/views/Label.h"
#include "ui/buttons/VLIconButton.h"
#include "ui/images/Icons.h"
#include "ui/players/PlayerImage.h"
#include "ui/style/ScreenTraits.h"
#include "ui/style/StyleSheet.h"
#include "ui/text/TitleText.h"

#include <cmath>

namespace velmora {

std::shared_ptr<AIAlertView> AIAlertView::make() {
    auto dialog = std::make_shared<AIAlertView>();
    dialog->build();
    return dialog;
}

AIAlertView::AIAlertView() = default;

void AIAlertView::build() {
    auto& localization = Localization::sharedInstance();
    auto style = StyleSheet::sharedInstance();
    setTitle(localization.localizedString("starting_player"));
    setInteractiveDismissAllowed(true);
    level_ = kStartLevel;
    // The slider keeps its delegate as a weak_ptr, so handing it this pointer does not keep the
    // dialog alive.
    const auto self = std::static_pointer_cast<AIAlertView>(shared_from_this());

    buildVersusRow("ai-face");
    for (const auto& avatar : {p1Image(), p2Image()}) {
        avatar->setDelegate(std::static_pointer_cast<PlayerImageDelegate>(self));
        avatar->setTappable(true);
    }

    difficultyLabel_ = std::make_shared<kit::Label>();
    if (auto color = style->textColor()) difficultyLabel_->setTextColor(*color);
    difficultyLabel_->setTextAlignment(kit::TextAlignment::Center);
    popupView()->addSubview(difficultyLabel_);

    slider_ = AILevelSlider::make();
    slider_->setLevel(level_);
    slider_->setDelegate(std::static_pointer_cast<AILevelSliderDelegate>(self));
    popupView()->addSubview(slider_);

    playButton_ = std::make_shared<VLIconButton>();
    playButton_->setSize(VLIconButtonSizeSmall);
    playButton_->setIconImage(Icons::tintedPlayIcon());
    playButton_->setTitle(localization.localizedString("play"));
    playButton_->addAction(kit::ControlEventTouchUpInside, [this](kit::Control&) { playTapped(); });
    popupView()->addSubview(playButton_);
}

void AIAlertView::didShow() {
    VLAlertView::didShow();
    p1Image()->setHighlight(true);
}

void AIAlertView::playerImageTapped(PlayerImage& tapped) {
    // The tapped avatar is identified by address: any image other than p1's is treated as p2's.
    // After the tap, exactly one avatar is highlighted, even when the tapped one already was.
    PlayerImage& other = &tapped == p1Image().get() ? *p2Image() : *p1Image();
    tapped.setHighlight(true);
    if (other.isHighlighted()) other.setHighlight(false);
}

void AIAlertView::sliderPositionChanged(AILevelSlider& slider) {
    level_ = slider.level();
}

void AIAlertView::playTapped() {
    // The computer starts only when p2's avatar is highlighted. The popup is dismissed even when
    // no delegate is set.
    if (auto listener = newGameDelegate())
        listener->newGameTappedModeAiFirstAiLevelAiDelay(playButton_.get(), GameModeAI,
                                                         p2Image()->isHighlighted(), level_, kAiDelay);
    dismiss();
}

// Returns the caption's height rounded up, or 0 when no attributes fit maxWidth. In that case the
// label keeps whatever text it had before.
double AIAlertView::refreshDifficultyText(double maxWidth) {
    const std::string text = kit::uppercased(Localization::sharedInstance().localizedString("difficulty"));
    const double fontSize = ScreenTraits::isTablet() ? 24 : 18;
    auto attributes = TitleText::subtitleAttributes(text, fontSize, std::nullopt, maxWidth);
    if (!attributes) return 0;
    kit::AttributedString caption(text, *attributes);
    difficultyLabel_->setAttributedText(caption);
    return std::ceil(kit::TextLayout::measure(caption).height);
}

void AIAlertView::layoutSubviews() {
    VersusAlertView::layoutSubviews();
    // Only the width of the button margin is used. margin() gives both the horizontal inset and
    // the vertical gap.
    const double bm = buttonMargin().width;
    const kit::Size m = margin();
    const double width = popupView()->bounds().width();
    const kit::Rect title = titleLabel()->frame();
    // The caption is rebuilt and measured on every layout, at the title's width.
    const double difficultyHeight = refreshDifficultyText(title.width());

    // Everything below stacks from the bottom of the avatar row, one m.height gap apart.
    const double rowBottom = layoutVersusRow();
    difficultyLabel_->setFrame({title.x(), rowBottom + m.height, title.width(), difficultyHeight});
    slider_->setFrame(
        {m.width, difficultyLabel_->frame().maxY() + m.height, width - 2 * m.width, AILevelSlider::height()});
    playButton_->setFrame({bm, slider_->frame().maxY() + m.height, width - 2 * bm,
                           VLIconButton::defaultHeight(VLIconButtonSizeSmall)});
    // The popup ends one margin below Play: a button bottom of 300 with a margin of 12 gives a
    // height of 312.
    popupView()->setBounds({0, 0, width, playButton_->frame().maxY() + m.height});
}

} // namespace velmora
