#pragma once

#include "ui/screens/VLScrollViewContainer.h"
#include "ui/screens/VLViewController.h"

#include <memory>

namespace kit {
class ScrollView;
}

namespace velmora {

/// A screen whose content is one list in a centred column under the title: as tall as the space
/// when top-aligned, else only as tall as its content and centred in the space.
class VLScrollViewController : public VLViewController {
public:
    static constexpr double kGapUnderTitle = 8;
    static constexpr double kBottomMargin = 16;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;
    void didRotateFromInterfaceOrientation(kit::Orientation from) override;
    /// Also redraws the visible cells and, except on the language list, reloads the list.
    void refreshTexts() override;
    /// Also redraws the visible cells.
    void refreshColors() override;
    /// Scrolls the list back to its top.
    void navigationBarTapped() override;

    // These pass straight through to the container (loading the view when needed).
    std::shared_ptr<kit::ScrollView> scrollView();
    void setScrollView(const std::shared_ptr<kit::ScrollView>& scrollView);
    double scrollViewMaxWidth();
    void setScrollViewMaxWidth(double width);
    double scrollViewForcedWidth();
    void setScrollViewForcedWidth(double width);

    bool scrollViewTopAligned() const { return scrollViewTopAligned_; }
    void setScrollViewTopAligned(bool topAligned) { scrollViewTopAligned_ = topAligned; }
    /// Places the column under the title (see the class comment).
    void refreshScrollViewLayout();
    /// The height the column has under the title before it must scroll.
    double scrollViewAvailableHeight();
    /// Asks every visible cell of the list to redraw with the current colours and texts.
    void prepareForReuseCells();
    /// The container, made when the view loads.
    const std::shared_ptr<VLScrollViewContainer>& container();

private:
    bool scrollViewTopAligned_ = false;
    std::shared_ptr<VLScrollViewContainer> container_;
};

} // namespace velmora
