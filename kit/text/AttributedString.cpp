/*
 * Stores text with attribute spans kept in the order they were added. attributesAt folds every
 * span that covers an index, so later spans override earlier ones field by field. append shifts
 * the other string's spans by the current length.
 */
#include "kit/text/AttributedString.h"

#include <algorithm>

namespace kit {

AttributedString::AttributedString(std::string text, const TextAttributes& attributes) : text_(std::move(text)) {
    if (!text_.empty() && attributes != TextAttributes{}) spans_.push_back({0, text_.size(), attributes});
}

void AttributedString::addAttributes(const TextAttributes& attributes, size_t start, size_t length) {
    // Clamps the range to the text. With 10 bytes, start 8 and length 5 give end 10. Start 12
    // gives end 12, an empty range, which is dropped.
    size_t end = start + std::min(length, text_.size() - std::min(start, text_.size()));
    if (start >= end) return;
    spans_.push_back({start, end, attributes});
}

TextAttributes AttributedString::attributesAt(size_t index) const {
    TextAttributes out;
    for (const Span& s : spans_)
        if (index >= s.start && index < s.end) out = out.overlaidWith(s.attributes);
    return out;
}

void AttributedString::append(const AttributedString& other) {
    size_t offset = text_.size();
    text_ += other.text_;
    for (Span s : other.spans_) {
        s.start += offset;
        s.end += offset;
        spans_.push_back(s);
    }
}

} // namespace kit
