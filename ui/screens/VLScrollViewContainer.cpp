/*
 * Keeps a screen's list inside a column whose width comes from the device and the width settings,
 * with a spinner drawn over it. The screen hands the list over through setScrollView, which sizes
 * it to the container's bounds and puts it under the spinner. From then on setFrame keeps the list
 * filling the bounds, and layoutSubviews re-centres the spinner. refreshScrollViewWidth applies
 * columnWidth to the container's own frame, and hitTest sends touches beside the column, within
 * its height, to the list.
 */
#include "ui/screens/VLScrollViewContainer.h"

#include "core/services/Services.h"
#include "kit/views/ActivityIndicatorView.h"
#include "kit/views/Screen.h"
#include "kit/views/ScrollView.h"
#include "ui/style/StyleSheet.h"

#include <algorithm>
#include <cmath>

namespace velmora {

VLScrollViewContainer::VLScrollViewContainer(const kit::Rect& frame)
    : kit::View(frame)
    , activityIndicator_(
          std::make_shared<kit::ActivityIndicatorView>(kit::ActivityIndicatorStyle::WhiteLarge)) {
    // The theme's text colour tints the spinner only when the theme has one; otherwise the style's
    // own colour stays.
    if (auto color = StyleSheet::sharedInstance()->textColor()) activityIndicator_->setColor(*color);
    // It starts stopped, to match loading_ being false.
    activityIndicator_->stopAnimating();
    addSubview(activityIndicator_);
}

void VLScrollViewContainer::setScrollView(const std::shared_ptr<kit::ScrollView>& scrollView) {
    auto old = scrollView_.lock();
    // Only a different old list that is still inside this container is taken out, so passing the
    // same list again leaves it where it is.
    if (old && old != scrollView && old->superview() == this) old->removeFromSuperview();
    scrollView_ = scrollView;
    // A null list only clears the weak reference.
    if (!scrollView) return;
    scrollView->setFrame(bounds());
    scrollView->setBackgroundColor(kit::Color::clear());
    scrollView->setShowsVerticalScrollIndicator(false);
    scrollView->setAlwaysBounceVertical(false);
    insertSubviewBelow(scrollView, activityIndicator_.get());
}

void VLScrollViewContainer::setLoading(bool loading) {
    loading_ = loading;
    if (loading)
        activityIndicator_->startAnimating();
    else
        activityIndicator_->stopAnimating();
}

double VLScrollViewContainer::columnWidth() const {
    // A forced width of zero or more wins outright, even over the maximum width.
    if (scrollViewForcedWidth_ >= 0) return scrollViewForcedWidth_;
    const kit::Screen& screen = kit::Screen::sharedInstance();
    double limit = kTabletWidthLimit;
    if (screen.idiom() != kit::Idiom::Tablet) {
        const kit::Size size = screen.bounds().size;
        // On a 375×667 phone this gives 375 − 32 = 343, then min(380, 343) = 343. A tablet gets
        // min(380, 360) = 360.
        limit = std::min(size.width, size.height) - kPhoneSideMargins;
    }
    return std::min(scrollViewMaxWidth_, limit);
}

void VLScrollViewContainer::refreshScrollViewWidth() {
    const double width = columnWidth();
    // When the width is unchanged, the frame change and the layout pass are both skipped.
    if (width == frame().size.width) return;
    kit::Rect f = frame();
    f.size.width = width;
    setFrame(f);
    layoutIfNeeded();
}

void VLScrollViewContainer::setFrame(const kit::Rect& frame) {
    kit::View::setFrame(frame);
    if (auto list = scrollView()) list->setFrame(bounds());
}

void VLScrollViewContainer::layoutSubviews() {
    kit::View::layoutSubviews();
    const kit::Size size = bounds().size;
    // The centre is rounded to whole points, so a 343-wide column puts the spinner at x 172.
    activityIndicator_->setCenter({std::round(size.width / 2), std::round(size.height / 2)});
}

kit::View* VLScrollViewContainer::hitTest(kit::Point point, const kit::Event* event) {
    if (kit::View* hit = kit::View::hitTest(point, event)) return hit;
    // A hidden, disabled or nearly transparent container takes no touches beside the column
    // either.
    const bool takesTouches = !isHidden() && isUserInteractionEnabled() && alpha() >= 0.01;
    auto list = scrollView();
    // Beside the column, within its height, a drag still belongs to the list.
    if (takesTouches && list && point.y >= 0 && point.y <= bounds().size.height) return list.get();
    // Touches above or below the container's height fall through to the views behind it.
    return nullptr;
}

} // namespace velmora
