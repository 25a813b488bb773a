#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/services/LanguageBundle.h"
#include "core/services/LanguageSetting.h"
#include "kit/foundation/Value.h"

namespace velmora {

// Decides the interface language (the one the player forced, else the system's preferred ones), finds
// its folder in the bundle and offers the languages of "localizations.plist". Main thread only.
class LanguagesHandler {
public:
    static constexpr const char* languageKey = "Language";
    static constexpr const char* languageChangedNotification = "LanguageChangedNotification";

    // The languages of the list file, in file order; read once.
    const std::vector<std::shared_ptr<LanguageSetting>>& languages();
    void setLanguages(std::vector<std::shared_ptr<LanguageSetting>> languages);

    // The forced language (user default "Language") first when set, then the system's languages.
    std::vector<std::string> preferredLanguages() const;
    // The first preferred language; need not be one of `languages`.
    std::string lang() const;
    // Forces a language (none returns to the system's), drops the current folder and posts
    // "LanguageChangedNotification" without object or payload.
    void setLang(const std::optional<std::string>& lang);

    // The entry of `languages` whose code is `lang`, or none.
    std::shared_ptr<LanguageSetting> languageSetting();
    std::optional<std::string> translatorCredits();

    // The folder of the first preferred language that has one, else "en"; kept until `setLang`.
    std::shared_ptr<LanguageBundle> langBundle();
    void setLangBundle(std::shared_ptr<LanguageBundle> bundle) { langBundle_ = std::move(bundle); }
    // The bundle's "<lang>.lproj" folder, or none. Codes are checked, so that a stored code can never
    // point outside the bundle.
    std::shared_ptr<LanguageBundle> bundleForLang(const std::string& lang) const;

    // The array of the language list file; empty when it is missing or not an array.
    kit::Array languagesPlist() const;

private:
    std::optional<std::vector<std::shared_ptr<LanguageSetting>>> languages_;
    std::shared_ptr<LanguageBundle> langBundle_;
};

} // namespace velmora
