// ISO 8601 texts of XML property list dates ("2024-01-01T12:00:00Z"), seconds since 1970 UTC.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kit::detail {

// Whole seconds as "yyyy-MM-ddTHH:mm:ssZ", a fraction as ".fffZ"; years past 9999 or before 1 keep
// every digit and their sign, so no finite date is lost.
std::string formatPlistDate(double secondsSince1970);
std::optional<double> parsePlistDate(std::string_view text);

} // namespace kit::detail
