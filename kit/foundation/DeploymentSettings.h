// Per-deployment settings (service ids, keys, hosts, links) from the bundle, overridable by environment.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace kit {

class DeploymentSettings {
public:
    // Loaded once from "deployment.json" in the main bundle.
    static const DeploymentSettings& sharedInstance();

    // `json` is an object of string (or number or bool) values; a malformed text gives no settings.
    static DeploymentSettings fromJson(std::string_view json);

    // The environment variable "VELMORA_" + the key in upper snake case ("replayHost" ->
    // VELMORA_REPLAY_HOST) when set, else the file's value, else `fallback`.
    std::string string(std::string_view key, std::string_view fallback = "") const;
    std::optional<std::string> find(std::string_view key) const;

    static std::string environmentName(std::string_view key);
    // Keys naming a key, secret, token, password or credential: their values are never logged.
    static bool isSecret(std::string_view key);
    // One line per known key for the log, secrets masked.
    std::string description() const;

private:
    std::map<std::string, std::string, std::less<>> values_;
};

} // namespace kit
