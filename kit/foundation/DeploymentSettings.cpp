/*
 * Loads key-value settings once from deployment.json in the bundle and lets an environment
 * variable override each key. fromJson flattens strings, numbers and booleans into one string map.
 * find looks first in the environment, under the name environmentName derives from the key, and
 * then in the map. description walks the map's keys and masks every value that isSecret flags.
 */
#include "kit/foundation/DeploymentSettings.h"

#include "kit/foundation/Bundle.h"
#include "kit/foundation/FileIO.h"
#include "kit/foundation/Log.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <nlohmann/json.hpp>

namespace kit {

namespace {

std::string lowercase(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

} // namespace

const DeploymentSettings& DeploymentSettings::sharedInstance() {
    // The lambda runs once; a missing or unreadable file gives empty settings, and the object is
    // never freed.
    static const auto* settings = [] {
        auto path = Bundle::sharedInstance().pathForResource("deployment", "json");
        if (!path) return new DeploymentSettings;
        // Reading stops with an error above 1 MiB.
        auto text = readTextFile(*path, 1u << 20);
        if (!text) {
            logError("Cannot read deployment settings: " + text.error().message);
            return new DeploymentSettings;
        }
        return new DeploymentSettings(fromJson(*text));
    }();
    return *settings;
}

DeploymentSettings DeploymentSettings::fromJson(std::string_view json) {
    DeploymentSettings settings;
    // Parsing without exceptions marks a malformed text as discarded instead of throwing.
    auto parsed = nlohmann::json::parse(json, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        logError("Deployment settings are not a JSON object");
        return settings;
    }
    for (const auto& [key, value] : parsed.items()) {
        // Numbers and booleans are kept as their JSON text, so 8080 becomes "8080" and true
        // becomes "true". Arrays and objects are warned about and skipped, and null is skipped
        // silently.
        if (value.is_string()) settings.values_[key] = value.get<std::string>();
        else if (value.is_number() || value.is_boolean()) settings.values_[key] = value.dump();
        else if (!value.is_null()) logWarning("Deployment setting " + key + " is not a plain value");
    }
    return settings;
}

std::string DeploymentSettings::environmentName(std::string_view key) {
    // Traces: "replayHost" gives VELMORA_REPLAY_HOST, "HTTPServer" gives VELMORA_HTTP_SERVER, and
    // "api-key" gives VELMORA_API_KEY.
    std::string name = "VELMORA_";
    for (size_t i = 0; i < key.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(key[i]);
        // A run of separators collapses into one underscore, and none is added right after the
        // prefix's own.
        if (!std::isalnum(c)) {
            if (name.back() != '_') name += '_';
            continue;
        }
        // An upper-case letter starts a word after a lower-case letter or a digit, or ends an
        // acronym when a lower-case letter follows. The i > 0 test means a leading capital adds no
        // separator.
        if (std::isupper(c) && i > 0) {
            unsigned char before = static_cast<unsigned char>(key[i - 1]);
            bool nextLower = i + 1 < key.size() && std::islower(static_cast<unsigned char>(key[i + 1]));
            bool wordStart = std::islower(before) || std::isdigit(before) || (std::isupper(before) && nextLower);
            if (wordStart && name.back() != '_') name += '_';
        }
        name += static_cast<char>(std::toupper(c));
    }
    return name;
}

bool DeploymentSettings::isSecret(std::string_view key) {
    std::string lower = lowercase(key);
    // The match is by substring, ignoring case, so "keyboardLayout" also counts as secret.
    for (const char* word : {"key", "secret", "token", "password", "credential"}) {
        if (lower.find(word) != std::string::npos) return true;
    }
    return false;
}

std::optional<std::string> DeploymentSettings::find(std::string_view key) const {
    // The environment is read on every call; a variable that is set but empty still overrides the
    // file with "".
    if (const char* env = std::getenv(environmentName(key).c_str())) return std::string(env);
    if (auto it = values_.find(key); it != values_.end()) return it->second;
    return std::nullopt;
}

std::string DeploymentSettings::string(std::string_view key, std::string_view fallback) const {
    auto value = find(key);
    return value ? *value : std::string(fallback);
}

std::string DeploymentSettings::description() const {
    std::string out;
    for (const auto& [key, ignored] : values_) {
        // Going through string() shows any environment override, but only keys present in the file
        // are listed.
        std::string value = string(key);
        out += key + " = " + (isSecret(key) ? (value.empty() ? "(empty)" : "(set)") : value) + "\n";
    }
    return out;
}

} // namespace kit
