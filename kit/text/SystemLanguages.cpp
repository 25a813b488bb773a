/*
 * Turns the POSIX locale environment variables into language tags.
 */
#include "kit/text/SystemLanguages.h"

#include <cstdlib>
#include <sstream>

namespace kit {

std::string languageTagFromLocale(const std::string& locale) {
    // Cuts at the first '.' or '@', so "ja_JP.UTF-8" becomes "ja-JP" once underscores are
    // replaced.
    std::string name = locale.substr(0, locale.find_first_of(".@"));
    if (name == "C" || name == "POSIX") return "en";
    for (char& c : name)
        if (c == '_') c = '-';
    return name;
}

std::vector<std::string> preferredLanguages() {
    std::vector<std::string> out;
    auto env = [](const char* name) -> std::string {
        const char* v = std::getenv(name);
        return v ? v : "";
    };
    std::string primary;
    // The first non-empty variable among LC_ALL, LC_MESSAGES and LANG picks the locale.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        primary = env(name);
        if (!primary.empty()) break;
    }
    // As with gettext, LANGUAGE only counts when a real locale is chosen.
    std::string list = env("LANGUAGE");
    std::string primaryName = primary.substr(0, primary.find_first_of(".@"));
    bool realLocale = !primaryName.empty() && primaryName != "C" && primaryName != "POSIX";
    if (!list.empty() && realLocale) {
        std::stringstream in(list);
        std::string item;
        // Empty items, such as the one between a doubled colon, are skipped.
        while (std::getline(in, item, ':'))
            if (!item.empty()) out.push_back(languageTagFromLocale(item));
    }
    // Without a usable LANGUAGE list only the primary locale is returned; when no variable is set
    // the list is empty.
    if (out.empty() && !primary.empty()) out.push_back(languageTagFromLocale(primary));
    return out;
}

} // namespace kit
