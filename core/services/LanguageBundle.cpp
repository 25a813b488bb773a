/*
 * Serves one language folder's key lookups from its strings table, which is read and parsed on the
 * first lookup and then cached. The cache is filled even when reading fails, so a missing or
 * broken file is tried only once, and a parse error is warned about only once.
 */
#include "core/services/LanguageBundle.h"

#include <system_error>

#include "kit/formats/StringsTable.h"
#include "kit/foundation/FileIO.h"
#include "kit/foundation/Log.h"

namespace velmora {

std::shared_ptr<LanguageBundle> LanguageBundle::atPath(const std::filesystem::path& folder) {
    std::error_code error;
    // The error_code overload makes a failed check count as "not a folder" instead of throwing.
    if (!std::filesystem::is_directory(folder, error)) return nullptr;
    return std::shared_ptr<LanguageBundle>(new LanguageBundle(folder));
}

std::string LanguageBundle::localizedStringForKey(const std::string& key, const std::string& value) const {
    const auto& entries = table();
    if (auto found = entries.find(key); found != entries.end()) return found->second;
    // Example: with no entry for "title", value "Play" yields "Play" and an empty value yields
    // "title".
    return value.empty() ? key : value;
}

const std::map<std::string, std::string>& LanguageBundle::table() const {
    if (table_) return *table_;
    // Emplacing first marks the table as loaded before any read, so an unreadable file leaves an
    // empty table silently. Only a parse failure is logged.
    table_.emplace();
    std::filesystem::path file = path_ / tableFileName;
    auto bytes = kit::readFile(file);
    if (!bytes) return *table_;
    auto parsed = kit::StringsTable::parse(bytes.value());
    if (parsed) table_ = std::move(parsed.value());
    else kit::logWarning("Cannot read the strings table " + file.string() + ": " + parsed.error().message);
    return *table_;
}

} // namespace velmora
