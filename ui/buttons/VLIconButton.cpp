/*
 * Lays out an icon button: a title label fitted to the width left after the icon square and any
 * spinner, an optional icon centred in that square, and a spinner at the right end. Heights, font
 * sizes and margins come from a per-size-class table for phone or tablet. Every setter that
 * affects the title calls refreshAttributes, which recomputes titleWidth_ from the current bounds,
 * rebuilds the cached attributes, shrinks them to the height and sets the label. layoutSubviews
 * runs it again, so the width matches the final bounds before any frames are placed.
 */
#include "ui/buttons/VLIconButton.h"

#include "core/services/Services.h"
#include "kit/foundation/TextCase.h"
#include "kit/telemetry/CrashReporter.h"
#include "kit/text/TextLayout.h"
#include "kit/views/ActivityIndicatorView.h"
#include "kit/views/ImageView.h"
#include "kit/views/Label.h"
#include "ui/style/ScreenTraits.h"
#include "ui/style/StyleSheet.h"
#include "ui/text/Fonts.h"
#include "ui/text/TitleText.h"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

constexpr double kTitleRightInset = 8;
constexpr double kPlainTitleInset = 10;
constexpr double kSmallTitleLeftMargin = 42;
constexpr double kMultilineVerticalPadding = 16;
// The air above and below a small button's icon: a 24-point icon in the phone's 32-point button.
constexpr double kSmallIconAir = 4;

// One row per size class, holding the button heights and title font sizes for phone and tablet.
struct SizeClass {
    double phoneHeight, tabletHeight;
    double phoneFont, tabletFont;
};

// Indexed by the enum's value: small 0, medium 1, large 2.
constexpr SizeClass kSizeClasses[] = {
    {32, 36, 14, 18}, // small
    {40, 60, 18, 26}, // medium
    {54, 80, 18, 30}, // large
};

const SizeClass& sizeClass(VLIconButtonSize size) {
    // Values past large are clamped to the large row.
    return kSizeClasses[std::min<unsigned>(size, VLIconButtonSizeLarge)];
}

kit::TextAttributes fontAttributes(VLIconButtonSize size) {
    auto font = Fonts::titleFontWithSize(VLIconButton::fontSize(size));
    // Large buttons use main-title styling and the others subtitle styling; the colour is left
    // unset here.
    return size == VLIconButtonSizeLarge ? TitleText::mainTitleAttributesWithFontColor(font, std::nullopt)
                                         : TitleText::subtitleAttributesWithFontColor(font, std::nullopt);
}

// A wrapped title taller than its button steps down a point at a time, not below this size.
constexpr double kSmallestWrappedTitleSize = 9;

// The title's attributes, shrunk until its wrapped lines fit the height (a long word in some languages).
kit::TextAttributes attributesFittingHeight(const std::string& title, kit::TextAttributes attributes, double width,
                                            double height) {
    kit::TextLayoutOptions options;
    options.width = width;
    // The loop stops when there is no font or when the next step would go below 9 points. The last
    // step down to 9 is taken without measuring.
    while (attributes.font && attributes.font->size() - 1 >= kSmallestWrappedTitleSize) {
        kit::TextLayout layout(kit::AttributedString(title, attributes), options);
        // Half a point of slack absorbs fractional layout heights. Example: an 18-point title 50
        // high in a 40-high button shrinks a point per pass until it measures 40.5 or less.
        if (layout.exactSize().height <= height + 0.5) break;
        attributes.font = attributes.font->withSize(attributes.font->size() - 1);
    }
    return attributes;
}

} // namespace

VLIconButton::VLIconButton(const kit::Rect& frame)
    : VLButton(frame)
    , titleLabel_(std::make_shared<kit::Label>())
    , spinner_(std::make_shared<kit::ActivityIndicatorView>(kit::ActivityIndicatorStyle::White)) {
    // Zero lines means no limit, so wrapped titles are not cut off.
    titleLabel_->setNumberOfLines(0);
    titleLabel_->setTextAlignment(kit::TextAlignment::Left);
    addSubview(titleLabel_);
    addSubview(spinner_);
    // Virtual calls from a constructor reach this class's versions. setSize then sets the margin,
    // the font and the spinner colour for the large class.
    refreshColors();
    setSize(VLIconButtonSizeLarge);
}

double VLIconButton::defaultHeight(VLIconButtonSize size) {
    return ScreenTraits::isTablet() ? sizeClass(size).tabletHeight : sizeClass(size).phoneHeight;
}

