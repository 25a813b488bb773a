#pragma once

#include <string>
#include <string_view>

namespace kit {

/// Unicode upper-casing of UTF-8 text, independent of the locale ("ß" becomes "SS"); invalid UTF-8 is
/// returned unchanged.
std::string uppercased(std::string_view text);

} // namespace kit
