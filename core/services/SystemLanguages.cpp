/*
 * Turns locale names from the environment into short language codes. It gathers them in the user's
 * order, without repeats, from the LANGUAGE list and then from the first locale variable that is
 * set, and falls back to English.
 */
#include "core/services/SystemLanguages.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace velmora::SystemLanguages {

namespace {

std::string lower(std::string_view text) {
    std::string result(text);
    for (char& c : result) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return result;
}

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

void addCode(std::vector<std::string>& codes, std::string_view locale) {
    std::string code = codeForLocale(locale);
    // Empty codes and codes already gathered are skipped, keeping first-seen order.
    if (!code.empty() && std::find(codes.begin(), codes.end(), code) == codes.end()) codes.push_back(code);
}

} // namespace

std::string codeForLocale(std::string_view locale) {
    // language[_territory][.codeset][@modifier]
    std::size_t end = locale.find_first_of(".@");
    std::string_view name = locale.substr(0, end);
    std::size_t separator = name.find_first_of("_-");
    std::string language = lower(name.substr(0, separator));
    std::string rest = separator == std::string_view::npos ? "" : lower(name.substr(separator + 1));
    // Only two or three letters count: "C" and "POSIX" fail on length and give the empty code.
    if (language.size() < 2 || language.size() > 3) return "";
    if (!std::all_of(language.begin(), language.end(), [](unsigned char c) { return std::isalpha(c) != 0; }))
        return "";
    if (language == "zh") {
        // Example: "zh_TW.UTF-8" is cut at the dot to "zh_TW", split into "zh" and "tw", and gives
        // "zh-Hant"; a bare "zh" gives "zh-Hans".
        bool traditional = rest == "tw" || rest == "hk" || rest == "mo" || rest == "hant";
        return traditional ? "zh-Hant" : "zh-Hans";
    }
    return language;
}

std::vector<std::string> preferred() {
    std::vector<std::string> codes;
    std::string list = environment("LANGUAGE");
    std::size_t start = 0;
    // A trailing colon, as in "fr:", yields one empty piece at the end, which addCode drops.
    while (start <= list.size() && !list.empty()) {
        std::size_t colon = list.find(':', start);
        addCode(codes, std::string_view(list).substr(start, colon == std::string::npos ? std::string::npos
                                                                                       : colon - start));
        if (colon == std::string::npos) break;
        start = colon + 1;
    }
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        std::string locale = environment(variable);
        if (locale.empty()) continue;
        addCode(codes, locale);
        break;
    }
    if (codes.empty()) codes.push_back("en");
    return codes;
}

} // namespace velmora::SystemLanguages
