#pragma once

#include <string>
#include <vector>

namespace kit {

/// The user's preferred languages as tags ("ja", "pt-BR"), most preferred first, from LANGUAGE, then
/// LC_ALL, LC_MESSAGES and LANG; encodings and modifiers are dropped and "C"/"POSIX" mean English.
std::vector<std::string> preferredLanguages();

/// The tag of one POSIX locale name ("ja_JP.UTF-8" → "ja-JP"); empty for an empty name.
std::string languageTagFromLocale(const std::string& locale);

} // namespace kit
