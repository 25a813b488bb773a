/*
 * Converts each byte to two lower-case hex digits, high nibble first, so byte 0xA7 becomes "a7"
 * and size 0 gives "".
 */
#include "kit/foundation/HexEncoding.h"

namespace kit {

std::string hexEncoded(const void* bytes, std::size_t size) {
    static constexpr char kDigits[] = "0123456789abcdef";
    const auto* byte = static_cast<const unsigned char*>(bytes);
    std::string hex;
    hex.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i) {
        hex.push_back(kDigits[byte[i] >> 4]);
        hex.push_back(kDigits[byte[i] & 15]);
    }
    return hex;
}

} // namespace kit
