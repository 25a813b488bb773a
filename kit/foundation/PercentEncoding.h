#pragma once

#include <string>
#include <string_view>

namespace kit {

// `text` made safe inside a URL: every byte but the unreserved ones (letters, digits, "-_.~") and
// those in `alsoKept` becomes %XX, with capital hex digits.
std::string percentEncoded(std::string_view text, std::string_view alsoKept = {});

} // namespace kit
