#pragma once

#include "kit/foundation/Value.h"

#include <optional>
#include <string>

// Building dictionaries from values that may be missing: a missing value adds no entry.
namespace velmora::SecureEntry {

// Sets the entry only when the key is not empty and the value is not null.
void addSecureEntryValue(kit::Dictionary& dictionary, const std::string& key, kit::Value value);

template <class T>
void addSecureEntryValue(kit::Dictionary& dictionary, const std::string& key, const std::optional<T>& value) {
    if (value) addSecureEntryValue(dictionary, key, kit::Value(*value));
}

} // namespace velmora::SecureEntry
