/*
 * Turns tutorial text with bracket marks into an attributed string. parse walks the source once,
 * copying plain characters into the output text and recording each marked stretch as a range of
 * that output. It also keeps a flag that any stray, unclosed or nested mark clears.
 * attributedStringWithTutorialText styles the whole text in the text font and then each range in
 * bold, while isWellFormed reports only the flag.
 */
#include "tutorial/bubble/TutorialMarkup.h"

#include "core/services/Services.h"
#include "ui/style/ScreenTraits.h"
#include "ui/style/StyleSheet.h"
#include "ui/text/Fonts.h"

#include <vector>

namespace velmora::TutorialMarkup {

namespace {

enum class Mark { Bold, Player1, Player2 };

// Start and length count characters of the parsed text, not of the source.
struct MarkedRange {
    std::size_t start;
    std::size_t length;
    Mark mark;
};

struct Parsed {
    std::string text;
    std::vector<MarkedRange> ranges;
    bool wellFormed = true;
};

std::optional<Mark> openingMark(char c) {
    switch (c) {
    case '[':
        return Mark::Bold;
    case '(':
        return Mark::Player1;
    case '{':
        return Mark::Player2;
    default:
        return std::nullopt;
    }
}

char closingMark(Mark mark) {
    switch (mark) {
    case Mark::Bold:
        return ']';
    case Mark::Player1:
        return ')';
    case Mark::Player2:
        return '}';
    }
    return ']';
}

bool isMarkCharacter(char c) {
    return std::string_view("[](){}").find(c) != std::string_view::npos;
}

// One pass from the left: each opening mark takes the first matching closing mark after it, so a
// range is measured on the final text and can never reach past it.
Parsed parse(const std::string& source) {
    Parsed parsed;
    for (std::size_t i = 0; i < source.size();) {
        const char c = source[i];
        const auto mark = openingMark(c);
        if (!mark) {
            // A stray closing mark stays in the text as an ordinary character but makes the text
            // malformed.
            if (c == ']' || c == ')' || c == '}') parsed.wellFormed = false;
            parsed.text += c;
            ++i;
            continue;
        }
        // Takes the first closing mark of the same kind: "[a(b]c)" gives a bold range {0, 2} over
        // "ab", then copies "c" and the stray ")", so the text is "abc)".
        const auto close = source.find(closingMark(*mark), i + 1);
        if (close == std::string::npos) {
            parsed.wellFormed = false;
            // An opening mark with no closing mark is dropped, and the characters after it are
            // read as ordinary text.
            ++i;
            continue;
        }
        const std::size_t start = parsed.text.size();
        for (std::size_t k = i + 1; k < close; ++k) {
            if (isMarkCharacter(source[k])) {
                parsed.wellFormed = false;
                continue;
            }
            parsed.text += source[k];
        }
        // An empty pair such as "[]" adds no range.
        if (parsed.text.size() > start) parsed.ranges.push_back({start, parsed.text.size() - start, *mark});
        i = close + 1;
    }
    return parsed;
}

} // namespace

std::optional<kit::AttributedString> attributedStringWithTutorialText(const std::string& text,
                                                                      double fontSize) {
    if (text.empty()) return std::nullopt;
    const Parsed parsed = parse(text);
    auto styleSheet = StyleSheet::sharedInstance();
    kit::AttributedString result(parsed.text, {Fonts::textFontWithSize(fontSize),
                                               styleSheet ? styleSheet->textColor() : std::nullopt});
    const auto bold = Fonts::boldTextFontWithSize(fontSize);
    for (const auto& range : parsed.ranges) {
        kit::TextAttributes attributes{bold};
        // Every range is bold; only player ranges get a colour, and only when a style sheet
        // exists.
        if (range.mark == Mark::Player1 && styleSheet) attributes.color = styleSheet->player1Color();
        if (range.mark == Mark::Player2 && styleSheet) attributes.color = styleSheet->player2Color();
        result.addAttributes(attributes, range.start, range.length);
    }
    return result;
}

std::optional<kit::AttributedString> attributedStringWithTutorialText(const std::string& text) {
    return attributedStringWithTutorialText(text, ScreenTraits::isTablet() ? 16 : 14);
}

bool isWellFormed(const std::string& text) {
    return parse(text).wellFormed;
}

} // namespace velmora::TutorialMarkup
