/*
 * Reads one language entry from a dictionary, treating a missing or non-string field as an empty
 * string.
 */
#include "core/services/LanguageSetting.h"

#include "core/services/TextFormat.h"

namespace velmora {

namespace {
std::string stringFor(const kit::Dictionary& dictionary, const char* key) {
    auto found = dictionary.find(key);
    return found != dictionary.end() && found->second.isString() ? found->second.asString() : std::string();
}
} // namespace

LanguageSetting::LanguageSetting(const kit::Dictionary& dictionary)
    : lang_(stringFor(dictionary, "lang")), name_(stringFor(dictionary, "name")) {
    std::string credits = stringFor(dictionary, "translator_credits");
    // An absent or empty credits format leaves the credits unset. Otherwise the name fills the
    // format.
    if (!credits.empty()) translatorCredits_ = TextFormat::fill(credits, {name_});
}

} // namespace velmora
