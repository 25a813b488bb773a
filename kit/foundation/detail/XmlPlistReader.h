// A reader of XML property lists for untrusted text that never recurses: depth, size and count are
// bounded by the limits, and strings are read with their length.
#pragma once

#include "kit/foundation/Expected.h"
#include "kit/foundation/Value.h"
#include "kit/foundation/detail/PlistCodec.h"

#include <span>

namespace kit::detail {

Expected<Value> readXmlPlist(std::span<const uint8_t> bytes, const PlistLimits& limits);

} // namespace kit::detail
