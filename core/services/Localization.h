#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "core/services/LanguageBundle.h"

namespace velmora {

// The one road to text the player reads: a key looked up in the current language's table, with
// plural keys by count ("_zero", "_one", "_many"), falling back to English and at worst to the key.
class Localization {
public:
    // The count that means "no count".
    static constexpr uint64_t noCount = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());

    static Localization& sharedInstance();

    std::string localizedString(const std::string& key);
    // The plural text for `count`, its "%i" filled with the count.
    std::string localizedString(const std::string& key, uint64_t count);

    // The "en" folder, loaded on first need.
    std::shared_ptr<LanguageBundle> fallbackBundle();
    void setFallbackBundle(std::shared_ptr<LanguageBundle> bundle) { fallbackBundle_ = std::move(bundle); }

    static std::string pluralKey(const std::string& key, uint64_t count);

private:
    Localization() = default;

    std::shared_ptr<LanguageBundle> fallbackBundle_;
};

} // namespace velmora