double VLIconButton::fontSize(VLIconButtonSize size) {
    return ScreenTraits::isTablet() ? sizeClass(size).tabletFont : sizeClass(size).phoneFont;
}

double VLIconButton::titleLeftMargin(VLIconButtonSize size) {
    // Other sizes use a square icon area as wide as the button is high, for example 54 on a large
    // phone button.
    return size == VLIconButtonSizeSmall ? kSmallTitleLeftMargin : defaultHeight(size);
}

double VLIconButton::heightWithTitleConstraintToWidthSize(const std::string& title, double width,
                                                          VLIconButtonSize size) {
    kit::TextLayoutOptions options;
    // Uses the same width and attributes that refreshAttributes gives a multiline title without a
    // spinner. Example: a 300-wide medium phone button leaves 252 points; a text 43.4 high gives
    // 44 + 16 = 60, above the default of 40.
    options.width = width - titleLeftMargin(size) - kTitleRightInset;
    kit::TextLayout layout(kit::AttributedString(kit::uppercased(title), fontAttributes(size)), options);
    return std::max(defaultHeight(size), std::ceil(layout.exactSize().height) + kMultilineVerticalPadding);
}

void VLIconButton::setTitle(const std::string& title) {
    setTitleKeepingCase(kit::uppercased(title));
}

void VLIconButton::setTitleKeepingCase(const std::string& title) {
    title_ = title;
    refreshAttributes();
}

void VLIconButton::setSize(VLIconButtonSize size) {
    size_ = size;
    titleLabelLeftMargin_ = titleLeftMargin(size);
    spinner_->setStyle(kit::ActivityIndicatorStyle::White);
    spinner_->setColor(textColor());
    if (auto font = Fonts::titleFontWithSize(fontSize(size))) titleLabel_->setFont(*font);
    refreshAttributes();
}

void VLIconButton::setMultiline(bool multiline) {
    multiline_ = multiline;
    refreshAttributes();
}

void VLIconButton::setLoading(bool loading) {
    loading_ = loading;
    // Disabling also releases a press under way, through VLButton::setEnabled.
    setEnabled(!loading);
    if (loading)
        spinner_->startAnimating();
    else
        spinner_->stopAnimating();
    // The title's width depends on loading_, so layout runs again.
    setNeedsLayout();
}

void VLIconButton::setIconView(std::shared_ptr<kit::View> view) {
    // The previous icon leaves the hierarchy, so swapping icons leaves a single one in place.
    if (iconView_) iconView_->removeFromSuperview();
    iconView_ = std::move(view);
    if (iconView_) addSubview(iconView_);
    setNeedsLayout();
}

void VLIconButton::setIconImage(kit::ImagePtr image) {
    auto imageView = std::make_shared<kit::ImageView>(std::move(image));
    imageView->setContentMode(kit::ContentMode::Center);
    setIconView(std::move(imageView));
}

kit::Color VLIconButton::textColor() {
    // Cached until refreshColors clears it or setTextColor replaces it. Passing no colour returns
    // to the theme's colour on the next read.
    if (!textColor_) textColor_ = StyleSheet::sharedInstance()->textColor().value_or(kit::Color::black());
    return *textColor_;
}

void VLIconButton::setTextColor(std::optional<kit::Color> color) {
    textColor_ = std::move(color);
    refreshTextColor();
}

void VLIconButton::setHighlighted(bool highlighted) {
    // Taken before the base call changes the state, so only the transition into pressed is
    // recorded.
    const bool pressed = highlighted && !isHighlighted();
    VLButton::setHighlighted(highlighted);
    if (pressed) kit::CrashReporter::sharedInstance().setValue("icon_button_title", title_);
}

void VLIconButton::setSelected(bool selected) {
    VLButton::setSelected(selected);
    refreshTextColor();
}

void VLIconButton::refreshColors() {
    refreshBackground();
    textColor_.reset();
    refreshTextColor();
    spinner_->setColor(textColor());
}

void VLIconButton::refreshTextColor() {
    // A selected button sits on the accent background, so its title uses the theme's light text
    // colour.
    if (isSelected())
        titleLabel_->setTextColor(StyleSheet::sharedInstance()->lightTextColor().value_or(kit::Color::white()));
    else
        titleLabel_->setTextColor(textColor());
}

