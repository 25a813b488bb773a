#pragma once

#include <optional>
#include <string>

#include "kit/foundation/Value.h"

namespace velmora {

// One language the player can choose: its code, its display name and the translator credits.
class LanguageSetting {
public:
    LanguageSetting() = default;
    // From one element of the language list: "lang", "name" and the "translator_credits" format,
    // whose "%@" takes the name.
    explicit LanguageSetting(const kit::Dictionary& dictionary);

    const std::string& lang() const { return lang_; }
    void setLang(std::string lang) { lang_ = std::move(lang); }
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    // None when the entry has no credits.
    const std::optional<std::string>& translatorCredits() const { return translatorCredits_; }

private:
    std::string lang_;
    std::string name_;
    std::optional<std::string> translatorCredits_;
};

} // namespace velmora
