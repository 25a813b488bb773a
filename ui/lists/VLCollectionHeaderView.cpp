#include "ui/lists/VLCollectionHeaderView.h"

#include "core/services/Services.h"
#include "kit/foundation/TextCase.h"
#include "ui/style/ScreenTraits.h"
#include "ui/style/StyleSheet.h"
#include "ui/text/Fonts.h"
#include "ui/text/TitleText.h"

#include <algorithm>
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
    setTitleColor(title, StyleSheet::sharedInstance()->textColor());
}

void VLCollectionHeaderView::setTitleColor(const std::optional<std::string>& title,
                                           const std::optional<kit::Color>& color) {
    title_ = title ? std::optional<std::string>(kit::uppercased(*title)) : std::nullopt;
    color_ = color;
    if (title_) refreshTitle();
}

void VLCollectionHeaderView::refreshTitle() {
    // Fitted to the label's own width, inside the header's insets.
    const double width = bounds().width() - 2 * kLabelInset;
    if (width <= 0 || !title_) return;
    auto attributes = TitleText::subtitleAttributes(title_, font().size(), color_, width);
    if (attributes) label_->setAttributedText(kit::AttributedString(*title_, *attributes));
}

void VLCollectionHeaderView::layoutSubviews() {
    // The text's line sits where it would in a label of the text height, but the label is a whole line
    // tall: accents above capitals and descenders below the baseline are drawn, not cut.
    const double line = std::ceil(font().lineHeight());
    const double height = std::max(line, textHeight());
    label_->setFrame({kLabelInset, (textHeight() - height) / 2, bounds().width() - 2 * kLabelInset, height});
    refreshTitle();
}

} // namespace velmora
