#pragma once

#include <optional>
#include <string>

#include "kit/text/AttributedString.h"
#include "kit/text/Font.h"
#include "kit/text/TextLayout.h"
#include "kit/views/View.h"

namespace kit {

/// Shows a text, plain or attributed, centred vertically in its bounds; takes no touches.
class Label : public View {
public:
    Label();
    explicit Label(const Rect& frame);

    /// The plain text; setting it drops an attributed text.
    std::string text() const;
    void setText(std::string text);
    const std::optional<AttributedString>& attributedText() const { return attributedText_; }
    /// Shown as given; the label's font and colour fill in what its ranges leave unset.
    void setAttributedText(std::optional<AttributedString> text);

    const Font& font() const { return font_; }
    void setFont(const Font& font);
    const Color& textColor() const { return textColor_; }
    void setTextColor(const Color& color);
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment alignment);
    /// At most this many lines; 0 for as many as the text needs (and the bounds hold).
    int numberOfLines() const { return numberOfLines_; }
    void setNumberOfLines(int lines);
    LineBreakMode lineBreakMode() const { return lineBreakMode_; }
    void setLineBreakMode(LineBreakMode mode);

    /// The text's size when laid out within `size`'s width (unbounded when 0) and the line limit.
    Size sizeThatFits(Size size) const override;
    void drawRect(Context& context, const Rect& rect) override;

private:
    AttributedString shownText() const;
    TextLayoutOptions layoutOptions(std::optional<double> width, int lines) const;

    std::string text_;
    std::optional<AttributedString> attributedText_;
    Font font_ = Font::system(17);
    Color textColor_ = Color::black();
    TextAlignment alignment_ = TextAlignment::Left;
    int numberOfLines_ = 1;
    LineBreakMode lineBreakMode_ = LineBreakMode::TruncateTail;
};

} // namespace kit
