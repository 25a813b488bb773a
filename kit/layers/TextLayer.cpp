/*
 * Lays out and draws attributed text inside the layer's bounds. `layoutOptions` turns the
 * truncation mode, wrapping, alignment, font and colour into options for `TextLayout`.
 * `preferredSize` measures with those options, and `drawInContext` draws with them, clipped to the
 * bounds.
 */
#include "kit/layers/TextLayer.h"

#include "kit/graphics/Context.h"

#include <algorithm>
#include <cmath>

namespace kit {

void TextLayer::setString(std::string text) {
    update(text_, AttributedString(std::move(text)));
}
void TextLayer::setAttributedString(AttributedString text) {
    update(text_, std::move(text));
}
void TextLayer::setFontName(std::string name) {
    update(fontName_, std::move(name));
}
void TextLayer::setFontSize(double size) {
    update(fontSize_, size);
}
void TextLayer::setForegroundColor(const Color& c) {
    update(foreground_, c);
}
void TextLayer::setAlignment(TextAlignment a) {
    update(alignment_, a);
}
void TextLayer::setWrapped(bool on) {
    update(wrapped_, on);
}
void TextLayer::setTruncation(Truncation t) {
    update(truncation_, t);
}

Font TextLayer::font() const {
    // A named font the system cannot supply falls back to the system font at the same size.
    if (!fontName_.empty())
        if (auto f = Font::named(fontName_, fontSize_)) return *f;
    return Font::system(fontSize_);
}

TextLayoutOptions TextLayer::layoutOptions() const {
    TextLayoutOptions options;
    options.width = bounds().size.width;
    options.alignment = alignment_;
    options.defaultFont = font();
    options.defaultColor = foreground_;
    switch (truncation_) {
    case Truncation::None:
        // Without truncation, unwrapped text is clipped at the bounds rather than ellipsised.
        options.lineBreak = wrapped_ ? LineBreakMode::WordWrap : LineBreakMode::Clip;
        break;
    case Truncation::Start:
        options.lineBreak = LineBreakMode::TruncateHead;
        break;
    case Truncation::Middle:
        options.lineBreak = LineBreakMode::TruncateMiddle;
        break;
    case Truncation::End:
        options.lineBreak = LineBreakMode::TruncateTail;
        break;
    }
    if (truncation_ != Truncation::None) {
        // Wrapped and truncated: as many lines as the height holds, the last one ellipsised.
        double line = options.defaultFont.lineHeight();
        // Counts the lines that fit; the half point tolerates heights a hair short of a whole
        // line. For example, a height of 35.6 with 12-point lines gives floor(36.1 / 12) = 3
        // rather than 2. A zero line height counts as one line.
        int fitting = line > 0 ? static_cast<int>(std::floor((bounds().size.height + 0.5) / line)) : 1;
        options.maxLines = wrapped_ ? std::max(1, fitting) : 1;
    }
    return options;
}

Size TextLayer::preferredSize() const {
    TextLayoutOptions options = layoutOptions();
    // Wrapped text is measured word-wrapped at the current width. Unwrapped text drops the width
    // limit, so its natural line width is measured.
    if (wrapped_)
        options.lineBreak = LineBreakMode::WordWrap;
    else
        options.width.reset();
    // Discards the line count derived from the current height, so the measured size does not
    // depend on the layer's present height.
    options.maxLines = 0;
    return TextLayout(text_, options).size();
}

void TextLayer::drawInContext(Context& context) {
    if (text_.empty()) return;
    TextLayout layout(text_, layoutOptions());
    ContextStateGuard guard(context);
    // Clipped so glyphs that overhang or lines beyond the height stay inside the bounds.
    context.clipToRect(bounds());
    layout.draw(context, bounds().origin);
}

} // namespace kit
