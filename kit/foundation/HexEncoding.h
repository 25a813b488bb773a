#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kit {

// Each byte as two lower-case hex digits.
std::string hexEncoded(const void* bytes, std::size_t size);
inline std::string hexEncoded(std::string_view bytes) { return hexEncoded(bytes.data(), bytes.size()); }

} // namespace kit
