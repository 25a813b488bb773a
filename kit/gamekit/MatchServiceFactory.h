// Chooses the match service backend from the setting VELMORA_MATCH_SERVICE.
#pragma once

#include "kit/gamekit/MatchRules.h"
#include "kit/gamekit/MatchService.h"

#include <memory>
#include <string>

namespace kit {

class MatchServiceFactory {
public:
    static constexpr const char* kEnvironmentVariable = "VELMORA_MATCH_SERVICE";
    static constexpr const char* kDatabaseFileName = "online.sqlite";
    static constexpr const char* kProfileFileName = "online-player.json";

    // Empty setting: the embedded service in the data folder. A file path: the embedded service in
    // that file (profiles that share it play each other). An http(s) address: the remote service,
    // which this build cannot reach yet, so every call answers "not available".
    static std::shared_ptr<MatchService> make(const std::string& setting, MatchRulesOptions rules);
    // The same with the environment's setting.
    static std::shared_ptr<MatchService> makeFromEnvironment(MatchRulesOptions rules);
};

} // namespace kit
