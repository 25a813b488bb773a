// Property lists (XML and binary) to and from kit::Value.
#pragma once

#include "kit/foundation/Expected.h"
#include "kit/foundation/Value.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace kit {

class PropertyList {
public:
    // Reads XML or binary. Malformed, hostile or oversized input gives an error; integers come back
    // as signed (Int), so negatives survive the round trip.
    static Expected<Value> read(std::span<const uint8_t> bytes);
    static Expected<Value> read(std::string_view text);
    static Expected<Value> readFile(const std::filesystem::path& path);

    // Binary keeps every value the reader gives back unchanged; XML cannot store nulls (they are
    // left out of arrays and dictionaries).
    static Data writeBinary(const Value& value);
    static std::string writeXml(const Value& value);
};

} // namespace kit
