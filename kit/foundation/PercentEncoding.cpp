/*
 * Copies unreserved bytes and those in `alsoKept`, and writes every other byte as % and two hex
 * digits. For example, ("a b/c", "/") gives "a%20b/c": a space is 0x20, with high nibble 2 and low
 * nibble 0.
 */
#include "kit/foundation/PercentEncoding.h"

namespace kit {

namespace {
bool isUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.' || c == '~';
}
} // namespace

std::string percentEncoded(std::string_view text, std::string_view alsoKept) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if (isUnreserved(c) || alsoKept.find(static_cast<char>(c)) != std::string_view::npos) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kDigits[c >> 4];
            out += kDigits[c & 15];
        }
    }
    return out;
}

} // namespace kit
