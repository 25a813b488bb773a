/*
 * Shows a rating result as two centred labels that fill the same bounds: one holds the score's
 * string value, the other its operation, and only one is opaque at a time. The operation label
 * starts visible and the score label hidden. toggleContent swaps them with a quarter-second fade.
 * refreshContent must be called after setScore or setColor to restyle both texts.
 */
#include "game_screen/gameover/ELOLabel.h"

#include "kit/views/Label.h"
#include "ui/style/ScreenTraits.h"
#include "ui/text/TitleText.h"

namespace velmora {

namespace {

constexpr double kToggleDuration = 0.25;

std::shared_ptr<kit::Label> makeCentredLabel(double alpha) {
    auto label = std::make_shared<kit::Label>();
    label->setTextAlignment(kit::TextAlignment::Center);
    label->setAlpha(alpha);
    return label;
}

} // namespace

ELOLabel::ELOLabel()
    : scoreLabel_(makeCentredLabel(0))
    , operationLabel_(makeCentredLabel(1)) {
    addSubview(scoreLabel_);
    addSubview(operationLabel_);
}

double ELOLabel::fontSize() {
    return ScreenTraits::isTablet() ? 20 : 12;
}

void ELOLabel::layoutSubviews() {
    kit::View::layoutSubviews();
    scoreLabel_->setFrame(bounds());
    operationLabel_->setFrame(bounds());
}

void ELOLabel::refreshContent() {
    // Without a score both labels are cleared, so a toggle then fades between two empty labels.
    if (!score_) {
        scoreLabel_->setAttributedText(std::nullopt);
        operationLabel_->setAttributedText(std::nullopt);
        return;
    }
    // When no subtitle attributes come back, default attributes are used, so the text is still
    // set, only unstyled.
    auto styled = [this](const std::string& text) -> std::optional<kit::AttributedString> {
        auto attributes = TitleText::subtitleAttributes(text, fontSize(), color_, bounds().width());
        return kit::AttributedString(text, attributes.value_or(kit::TextAttributes{}));
    };
    scoreLabel_->setAttributedText(styled(score_->stringValue()));
    operationLabel_->setAttributedText(styled(score_->operation()));
}

void ELOLabel::toggleContent() {
    kit::ViewAnimationOptions options;
    options.duration = kToggleDuration;
    options.beginFromCurrentState = true;
    kit::View::animate(options, [this] {
        // Each label flips between 0 and 1, so labels that start at 0 and 1 as built stay opposite
        // after every toggle.
        for (const auto& label : {scoreLabel_, operationLabel_})
            label->setAlpha(label->alpha() == 0 ? 1 : 0);
    });
}

} // namespace velmora
