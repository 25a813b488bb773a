#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace velmora {

// One language folder of the bundle ("<code>.lproj") and its default string table
// ("Localizable.strings"), read on first lookup.
class LanguageBundle {
public:
    static constexpr const char* tableFileName = "Localizable.strings";

    // Null when the folder does not exist.
    static std::shared_ptr<LanguageBundle> atPath(const std::filesystem::path& folder);

    const std::filesystem::path& path() const { return path_; }
    // The table's text for `key`; when there is none, `value`, or the key itself when `value` is empty.
    std::string localizedStringForKey(const std::string& key, const std::string& value) const;

private:
    explicit LanguageBundle(std::filesystem::path path) : path_(std::move(path)) {}
    const std::map<std::string, std::string>& table() const;

    std::filesystem::path path_;
    mutable std::optional<std::map<std::string, std::string>> table_;
};

} // namespace velmora
