#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// The user's preferred interface languages as told by the environment (LANGUAGE, then the first set
// of LC_ALL, LC_MESSAGES, LANG), as language codes such as "fr", "ja", "zh-Hans".
namespace SystemLanguages {

// In order, without repeats; "en" when the environment names no language.
std::vector<std::string> preferred();

// The code for one locale name ("fr_FR.UTF-8" → "fr", "zh_TW" → "zh-Hant", "zh_CN" → "zh-Hans");
// empty for "C", "POSIX" and names that are no language.
std::string codeForLocale(std::string_view locale);

} // namespace SystemLanguages
} // namespace velmora