kit::Size VLIconButton::fittedIconSize(kit::Size icon) const {
    // The tablet's icons are drawn half as large again, which would fill a small button's height.
    if (size_ != VLIconButtonSizeSmall) return icon;
    // This gives a side of 24 on a phone (32 high) and 28 on a tablet (36 high). Example: a 36 by
    // 36 tablet icon scales by 28/36 to 28 by 28.
    const double side = std::min(titleLabelLeftMargin_, defaultHeight(size_)) - 2 * kSmallIconAir;
    const double longest = std::max(icon.width, icon.height);
    // The zero check keeps an empty icon from causing a division by zero.
    if (longest <= side || longest <= 0) return icon;
    // Aspect fit lets the image shrink with its frame; setIconImage had set it to centred and
    // unscaled.
    if (auto image = std::dynamic_pointer_cast<kit::ImageView>(iconView_))
        image->setContentMode(kit::ContentMode::ScaleAspectFit);
    const double factor = side / longest;
    return {std::round(icon.width * factor), std::round(icon.height * factor)};
}

double VLIconButton::spinnerSize() const {
    return spinner_->bounds().size.height;
}

double VLIconButton::spinnerMargin() const {
    // The spinner's left edge sits half the height in from the right end; on buttons too low for
    // that it keeps as far from the right end as from the top, so it never pokes out.
    const double height = bounds().size.height;
    // Example: a 54-high button with a 20-point spinner gives 27 - 20 = 7. A 32-high one gives -4,
    // so the margin becomes round(12/2) = 6. A button lower than the spinner gets 0.
    const double margin = std::round(height / 2) - spinnerSize();
    if (margin >= 0) return margin;
    return std::max(0.0, std::round((height - spinnerSize()) / 2));
}

std::optional<kit::TextAttributes> VLIconButton::titleAttributes() {
    // Built only while no cache exists and the width is positive. With no width the result stays
    // empty and the label gets plain text.
    if (!attributes_ && titleWidth_ > 0) {
        if (multiline_)
            attributes_ = fontAttributes(size_);
        else if (size_ == VLIconButtonSizeLarge)
            attributes_ = TitleText::mainTitleAttributes(title_, fontSize(size_), std::nullopt, titleWidth_);
        else
            attributes_ = TitleText::subtitleAttributes(title_, fontSize(size_), std::nullopt, titleWidth_);
    }
    return attributes_;
}

void VLIconButton::refreshAttributes() {
    // An empty title changes nothing: the cache, the width and the label all keep their values.
    if (title_.empty()) return;
    // The cache is dropped before the width changes, so titleAttributes rebuilds it for the new
    // width.
    attributes_.reset();
    // Example: a large phone button 300 wide gives 300 - 54 - 8 = 238. Loading with a 20-point
    // spinner and a margin of 7 takes 34 more, leaving 204.
    titleWidth_ = bounds().size.width - titleLabelLeftMargin_ - kTitleRightInset;
    if (loading_) titleWidth_ -= 2 * spinnerMargin() + spinnerSize();
    // A title that still wraps past the button's height, even fitted to the width, gets smaller.
    if (auto attributes = titleAttributes(); attributes && bounds().size.height > 0)
        attributes_ = attributesFittingHeight(title_, *attributes, titleWidth_, bounds().size.height);
    if (auto attributes = titleAttributes())
        titleLabel_->setAttributedText(kit::AttributedString(title_, *attributes));
    else
        titleLabel_->setText(title_);
}

void VLIconButton::layoutSubviews() {
    VLButton::layoutSubviews();
    // Recomputed first, so titleWidth_ reflects the bounds being laid out.
    refreshAttributes();
    const kit::Size box = bounds().size;
    if (iconView_) {
        titleLabel_->setFrame({titleLabelLeftMargin_, 0, titleWidth_, box.height});
        const kit::Size icon = fittedIconSize(iconView_->bounds().size);
        // Example: a margin of 54, a 24-point icon and a height of 54 place the icon's origin at
        // (15, 15).
        iconView_->setFrame({std::round((titleLabelLeftMargin_ - icon.width) / 2),
                             std::round((box.height - icon.height) / 2), icon.width, icon.height});
    } else {
        titleLabel_->setFrame({kPlainTitleInset, 0, box.width - 2 * kPlainTitleInset, box.height});
    }
    // Also without an icon: a loading button shows its spinner at its right end.
    const double side = spinnerSize();
    // Example: a button 300 wide and 54 high with a 20-point spinner places the spinner at (273,
    // 17).
    spinner_->setFrame({box.width - spinnerMargin() - side, std::round((box.height - side) / 2), side, side});
}

} // namespace velmora
