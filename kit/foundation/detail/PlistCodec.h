// Property list encoding shared by UserDefaults and kit/formats' PropertyList.
#pragma once

#include "kit/foundation/Expected.h"
#include "kit/foundation/Value.h"

#include <cstdint>
#include <span>
#include <string>

namespace kit::detail {

struct PlistLimits {
    size_t maxBytes = 64u << 20;
    size_t maxObjects = 1u << 20;
    size_t maxDepth = 128;
};

// Reads an XML or binary property list. Untrusted input gives an error, never a crash or a hang.
Expected<Value> readPlist(std::span<const uint8_t> bytes, const PlistLimits& limits = {});
// What readPlist gives, writeBinaryPlist writes back unchanged (nulls, NUL bytes, every integer and
// date included), so re-saving never loses data.
Data writeBinaryPlist(const Value& value);
// XML holds no null and no NUL character: nulls are left out of dictionaries and arrays.
std::string writeXmlPlist(const Value& value);

} // namespace kit::detail
