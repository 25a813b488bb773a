// Localized string tables: the `"key" = "value";` text format, UTF-8 or UTF-16 with a byte-order mark.
#pragma once

#include "kit/foundation/Expected.h"

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>

namespace kit {

class StringsTable {
public:
    using Table = std::map<std::string, std::string>;

    // Accepts /* */ and // comments, quoted or bare keys and values, escapes \" \\ \n \t \r \0 and
    // \Uxxxx (UTF-16 units, surrogate pairs joined). A later entry for a key replaces an earlier one.
    // Errors name the line.
    static Expected<Table> parse(std::span<const uint8_t> bytes);
    static Expected<Table> parse(std::string_view text);
};

} // namespace kit
