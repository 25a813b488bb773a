/*
 * Keeps a plain string and an optional attributed string in step and draws them through
 * TextLayout. Every setter marks the view for display, sizeThatFits measures with the same options
 * that drawRect uses, and drawRect lowers the line limit until the text fits the height. text_
 * mirrors the attributed string's characters whenever one is set, so text() and the emptiness
 * checks agree in both cases.
 */
#include "kit/views/Label.h"

#include <cmath>

namespace kit {

Label::Label() : Label(Rect{}) {}

Label::Label(const Rect& frame) : View(frame) {
    setUserInteractionEnabled(false);
    setNeedsDisplay();
}

std::string Label::text() const { return attributedText_ ? attributedText_->string() : text_; }

void Label::setText(std::string text) {
    text_ = std::move(text);
    attributedText_.reset();
    setNeedsDisplay();
}

void Label::setAttributedText(std::optional<AttributedString> text) {
    attributedText_ = std::move(text);
    text_ = attributedText_ ? attributedText_->string() : std::string();
    setNeedsDisplay();
}

void Label::setFont(const Font& font) {
    font_ = font;
    setNeedsDisplay();
}

void Label::setTextColor(const Color& color) {
    textColor_ = color;
    setNeedsDisplay();
}

void Label::setTextAlignment(TextAlignment alignment) {
    alignment_ = alignment;
    setNeedsDisplay();
}

void Label::setNumberOfLines(int lines) {
    // A negative limit is clamped to 0, meaning no limit.
    numberOfLines_ = lines < 0 ? 0 : lines;
    setNeedsDisplay();
}

void Label::setLineBreakMode(LineBreakMode mode) {
    lineBreakMode_ = mode;
    setNeedsDisplay();
}

AttributedString Label::shownText() const {
    if (attributedText_) return *attributedText_;
    return AttributedString(text_);
}

TextLayoutOptions Label::layoutOptions(std::optional<double> width, int lines) const {
    TextLayoutOptions options;
    options.width = width;
    options.alignment = alignment_;
    // Without a line limit a truncating label wraps freely; truncation only cuts its last line.
    const bool truncates = lineBreakMode_ == LineBreakMode::TruncateHead || lineBreakMode_ == LineBreakMode::TruncateTail ||
                           lineBreakMode_ == LineBreakMode::TruncateMiddle;
    // Example: numberOfLines 0 with TruncateTail lays out word-wrapped with no cap, while
    // numberOfLines 2 with TruncateTail keeps TruncateTail and caps the text at 2 lines.
    options.lineBreak = lines == 0 && truncates ? LineBreakMode::WordWrap : lineBreakMode_;
    options.maxLines = lines;
    options.defaultFont = font_;
    options.defaultColor = textColor_;
    return options;
}

Size Label::sizeThatFits(Size size) const {
    if (text().empty()) return {0, 0};
    std::optional<double> width;
    // A width of 0 or less leaves the layout width unset, unbounded.
    if (size.width > 0) width = size.width;
    return TextLayout(shownText(), layoutOptions(width, numberOfLines_)).size();
}

void Label::drawRect(Context& context, const Rect&) {
    if (text().empty()) return;
    const Rect area = bounds();
    const AttributedString shown = shownText();
    // Lines that do not fit the height are dropped, the last one kept truncated.
    int lines = numberOfLines_;
    auto layout = std::make_unique<TextLayout>(shown, layoutOptions(area.width(), lines));
    // Each pass lays out again with one line fewer than the last layout had: a text that takes 5
    // lines where only 3 fit tries 4, then 3. The loop stops at a single line even if that line
    // still overflows.
    while (layout->size().height > area.height() && layout->lineCount() > 1) {
        lines = layout->lineCount() - 1;
        layout = std::make_unique<TextLayout>(shown, layoutOptions(area.width(), lines));
    }
    // Centres the text vertically, rounded to whole points; an overflowing single line gets a
    // negative offset and starts above the top.
    const double y = std::round((area.height() - layout->size().height) / 2);
    layout->draw(context, {area.x(), area.y() + y});
}

} // namespace kit
