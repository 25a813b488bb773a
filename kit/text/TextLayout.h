#pragma once

#include <optional>

#include "kit/graphics/Context.h"
#include "kit/graphics/Rect.h"
#include "kit/text/AttributedString.h"

typedef struct _PangoLayout PangoLayout;

namespace kit {

enum class TextAlignment { Left, Center, Right, Justified };
enum class LineBreakMode { WordWrap, CharWrap, Clip, TruncateHead, TruncateTail, TruncateMiddle };

/// How a text is laid out: an optional width to wrap or truncate at, alignment, and a line limit.
struct TextLayoutOptions {
    std::optional<double> width;
    TextAlignment alignment = TextAlignment::Left;
    LineBreakMode lineBreak = LineBreakMode::WordWrap;
    /// 0 means no limit.
    int maxLines = 0;
    /// Used where the text names no font or colour.
    Font defaultFont = Font::system(12);
    Color defaultColor = Color::black();
};

/// Lines of attributed text, measured and drawn with the same metrics (from the top of the first line).
class TextLayout {
public:
    explicit TextLayout(const AttributedString& text, const TextLayoutOptions& options = {});
    ~TextLayout();
    TextLayout(const TextLayout&) = delete;
    TextLayout& operator=(const TextLayout&) = delete;

    /// The box the lines take (widest line, each line's full height with the font's leading), with
    /// width and height rounded up to whole points.
    Size size() const;
    /// The same box without rounding.
    Size exactSize() const;
    /// Distance from the top of the box to the first line's baseline.
    double firstBaseline() const;
    int lineCount() const;
    /// Draws with the box's top left at `origin`, using the context's alpha, blend mode and shadow.
    void draw(Context& context, Point origin) const;

    /// One-line measuring of a text laid out without a width.
    static Size measure(const AttributedString& text, const TextLayoutOptions& options = {});

private:
    PangoLayout* layout_;
    int visibleLines_;
    // A clipped layout is laid out unbounded (so it never wraps); drawing aligns it in this width.
    double clipWidth_ = 0;
    TextAlignment clipAlignment_ = TextAlignment::Left;
};

} // namespace kit
