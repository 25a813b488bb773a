#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// Fills the directives of a localized text with arguments. Texts come from data files, so they are
// never handed to printf: only "%@" and "%i" (taking the next argument), their numbered forms "%1$@"
// and "%1$i" (for translations that reorder), and "%%" are understood; anything else is kept as it
// stands, and a directive without an argument becomes empty.
namespace TextFormat {

std::string fill(std::string_view format, const std::vector<std::string>& arguments);

} // namespace TextFormat
} // namespace velmora
