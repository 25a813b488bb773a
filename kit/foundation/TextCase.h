// Unicode case mapping of UTF-8 text, the same in every locale.
#pragma once

#include <string>
#include <string_view>

namespace kit {

/// Every letter upper case ("straße" becomes "STRASSE"); invalid UTF-8 comes back unchanged.
std::string uppercased(std::string_view text);
/// Every letter lower case (a word-final Greek sigma becomes "ς"); invalid UTF-8 comes back unchanged.
std::string lowercased(std::string_view text);
/// Each whitespace-separated word's first letter in title case and the rest lower case ("joueur un"
/// becomes "Joueur Un"); invalid UTF-8 comes back unchanged.
std::string capitalizedWords(std::string_view text);

} // namespace kit
