/*
 * Adds a dictionary entry only for a non-empty key and a non-null value; otherwise the dictionary
 * is left unchanged.
 */
#include "core/replay/SecureEntry.h"

namespace velmora::SecureEntry {

void addSecureEntryValue(kit::Dictionary& dictionary, const std::string& key, kit::Value value) {
    if (key.empty() || value.isNull()) return;
    dictionary[key] = std::move(value);
}

} // namespace velmora::SecureEntry
