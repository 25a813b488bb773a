#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "kit/text/TextAttributes.h"

namespace kit {

/// UTF-8 text with attributes over byte ranges; later ranges win where they overlap.
class AttributedString {
public:
    struct Span {
        size_t start;
        size_t end;
        TextAttributes attributes;
    };

    AttributedString() = default;
    explicit AttributedString(std::string text, const TextAttributes& attributes = {});

    const std::string& string() const { return text_; }
    size_t length() const { return text_.size(); }
    bool empty() const { return text_.empty(); }

    /// Sets the fields `attributes` holds over [start, start + length), cut to the text.
    void addAttributes(const TextAttributes& attributes, size_t start, size_t length);
    void addAttributes(const TextAttributes& attributes) { addAttributes(attributes, 0, text_.size()); }
    /// The attributes in force at a byte index.
    TextAttributes attributesAt(size_t index) const;
    /// Appends text with its attributes.
    void append(const AttributedString& other);
    const std::vector<Span>& spans() const { return spans_; }

    bool operator==(const AttributedString&) const = default;

private:
    std::string text_;
    std::vector<Span> spans_;
};

inline bool operator==(const AttributedString::Span& a, const AttributedString::Span& b) {
    return a.start == b.start && a.end == b.end && a.attributes == b.attributes;
}

} // namespace kit
