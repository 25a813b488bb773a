/*
 * Lays out an attributed string with Pango so it can be measured and drawn. The constructor turns
 * the spans into non-overlapping Pango attribute runs on top of the default font and color, adds
 * no-break ranges over katakana words, and maps alignment, width, line-break mode and line limit
 * onto the layout. exactSize measures the visible lines only, and size rounds that up to whole
 * points. draw shifts clipped single-line text by its alignment and cuts off lines beyond the
 * limit.
 */
#include "kit/text/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <pango/pangocairo.h>
#include <set>

#include "kit/text/TextContext.h"

namespace kit {
namespace {

// Clamps a 0–1 color component and maps it to Pango's 16-bit range, so 0.5 becomes lround(32767.5)
// = 32768.
guint16 to16(double component) { return static_cast<guint16>(std::lround(std::clamp(component, 0.0, 1.0) * 65535)); }

void insert(PangoAttrList* list, PangoAttribute* a, size_t start, size_t end) {
    a->start_index = static_cast<guint>(start);
    a->end_index = static_cast<guint>(end);
    pango_attr_list_insert(list, a);
}

bool isKatakana(gunichar c) {
    // Code points from U+30A1 to U+30FF, U+31F0 to U+31FF and U+FF66 to U+FF9F count as katakana.
    return (c >= 0x30A1 && c <= 0x30FF) || (c >= 0x31F0 && c <= 0x31FF) || (c >= 0xFF66 && c <= 0xFF9F);
}

// Japanese is written without spaces and Pango may break it between any two kana; a word in katakana
// (a loan word such as a theme's name) is kept on one line, breakable only before and after it.
void keepKatakanaWordsWhole(PangoAttrList* list, const std::string& text) {
    // Invalid UTF-8 gets no no-break ranges, since the walk below decodes characters with
    // g_utf8_get_char.
    if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return;
    const char* begin = text.data();
    const char* end = begin + text.size();
    const char* p = begin;
    while (p < end) {
        if (!isKatakana(g_utf8_get_char(p))) {
            p = g_utf8_next_char(p);
            continue;
        }
        const char* runEnd = g_utf8_next_char(p);
        while (runEnd < end && isKatakana(g_utf8_get_char(runEnd))) runEnd = g_utf8_next_char(runEnd);
        // Pango keeps the break at the range's start (before the word) and takes every one inside it,
        // so the range begins at the word's first kana, not its second.
        insert(list, pango_attr_allow_breaks_new(FALSE), static_cast<size_t>(p - begin),
               static_cast<size_t>(runEnd - begin));
        // Scanning resumes after the run, so each katakana word gets exactly one range.
        p = runEnd;
    }
}

// Pango's rules for overlapping attributes differ from ours, so hand it non-overlapping runs.
PangoAttrList* attributeList(const AttributedString& text, const TextLayoutOptions& options) {
    // Every span boundary cuts the text. Spans [0,5) and [3,8) over 10 bytes give the runs [0,3),
    // [3,5), [5,8) and [8,10), and each run is resolved at its first byte.
    std::set<size_t> cuts{0, text.length()};
    for (const auto& span : text.spans()) {
        cuts.insert(span.start);
        cuts.insert(span.end);
    }
    PangoAttrList* list = pango_attr_list_new();
    // The base sets font, color and a zero kerning, so the dereferences of a.font, a.color and
    // a.kerning below are valid for every run.
    TextAttributes base{options.defaultFont, options.defaultColor, 0.0};
    // An empty text has the single cut 0 and produces no runs.
    for (auto it = cuts.begin(); std::next(it) != cuts.end(); ++it) {
        size_t start = *it, end = *std::next(it);
        if (start >= end) continue;
        TextAttributes a = base.overlaidWith(text.attributesAt(start));
        PangoFontDescription* description = a.font->newDescription();
        insert(list, pango_attr_font_desc_new(description), start, end);
        pango_font_description_free(description);
        insert(list, pango_attr_foreground_new(to16(a.color->red), to16(a.color->green), to16(a.color->blue)), start,
               end);
        // The alpha is never below 1, so a fully transparent color is given the smallest nonzero
        // alpha.
        insert(list, pango_attr_foreground_alpha_new(std::max<guint16>(1, to16(a.color->alpha))), start, end);
        // Lines take the font's full height, leading included, split evenly above and below the glyphs.
        insert(list, pango_attr_line_height_new_absolute(static_cast<int>(std::lround(a.font->lineHeight() * PANGO_SCALE))),
               start, end);
        // Letter spacing is added only where kerning is nonzero.
        if (*a.kerning != 0)
            insert(list, pango_attr_letter_spacing_new(static_cast<int>(std::lround(*a.kerning * PANGO_SCALE))), start,
                   end);
    }
    keepKatakanaWordsWhole(list, text.string());
    return list;
}

PangoAlignment pangoAlignment(TextAlignment a) {
    switch (a) {
    case TextAlignment::Center: return PANGO_ALIGN_CENTER;
    case TextAlignment::Right: return PANGO_ALIGN_RIGHT;
    // Left, Justified and any other value map to left; justification is switched on separately in
    // the constructor.
    default: return PANGO_ALIGN_LEFT;
    }
}

PangoEllipsizeMode ellipsis(LineBreakMode m) {
    switch (m) {
    case LineBreakMode::TruncateHead: return PANGO_ELLIPSIZE_START;
    case LineBreakMode::TruncateMiddle: return PANGO_ELLIPSIZE_MIDDLE;
    case LineBreakMode::TruncateTail: return PANGO_ELLIPSIZE_END;
    // The wrapping modes and plain clipping get no ellipsis.
    default: return PANGO_ELLIPSIZE_NONE;
    }
}

// Rounds up while ignoring tiny floating-point error: 12.0000004 stays 12, and 12.01 becomes 13.
double roundUp(double v) { return std::ceil(v - 1e-6); }

} // namespace

TextLayout::TextLayout(const AttributedString& text, const TextLayoutOptions& options)
    : layout_(pango_layout_new(TextContext::pango())), visibleLines_(0) {
    // The default font also becomes the layout's own description, which covers any text the
    // attribute runs leave uncovered.
    pango_layout_set_text(layout_, text.string().c_str(), static_cast<int>(text.length()));
    PangoFontDescription* description = options.defaultFont.newDescription();
    pango_layout_set_font_description(layout_, description);
    pango_font_description_free(description);
    PangoAttrList* list = attributeList(text, options);
    pango_layout_set_attributes(layout_, list);
    pango_attr_list_unref(list);
    pango_layout_set_alignment(layout_, pangoAlignment(options.alignment));
    pango_layout_set_justify(layout_, options.alignment == TextAlignment::Justified);
    if (options.width) {
        // A negative width is treated as 0.
        pango_layout_set_width(layout_, static_cast<int>(std::max(0.0, *options.width) * PANGO_SCALE));
        bool wraps = options.lineBreak == LineBreakMode::WordWrap || options.lineBreak == LineBreakMode::CharWrap;
        // Every mode other than CharWrap wraps at words and falls back to characters when a word
        // is longer than the line.
        pango_layout_set_wrap(layout_, options.lineBreak == LineBreakMode::CharWrap ? PANGO_WRAP_CHAR
                                                                                   : PANGO_WRAP_WORD_CHAR);
        PangoEllipsizeMode e = ellipsis(options.lineBreak);
        pango_layout_set_ellipsize(layout_, e);
        if (e != PANGO_ELLIPSIZE_NONE)
            pango_layout_set_height(layout_, options.maxLines > 0 ? -options.maxLines : -1);
        else if (!wraps) {
            pango_layout_set_width(layout_, -1); // clipping: one unbroken line per paragraph
            // draw uses the saved width and alignment to place the unbroken line inside that
            // width.
            clipWidth_ = *options.width;
            clipAlignment_ = options.alignment;
        }
    }
    int lines = pango_layout_get_line_count(layout_);
    // A maxLines of 0 or less shows every line. Otherwise lines past the limit stay in the layout,
    // are left out of exactSize and are clipped in draw.
    visibleLines_ = options.maxLines > 0 ? std::min(lines, options.maxLines) : lines;
}

TextLayout::~TextLayout() { g_object_unref(layout_); }

Size TextLayout::exactSize() const {
    PangoLayoutIter* it = pango_layout_get_iter(layout_);
    double width = 0, bottom = 0;
    int line = 0;
    // The do-while always measures the first line, even in an empty layout. Width is the widest
    // measured line and height is the bottom of the last one measured.
    do {
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(it, nullptr, &logical);
        width = std::max(width, logical.width / double(PANGO_SCALE));
        bottom = (logical.y + logical.height) / double(PANGO_SCALE);
    } while (++line < visibleLines_ && pango_layout_iter_next_line(it));
    pango_layout_iter_free(it);
    PangoRectangle all;
    pango_layout_get_extents(layout_, nullptr, &all);
    // With no width set, such as in clipping mode, the whole layout's logical width is used
    // instead of the widest visible line.
    if (pango_layout_get_width(layout_) < 0) width = all.width / double(PANGO_SCALE);
    return {width, bottom};
}

Size TextLayout::size() const {
    Size s = exactSize();
    return {roundUp(s.width), roundUp(s.height)};
}

double TextLayout::firstBaseline() const { return pango_layout_get_baseline(layout_) / double(PANGO_SCALE); }

int TextLayout::lineCount() const { return visibleLines_; }

void TextLayout::draw(Context& context, Point origin) const {
    Size s = exactSize();
    // Clipped text narrower than its width is shifted: with width 100, text 60 and center
    // alignment, it moves right by 20.
    if (clipWidth_ > s.width) {
        const double room = clipWidth_ - s.width;
        if (clipAlignment_ == TextAlignment::Center) origin.x += room / 2;
        else if (clipAlignment_ == TextAlignment::Right) origin.x += room;
    }
    double layoutWidth = pango_layout_get_width(layout_) >= 0 ? pango_layout_get_width(layout_) / double(PANGO_SCALE)
                                                              : s.width;
    // The rectangle covers the set layout width or the text width, whichever is larger.
    Rect bounds{origin, {std::max(layoutWidth, s.width), s.height}};
    bool clipLines = visibleLines_ < pango_layout_get_line_count(layout_);
    context.drawCustom(
        [&](cairo_t* cr) {
            if (clipLines) {
                // Clips only vertically, to the visible lines; the 2e4-wide band leaves glyphs
                // that overhang sideways untouched.
                cairo_rectangle(cr, bounds.x() - 1e4, bounds.y(), 2e4, bounds.height());
                cairo_clip(cr);
            }
            cairo_move_to(cr, origin.x, origin.y);
            pango_cairo_show_layout(cr, layout_);
        },
        bounds.insetBy(-s.height, -2));
}

Size TextLayout::measure(const AttributedString& text, const TextLayoutOptions& options) {
    // Builds a temporary layout, so measuring gives the same size that drawing the same text and
    // options would use.
    return TextLayout(text, options).size();
}

} // namespace kit
