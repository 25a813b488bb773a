// A strict reader of binary property lists for untrusted bytes: bounds, depth, cycles and size checked.
#pragma once

#include "kit/foundation/Expected.h"
#include "kit/foundation/Value.h"
#include "kit/foundation/detail/PlistCodec.h"

#include <cstdint>
#include <span>

namespace kit::detail {

bool looksLikeBinaryPlist(std::span<const uint8_t> bytes);
Expected<Value> readBinaryPlist(std::span<const uint8_t> bytes, const PlistLimits& limits);

} // namespace kit::detail
