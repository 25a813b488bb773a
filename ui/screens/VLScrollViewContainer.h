#pragma once

#include "kit/views/View.h"

#include <memory>

namespace kit {
class ActivityIndicatorView;
class ScrollView;
} // namespace kit

namespace velmora {

/// Holds a screen's list in a centred column of bounded width, with a spinner over it; drags beside
/// the column, within its height, still scroll the list.
class VLScrollViewContainer : public kit::View {
public:
    static constexpr double kDefaultMaxWidth = 380;
    static constexpr double kTabletWidthLimit = 360;
    static constexpr double kPhoneSideMargins = 32;

    VLScrollViewContainer()
        : VLScrollViewContainer(kit::Rect{}) {}
    explicit VLScrollViewContainer(const kit::Rect& frame);

    /// The list (kept weakly: the screen owns it) fills the container, below the spinner.
    std::shared_ptr<kit::ScrollView> scrollView() const { return scrollView_.lock(); }
    void setScrollView(const std::shared_ptr<kit::ScrollView>& scrollView);

    double scrollViewMaxWidth() const { return scrollViewMaxWidth_; }
    void setScrollViewMaxWidth(double width) { scrollViewMaxWidth_ = width; }
    /// 0 or more: the column's width whatever the device; negative: none forced.
    double scrollViewForcedWidth() const { return scrollViewForcedWidth_; }
    void setScrollViewForcedWidth(double width) { scrollViewForcedWidth_ = width; }

    bool loading() const { return loading_; }
    /// Runs or stops the spinner.
    void setLoading(bool loading);
    const std::shared_ptr<kit::ActivityIndicatorView>& activityIndicator() const {
        return activityIndicator_;
    }

    /// The column width for the device and the width settings.
    double columnWidth() const;
    /// Takes the column width (keeping origin and height) and lays out at once, when it changed.
    void refreshScrollViewWidth();

    void setFrame(const kit::Rect& frame) override;
    void layoutSubviews() override;
    kit::View* hitTest(kit::Point point, const kit::Event* event) override;

private:
    bool loading_ = false;
    std::weak_ptr<kit::ScrollView> scrollView_;
    double scrollViewMaxWidth_ = kDefaultMaxWidth;
    double scrollViewForcedWidth_ = -1;
    std::shared_ptr<kit::ActivityIndicatorView> activityIndicator_;
};

} // namespace velmora
