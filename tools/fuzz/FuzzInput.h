// The bytes libFuzzer hands a target, as the views the parsers take.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace velmora::fuzz {

inline std::span<const uint8_t> bytesOf(const uint8_t* data, size_t size) {
    return {data, size};
}
inline std::string_view textOf(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

} // namespace velmora::fuzz
