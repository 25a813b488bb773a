/*
 * Chooses the interface language and its bundle folder. preferredLanguages puts the forced user
 * default ahead of the system list, and lang takes the first entry. langBundle walks that list to
 * the first code that has a folder and caches it until setLang clears it. languages parses the
 * plist list once into LanguageSetting entries, and languageSetting matches the current code
 * against them.
 */
#include "core/services/LanguagesHandler.h"

#include <algorithm>
#include <cctype>

#include "core/services/SystemLanguages.h"
#include "kit/formats/PropertyList.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/FileIO.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/UserDefaults.h"

namespace velmora {

namespace {

bool isLanguageCode(const std::string& code) {
    // Accepts 1 to 32 letters, digits, '-' or '_'. So "pt-BR" passes, while any code containing
    // '/' or '.' is rejected before it becomes part of a path.
    return !code.empty() && code.size() <= 32 && std::all_of(code.begin(), code.end(), [](unsigned char c) {
        return std::isalnum(c) != 0 || c == '-' || c == '_';
    });
}

} // namespace

const std::vector<std::shared_ptr<LanguageSetting>>& LanguagesHandler::languages() {
    if (!languages_) {
        languages_.emplace();
        // Elements that are not dictionaries are skipped. The list is cached even when it comes
        // out empty.
        for (const kit::Value& element : languagesPlist()) {
            if (element.isDictionary()) languages_->push_back(std::make_shared<LanguageSetting>(element.asDictionary()));
        }
    }
    return *languages_;
}

void LanguagesHandler::setLanguages(std::vector<std::shared_ptr<LanguageSetting>> languages) {
    languages_ = std::move(languages);
}

std::vector<std::string> LanguagesHandler::preferredLanguages() const {
    std::vector<std::string> preferred = SystemLanguages::preferred();
    kit::Value forced = kit::UserDefaults::sharedInstance().object(languageKey);
    // The forced code goes in front. A copy of it may also appear later in the system list, and
    // the first match wins.
    if (forced.isString()) preferred.insert(preferred.begin(), forced.asString());
    return preferred;
}

std::string LanguagesHandler::lang() const { return preferredLanguages().front(); }

void LanguagesHandler::setLang(const std::optional<std::string>& lang) {
    if (lang) kit::UserDefaults::sharedInstance().setString(languageKey, *lang);
    else kit::UserDefaults::sharedInstance().removeObject(languageKey);
    // Dropping the cached folder makes the next langBundle call resolve again. The notification
    // goes out after the default is stored, so observers read the new language.
    langBundle_.reset();
    kit::NotificationCenter::sharedInstance().post(languageChangedNotification);
}

std::shared_ptr<LanguageSetting> LanguagesHandler::languageSetting() {
    std::string current = lang();
    // The match is exact: "en-US" does not match an entry "en".
    for (const auto& setting : languages())
        if (setting && setting->lang() == current) return setting;
    return nullptr;
}

std::optional<std::string> LanguagesHandler::translatorCredits() {
    auto setting = languageSetting();
    return setting ? setting->translatorCredits() : std::nullopt;
}

std::shared_ptr<LanguageBundle> LanguagesHandler::langBundle() {
    if (langBundle_) return langBundle_;
    for (const std::string& code : preferredLanguages()) {
        // When no preferred code has a folder, "en" is tried. If that is missing too, langBundle_
        // stays null and the next call walks the list again.
        if ((langBundle_ = bundleForLang(code))) return langBundle_;
    }
    langBundle_ = bundleForLang("en");
    return langBundle_;
}

std::shared_ptr<LanguageBundle> LanguagesHandler::bundleForLang(const std::string& lang) const {
    if (!isLanguageCode(lang)) return nullptr;
    return LanguageBundle::atPath(kit::Bundle::sharedInstance().root() / (lang + ".lproj"));
}

kit::Array LanguagesHandler::languagesPlist() const {
    auto path = kit::Bundle::sharedInstance().pathForResource("localizations", "plist");
    if (!path) return {};
    auto bytes = kit::readFile(*path);
    if (!bytes) return {};
    auto root = kit::PropertyList::read(bytes.value());
    // A parse failure and a root that is not an array both log the warning. A missing or
    // unreadable file returns empty silently.
    if (!root || !root.value().isArray()) {
        kit::logWarning("The language list is not an array of languages");
        return {};
    }
    return root.value().asArray();
}

} // namespace velmora
