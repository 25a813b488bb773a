// JSON text to and from kit::Value.
#pragma once

#include "kit/foundation/Expected.h"
#include "kit/foundation/Value.h"

#include <string>
#include <string_view>

namespace kit {

class Json {
public:
    // A malformed text, or one nested deeper than 256 levels, gives an error (never an exception).
    // Integers read as Int when they fit, else UInt; other numbers as Double.
    static Expected<Value> parse(std::string_view text);

    // Data is written as a base64 string and a date as its seconds since 1970; non-finite doubles
    // as null.
    static std::string write(const Value& value, bool pretty = false);
};

} // namespace kit
