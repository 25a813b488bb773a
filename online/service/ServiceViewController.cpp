/*
 * Base for the online service screens: one centred column of views in a scroll view, stacked from
 * the top down. viewDidLoad sizes the column, lets the subclass make its views in buildColumn,
 * adds whatever column() returns and fills in the texts. relayoutColumn later stacks the visible
 * items with their gaps, using heights from heightOfViewInWidth. Labels made by makeLabel are
 * remembered weakly so refreshColors can recolour them from the theme.
 */
#include "online/service/ServiceViewController.h"

#include "core/services/Localization.h"
#include "core/services/Services.h"
#include "kit/text/AttributedString.h"
#include "kit/text/TextLayout.h"
#include "kit/views/Label.h"
#include "kit/views/ScrollView.h"
#include "ui/buttons/VLIconButton.h"
#include "ui/style/ScreenTraits.h"
#include "ui/style/StyleSheet.h"
#include "ui/text/Fonts.h"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

double textHeight(const std::string& text, const kit::Font& font, double width) {
    if (text.empty()) return 0;
    kit::TextLayoutOptions options;
    // At least one point wide, so the layout always gets a positive width.
    options.width = std::max(1.0, width);
    options.defaultFont = font;
    kit::TextAttributes attributes;
    attributes.font = font;
    const kit::TextLayout layout(kit::AttributedString(text, attributes), options);
    // Rounded up to whole points.
    return std::ceil(static_cast<float>(layout.exactSize().height));
}

kit::Color themeTextColor(bool secondary) {
    auto sheet = StyleSheet::sharedInstance();
    return (secondary ? sheet->secondaryTextColor() : sheet->textColor()).value_or(kit::Color::black());
}

} // namespace

std::string ServiceViewController::localized(const std::string& key) {
    return Localization::sharedInstance().localizedString(key);
}

void ServiceViewController::viewDidLoad() {
    VLScrollViewController::viewDidLoad();
    const double shorterSide = std::min(ScreenTraits::size().width, ScreenTraits::size().height);
    // Phones use the shorter screen side, so the column is as wide in either orientation.
    columnWidth_ = ScreenTraits::isTablet() ? kTabletColumnWidth : shorterSide - kPhoneColumnMargin;
    setScrollViewMaxWidth(columnWidth_);
    setScrollViewForcedWidth(columnWidth_);
    columnView_ = std::make_shared<kit::ScrollView>();
    setScrollView(columnView_);
    buildColumn();
    // Only the views listed at this point join the column view; views made later, such as loaded
    // rows, must be added by the subclass.
    for (const auto& item : column())
        columnView_->addSubview(item.view);
    refreshTexts();
}

std::shared_ptr<kit::Label> ServiceViewController::makeLabel(double fontSize, bool secondary) {
    auto label = std::make_shared<kit::Label>();
    // No line limit, so heightOfViewInWidth gives the full text height.
    label->setNumberOfLines(0);
    label->setTextAlignment(kit::TextAlignment::Center);
    if (auto font = Fonts::textFontWithSize(fontSize)) label->setFont(*font);
    label->setTextColor(themeTextColor(secondary));
    // Kept with its secondary flag; the list holds weak references, so it does not keep labels
    // alive.
    labels_.emplace_back(label, secondary);
    return label;
}

std::shared_ptr<VLIconButton> ServiceViewController::makeButton(std::function<void()> action) {
    auto button = std::make_shared<VLIconButton>();
    button->setSize(VLIconButtonSizeMedium);
    button->addAction(kit::ControlEventTouchUpInside, [action](kit::Control&) { action(); });
    return button;
}

void ServiceViewController::refreshColors() {
    VLScrollViewController::refreshColors();
    for (const auto& [weak, secondary] : labels_)
        if (auto label = weak.lock()) label->setTextColor(themeTextColor(secondary));
}

double ServiceViewController::heightOfViewInWidth(const kit::View& view, double width) const {
    if (const auto* label = dynamic_cast<const kit::Label*>(&view)) {
        const double height = textHeight(label->text(), label->font(), width);
        // A label with a line limit takes the smaller of its full text height and the height
        // sizeThatFits returns.
        if (label->numberOfLines() <= 0) return height;
        return std::min(height, std::ceil(label->sizeThatFits({width, 0}).height));
    }
    if (const auto* button = dynamic_cast<const VLIconButton*>(&view))
        return VLIconButton::defaultHeight(button->size());
    // Any other view is measured by its current bounds, so its height has to be set beforehand.
    return view.bounds().size.height;
}

void ServiceViewController::viewDidLayoutSubviews() {
    VLScrollViewController::viewDidLayoutSubviews();
    columnAvailableHeight_ = scrollViewAvailableHeight();
    relayoutColumn();
}

void ServiceViewController::relayoutColumn() {
    if (!columnView_) return;
    willLayoutColumn();
    // The scroll view may be wider than the column, which is centred in it: width 400 with a
    // 320-point column puts the views at x = 40.
    const double width = std::max(columnWidth_, columnView_->bounds().size.width);
    double y = kColumnTop;
    for (const auto& [view, spaceAfter] : column()) {
        // A hidden view takes no room, and its gap is dropped with it.
        if (view->isHidden()) continue;
        const double height = heightOfViewInWidth(*view, columnWidth_);
        view->setFrame({std::round((width - columnWidth_) / 2), y, columnWidth_, height});
        // Rows place their own parts at once, so they can be tapped before the next frame is drawn.
        view->layoutIfNeeded();
        y += height + spaceAfter;
    }
    const double oldHeight = columnView_->contentSize().height;
    // The content ends after the last visible view's gap.
    columnView_->setContentSize({width, y});
    // The scroll layout is refreshed only when the content height has changed.
    if (oldHeight != y) refreshScrollViewLayout();
}

} // namespace velmora
