/*
 * Works on UTF-8 text one whole character at a time: it splits text into checked characters,
 * counts characters, tells control characters apart, and removes the last character without
 * leaving stray bytes.
 */
#include "online/service/TypedText.h"

#include <cstdint>

namespace velmora::TypedText {

namespace {

bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// Bytes of the sequence a lead byte starts; 0 for a byte that cannot start one.
std::size_t sequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

std::uint32_t codePoint(const std::string& character) {
    const auto lead = static_cast<unsigned char>(character[0]);
    if (character.size() == 1) return lead;
    // The mask keeps the lead's payload bits: 0x1F for 2 bytes, 0x0F for 3, 0x07 for 4; for
    // example C3 A9 gives (3 << 6) | 0x29 = 0xE9.
    std::uint32_t code = lead & (0x7F >> character.size());
    for (std::size_t i = 1; i < character.size(); ++i)
        code = (code << 6) | (static_cast<unsigned char>(character[i]) & 0x3F);
    return code;
}

// Overlong forms, surrogates and values past U+10FFFF are not characters.
bool isValid(const std::string& character) {
    const std::uint32_t code = codePoint(character);
    // The least value each length may hold, indexed by byte count; a smaller value is an overlong
    // form.
    const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    return code >= least[character.size()] && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
}

} // namespace

std::vector<std::string> characters(const std::string& utf8) {
    std::vector<std::string> found;
    std::size_t i = 0;
    // A sequence that is cut short or has a bad lead is dropped, and scanning resumes at the byte
    // that broke it, so a following good character is kept.
    while (i < utf8.size()) {
        const std::size_t length = sequenceLength(static_cast<unsigned char>(utf8[i]));
        std::size_t end = i + 1;
        while (end < utf8.size() && end < i + length && isContinuation(static_cast<unsigned char>(utf8[end])))
            ++end;
        if (length > 0 && end - i == length) {
            std::string character = utf8.substr(i, length);
            if (isValid(character)) found.push_back(std::move(character));
        }
        i = end;
    }
    return found;
}

std::size_t characterCount(const std::string& utf8) {
    std::size_t count = 0;
    // Counts every byte that is not a continuation byte, so each lead byte, or a stray one, counts
    // once.
    for (unsigned char byte : utf8)
        if (!isContinuation(byte)) ++count;
    return count;
}

bool isPrintable(const std::string& character) {
    if (character.empty()) return false;
    const std::uint32_t code = codePoint(character);
    return code >= 0x20 && code != 0x7F && !(code >= 0x80 && code <= 0x9F);
}

void removeLastCharacter(std::string& text) {
    // Drops trailing continuation bytes, then their lead byte.
    while (!text.empty() && isContinuation(static_cast<unsigned char>(text.back())))
        text.pop_back();
    if (!text.empty()) text.pop_back();
}

} // namespace velmora::TypedText
