/*
 * Shows a one-message banner. setMessage measures the text and sizes the view to it. show makes
 * the view opaque, plays the alert and springs it down to its resting position, and a delayed
 * perform keyed per view hides it kShowDuration after the last show. hideWithCompletion fades the
 * view out while a "hide" animation slides only the drawn layer upward, leaving the model position
 * for the next show. visible_ is the shared state: show skips its entrance while it is set, and a
 * hide that runs while it is clear takes no time.
 */
#include "ui/banner/NotificationView.h"

#include "core/services/Services.h"
#include "core/services/SoundManager.h"
#include "kit/foundation/RunLoop.h"
#include "kit/layers/BasicAnimation.h"
#include "kit/layers/TextLayer.h"
#include "kit/layers/Transaction.h"
#include "kit/text/TextLayout.h"
#include "ui/animation/VLAnimation.h"
#include "ui/style/ScreenTraits.h"
#include "ui/style/StyleSheet.h"
#include "ui/text/Fonts.h"

#include <cmath>

namespace velmora {

namespace {
// The text's margin on all four sides, so the banner is 20 points wider and taller than the text
// box.
constexpr double kTextInset = 10;
constexpr double kFontSize = 16;
// These are drawn y positions only: the drop starts at -100 and the hide slides to -200. The
// layer's model position is never set to either.
constexpr double kDropStartY = -100;
constexpr double kHiddenY = -200;
const std::string kHideKey = "hide";
const std::string kHidePerformKey = "NotificationView.hide";
} // namespace

NotificationView::NotificationView(const kit::Rect& frame)
    : kit::View(frame)
    , textLayer_(kit::TextLayer::make()) {
    layer()->setCornerRadius(ScreenTraits::isTablet() ? 6 : 4);
    setAutoresizingMask(kit::AutoresizingFlexibleLeftMargin | kit::AutoresizingFlexibleRightMargin |
                        kit::AutoresizingFlexibleBottomMargin);
    setAlpha(0);
    // The measuring width for setMessage comes from the first frame; later frame changes leave it
    // alone unless setWidth is called.
    width_ = frame.size.width;
    textLayer_->setFontName(Fonts::textFontName());
    textLayer_->setFontSize(kFontSize);
    textLayer_->setAlignment(kit::TextAlignment::Center);
    textLayer_->setWrapped(true);
    textLayer_->setTruncation(kit::TextLayer::Truncation::End);
    textLayer_->setContentsScale(ScreenTraits::scale());
    layer()->addSublayer(textLayer_);
    placeText();
    refreshColors();
}

NotificationView::~NotificationView() {
    // This also cancels the pending hide, whose closure holds only a weak pointer to the view.
    kit::cancelAllPerforms(this);
}

void NotificationView::setMessage(const std::string& message) {
    message_ = message;
    kit::TextLayoutOptions options;
    // Example: a 300-wide banner lays its text out at 280, and a text 38.2 high gives bounds of
    // 300 by 59. Setting the bounds triggers boundsSizeDidChange, which reframes the text layer.
    options.width = width_ - 2 * kTextInset;
    kit::TextLayout layout(kit::AttributedString(message_, {textLayer_->font()}), options);
    setBounds({0, 0, width_, std::ceil(layout.exactSize().height) + 2 * kTextInset});
    textLayer_->setString(message_);
}

void NotificationView::show() {
    // Alpha and the hide timer are reset on every call, before the early return. A repeated show
    // therefore keeps the banner up two more seconds without replaying the sound or the drop.
    setAlpha(1);
    scheduleHide();
    if (visible_) return;
    Services::soundManager()->playAlert();
    visible_ = true;

    kit::Layer& banner = *layer();
    // A hide under way: the banner comes back from where it is drawn now, and no longer fades.
    const bool wasHiding = banner.animationForKey(kHideKey) != nullptr;
    // Read before the animations are removed, because afterwards the presentation would report the
    // model position rather than where the sliding banner is drawn.
    const double shownY = banner.presentation().position.y;
    banner.removeAnimationForKey(kHideKey);
    banner.removeAnimationForKey("opacity");
    const kit::Point rest = banner.position();
    // Example: resting at y 60, a fresh show springs from -100 to 60. Partway through a hide, with
    // the banner drawn at -70, it springs from -70 to 60.
    const kit::Point start{rest.x, wasHiding ? shownY : kDropStartY};
    banner.addAnimation(VLAnimation::elasticAnimationFromPositionToPosition(start, rest));
}

void NotificationView::scheduleHide() {
    // Only one hide is pending per view: each show replaces the earlier one, so the banner hides
    // kShowDuration after the last show.
    kit::cancelPerforms(this, kHidePerformKey);
    // Weak, so the pending perform does not keep a released banner alive.
    std::weak_ptr<kit::View> weak = weak_from_this();
    kit::performAfter(this, kHidePerformKey, kShowDuration, [weak] {
        if (auto self = std::static_pointer_cast<NotificationView>(weak.lock()))
            self->hideWithCompletion(nullptr);
    });
}

void NotificationView::hideWithCompletion(std::function<void()> completion) {
    // When the banner is not showing, the fade takes no time and the slide is skipped.
    const double duration = visible_ ? kHideDuration : 0;
    kit::View::animate(
        duration, [this] { setAlpha(0); },
        [completion = std::move(completion)](bool) {
            if (completion) completion();
        });
    // The resting position stays as it is: once transparent the banner is ready for the next show.
    if (duration > 0) {
        const double restY = layer()->position().y;
        auto slide = kit::BasicAnimation::make("position.y", restY, kHiddenY, duration);
        slide->setTimingFunction(kit::TimingFunction::easeIn());
        layer()->addAnimation(slide, kHideKey);
    }
    visible_ = false;
}

void NotificationView::refreshColors() {
    auto sheet = StyleSheet::sharedInstance();
    setBackgroundColor(sheet->buttonBackgroundColor().value_or(kit::Color::white()));
    textLayer_->setForegroundColor(sheet->textColor().value_or(kit::Color::black()));
}

void NotificationView::boundsSizeDidChange(kit::Size oldSize) {
    kit::View::boundsSizeDidChange(oldSize);
    placeText();
}

void NotificationView::placeText() {
    const kit::Size box = bounds().size;
    // Without implicit actions the text layer jumps to its new frame instead of animating there.
    kit::Transaction::withoutActions([&] {
        textLayer_->setFrame(
            {kTextInset, kTextInset, box.width - 2 * kTextInset, box.height - 2 * kTextInset});
    });
}

} // namespace velmora
