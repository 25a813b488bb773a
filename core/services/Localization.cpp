/*
 * Turns keys into text through the current language folder that the languages handler provides. A
 * counted lookup tries the plural key first, filling "%i" with the count. A result is accepted
 * only when it is non-empty and differs from the key; otherwise the English folder is asked, and
 * the key itself is the last resort.
 */
#include "core/services/Localization.h"

#include "core/services/LanguagesHandler.h"
#include "core/services/Services.h"
#include "core/services/TextFormat.h"

namespace velmora {

namespace {

// Looks `key` up with the default "%i" and fills it with the count.
std::string countedText(const LanguageBundle& bundle, const std::string& key, uint64_t count) {
    // With the "%i" default, a missing key still yields the bare count: count 3 gives "3".
    return TextFormat::fill(bundle.localizedStringForKey(key, "%i"), {std::to_string(count)});
}

} // namespace

Localization& Localization::sharedInstance() {
    static Localization instance;
    return instance;
}

std::string Localization::pluralKey(const std::string& key, uint64_t count) {
    // Example: "turn" with 0 gives "turn_zero", with 1 "turn_one", and with 2 or more "turn_many".
    if (count == 0) return key + "_zero";
    if (count == 1) return key + "_one";
    return key + "_many";
}

std::string Localization::localizedString(const std::string& key) { return localizedString(key, noCount); }

std::string Localization::localizedString(const std::string& key, uint64_t count) {
    std::string text;
    if (auto bundle = Services::languagesHandler()->langBundle()) {
        if (count == noCount) {
            text = bundle->localizedStringForKey(key, "");
        } else {
            std::string plural = pluralKey(key, count);
            text = countedText(*bundle, plural, count);
            if (text == plural) text = countedText(*bundle, key, count);
        }
    }
    // Text equal to the key counts as not found. English is then asked with an empty default,
    // which returns the key when English lacks it too.
    if (!text.empty() && text != key) return text;
    auto english = fallbackBundle();
    return english ? english->localizedStringForKey(key, "") : key;
}

std::shared_ptr<LanguageBundle> Localization::fallbackBundle() {
    // Only a found folder is cached; while "en" is missing, every call looks for it again.
    if (!fallbackBundle_) fallbackBundle_ = Services::languagesHandler()->bundleForLang("en");
    return fallbackBundle_;
}

} // namespace velmora
