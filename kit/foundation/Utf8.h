#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kit {

// Appends one code point as UTF-8; surrogates and values past U+10FFFF become U+FFFD.
void appendUtf8(std::string& out, uint32_t code);

// Converts `count` UTF-16 units, read through `unitAt(i)`, to UTF-8. Unpaired surrogates become
// U+FFFD, so any unit sequence gives valid UTF-8.
template <typename UnitAt>
std::string utf16ToUtf8(size_t count, UnitAt unitAt) {
    std::string out;
    out.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        uint32_t code = unitAt(i);
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < count) {
            uint32_t low = unitAt(i + 1);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        appendUtf8(out, code);
    }
    return out;
}

}  // namespace kit
