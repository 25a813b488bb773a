#include "ui/lists/VLCollectionHeaderView.h"

#include "core/services/Services.h"
#include "kit/foundation/TextCase.h"
#include "ui/style/ScreenTraits.h"
#include "ui/style/StyleSheet.h"
#include "ui/text/Fonts.h"
#include "ui/text/TitleText.h"

#include <cmath>

namespace velmora {

namespace {
constexpr double kLabelInset = 6;
} // namespace

VLCollectionHeaderView::VLCollectionHeaderView(const kit::Rect& frame)
    : kit::CollectionReusableView(frame)
    , label_(std::make_shared<kit::Label>()) {
    addSubview(label_);
}

kit::Font VLCollectionHeaderView::font() {
    const double size = ScreenTraits::isTablet() ? 20 : 16;
    return Fonts::titleFontWithSize(size).value_or(kit::Font::system(size));
}

double VLCollectionHeaderView::textHeight() {
    return std::ceil(font().capHeight()) + 1;
}

void VLCollectionHeaderView::setTitle(const std::optional<std::string>& title) {
    setTitleColor(title, StyleSheet::shared()->textColor());
}

void VLCollectionHeaderView::setTitleColor(const std::optional<std::string>& title,
                                           const std::optional<kit::Color>& color) {
    title_ = title ? std::optional<std::string>(kit::uppercased(*title)) : std::nullopt;
    color_ = color;
    if (title_) refreshTitle();
}

void VLCollectionHeaderView::refreshTitle() {
    const double width = bounds().width();
    if (width <= 0 || !title_) return;
    auto attributes =
        TitleText::subtitleAttributesForStringWithFontSizeColorMaxWidth(title_, font().size(), color_, width);
    if (attributes) label_->setAttributedText(kit::AttributedString(*title_, *attributes));
}

void VLCollectionHeaderView::layoutSubviews() {
    label_->setFrame({kLabelInset, 0, bounds().width() - 2 * kLabelInset, textHeight()});
    refreshTitle();
}

} // namespace velmora
