/*
 * Places a screen's one list, inside a VLScrollViewContainer, in a column under the title. The
 * container is made in viewDidLoad, or earlier by container() when it is asked for while the view
 * is loading; the pass-through accessors all go through container(). refreshScrollViewLayout runs
 * when the screen appears and after every layout pass. It first lets the container take its column
 * width, then sets the container's height and position from the title's frame and the list's
 * content. Text and colour refreshes redraw the visible cells.
 */
#include "ui/screens/VLScrollViewController.h"

#include "kit/layers/TextLayer.h"
#include "kit/views/CollectionView.h"
#include "kit/views/CollectionViewCell.h"
#include "kit/views/ScrollView.h"
#include "kit/views/TableView.h"
#include "kit/views/TableViewCell.h"

#include <algorithm>
#include <cmath>

namespace velmora {

void VLScrollViewController::viewDidLoad() {
    VLViewController::viewDidLoad();
    // Each load resets the screen to centred, so a top alignment set before the view loads is
    // lost; set it after this call.
    scrollViewTopAligned_ = false;
    // container() may already have made it during loading.
    if (!container_) container_ = std::make_shared<VLScrollViewContainer>();
    // The container starts at the full root bounds; refreshScrollViewLayout narrows and places it
    // later.
    container_->setFrame(view()->bounds());
    view()->addSubview(container_);
}

const std::shared_ptr<VLScrollViewContainer>& VLScrollViewController::container() {
    // Calling view() loads the view when needed, so asking for the container can also trigger
    // viewDidLoad.
    view();
    // Asked for while the view is still loading, before this class has made it.
    if (!container_) container_ = std::make_shared<VLScrollViewContainer>();
    return container_;
}

void VLScrollViewController::viewWillAppear(bool animated) {
    VLViewController::viewWillAppear(animated);
    if (!container_) return;
    // A collection view is laid out first, so the content size that refreshScrollViewLayout reads
    // is current.
    if (std::dynamic_pointer_cast<kit::CollectionView>(container_->scrollView()))
        container_->layoutIfNeeded();
    // The root lays out first, placing the title that the column is positioned under.
    view()->layoutIfNeeded();
    refreshScrollViewLayout();
}

void VLScrollViewController::viewDidLayoutSubviews() {
    VLViewController::viewDidLayoutSubviews();
    refreshScrollViewLayout();
}

void VLScrollViewController::didRotateFromInterfaceOrientation(kit::Orientation from) {
    VLViewController::didRotateFromInterfaceOrientation(from);
    // This only marks the container for layout; the new placement happens in
    // viewDidLayoutSubviews.
    if (container_) container_->setNeedsLayout();
}

void VLScrollViewController::refreshTexts() {
    VLViewController::refreshTexts();
    if (!container_) return;
    // Visible cells are redrawn even on the language list, which skips the reload below.
    prepareForReuseCells();
    if (isLanguageListScreen()) return;
    auto list = container_->scrollView();
    if (auto table = std::dynamic_pointer_cast<kit::TableView>(list))
        table->reloadData();
    else if (auto collection = std::dynamic_pointer_cast<kit::CollectionView>(list))
        collection->reloadData();
}

void VLScrollViewController::refreshColors() {
    VLViewController::refreshColors();
    prepareForReuseCells();
}

void VLScrollViewController::navigationBarTapped() {
    // This scrolls to the top with animation, and does nothing when there is no container or no
    // list.
    if (auto list = container_ ? container_->scrollView() : nullptr) list->setContentOffset({0, 0}, true);
}

std::shared_ptr<kit::ScrollView> VLScrollViewController::scrollView() {
    return container()->scrollView();
}
void VLScrollViewController::setScrollView(const std::shared_ptr<kit::ScrollView>& scrollView) {
    container()->setScrollView(scrollView);
}
double VLScrollViewController::scrollViewMaxWidth() {
    return container()->scrollViewMaxWidth();
}
void VLScrollViewController::setScrollViewMaxWidth(double width) {
    container()->setScrollViewMaxWidth(width);
}
double VLScrollViewController::scrollViewForcedWidth() {
    return container()->scrollViewForcedWidth();
}
void VLScrollViewController::setScrollViewForcedWidth(double width) {
    container()->setScrollViewForcedWidth(width);
}

double VLScrollViewController::scrollViewAvailableHeight() {
    // Without a title label, the column may use the whole height less the bottom margin.
    if (!titleLabel()) return view()->bounds().size.height - kBottomMargin;
    const kit::Rect title = titleLabel()->frame();
    // For example, a view 600 high with the title at y 10, 30 high, leaves 600 − (10 + 30 + 8) −
    // 16 = 536.
    return view()->bounds().size.height - (title.origin.y + title.size.height + kGapUnderTitle) -
           kBottomMargin;
}

void VLScrollViewController::refreshScrollViewLayout() {
    // Before viewDidLoad there is no title label, so nothing is placed yet.
    if (!container_ || !titleLabel()) return;
    // The width is set first: the container's setFrame then resizes the list, and the list's width
    // is read below.
    container_->refreshScrollViewWidth();
    const kit::Size size = view()->bounds().size;
    const kit::Rect title = titleLabel()->frame();
    const double top = title.origin.y + title.size.height + kGapUnderTitle;
    const double space = scrollViewAvailableHeight();
    auto list = container_->scrollView();
    const double contentHeight = list ? list->contentSize().height : 0;
    // With space 536 and content 300, not top-aligned, the height is 300 and y is top + round(236
    // / 2) = top + 118. Content taller than the space is cut to 536 and scrolls.
    const double height = scrollViewTopAligned_ ? space : std::min(space, contentHeight);
    const double width = list ? list->frame().size.width : container_->frame().size.width;
    // The column is centred across the view: a view 375 wide and a column 343 wide give x = 16.
    container_->setFrame(
        {std::round((size.width - width) / 2), top + std::round((space - height) / 2), width, height});
}

// Only table and collection views are handled; any other kind of list, or no list at all, is left
// alone.
void VLScrollViewController::prepareForReuseCells() {
    auto list = container_ ? container_->scrollView() : nullptr;
    if (auto table = std::dynamic_pointer_cast<kit::TableView>(list))
        for (const auto& cell : table->visibleCells())
            cell->prepareForReuse();
    else if (auto collection = std::dynamic_pointer_cast<kit::CollectionView>(list))
        for (const auto& cell : collection->visibleCells())
            cell->prepareForReuse();
}

} // namespace velmora
